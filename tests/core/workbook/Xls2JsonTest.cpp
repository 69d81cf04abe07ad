// The xls2json tool as back-end developers run it.
#include "BiffRecords.h"
#include "TestWorkbook.h"

#include "platform/CodePage.h"
#include "services/workbook/RowsToJson.h"
#include "services/workbook/Workbook.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

namespace {

struct ToolRun {
    int status;
    std::string out;
    std::string err;
};

std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

ToolRun Xls2Json(const std::string& file)
{
    const std::string out = ::testing::TempDir() + "xls2json.out";
    const std::string err = ::testing::TempDir() + "xls2json.err";
    const std::string command = "'" XLS2JSON_PATH "' '" + file + "' > '" + out + "' 2> '" + err + "'";
    const int status = std::system(command.c_str());
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, ReadFile(out), ReadFile(err)};
}

std::string Fixture(const std::string& name) { return std::string(WORKBOOK_FIXTURE_DIR) + "/" + name; }

TEST(Xls2Json, PrintsAllDataRowsAsOneChunkInUtf8)
{
    CWorkbook workbook;
    ASSERT_TRUE(workbook.Load(Fixture("lo_values.xls")));
    const CSheet* sheet = workbook.GetSheet("Sheet1");
    ASSERT_NE(sheet, nullptr);
    std::ostringstream json;
    RowsToJson(json, sheet, 3, sheet->RowCount());

    const ToolRun run = Xls2Json(Fixture("lo_values.xls"));
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, CodePage::AnsiToUtf8(json.str()));
    EXPECT_NE(run.out.find("\"城市\" : \"北京\""), std::string::npos);
    EXPECT_TRUE(run.err.empty());
}

TEST(Xls2Json, PrintsAnEmptyArrayForASheetWithoutDataRows)
{
    const ToolRun run = Xls2Json(Fixture("xlwt_three_rows.xls"));
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, "[]");
}

struct RefusalCase {
    const char* name;
    std::string file;
    std::string reason;
};

class Xls2JsonRefuses : public ::testing::TestWithParam<RefusalCase> {};

TEST_P(Xls2JsonRefuses, WithOneLineOnStandardError)
{
    const ToolRun run = Xls2Json(GetParam().file);
    EXPECT_NE(run.status, 0);
    EXPECT_TRUE(run.out.empty());
    EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << run.err;
    EXPECT_NE(run.err.find(GetParam().reason), std::string::npos) << run.err;
}

std::string NoReadableFirstSheet()
{
    const std::string path = ::testing::TempDir() + "no_first_sheet.xls";
    std::ofstream(path, std::ios::binary)
        << BuildWorkbookFile(Biff::WorkbookBof() + Biff::BoundSheet(0x7FFFFFF0, u"Sheet1", false) + Biff::Eof()).bytes;
    return path;
}

std::string NoSheetAtAll()
{
    const std::string path = ::testing::TempDir() + "no_sheet.xls";
    std::ofstream(path, std::ios::binary) << BuildWorkbookFile(Biff::WorkbookBof() + Biff::Eof()).bytes;
    return path;
}

INSTANTIATE_TEST_SUITE_P(Files, Xls2JsonRefuses,
    ::testing::Values(RefusalCase{"NewerXmlFormat", Fixture("lo_values.xlsx"), "cannot be loaded"},
                      RefusalCase{"MissingFile", Fixture("missing.xls"), "cannot be loaded"},
                      RefusalCase{"FirstSheetUnreadable", NoReadableFirstSheet(), "no first sheet"},
                      RefusalCase{"NoSheet", NoSheetAtAll(), "no first sheet"}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
