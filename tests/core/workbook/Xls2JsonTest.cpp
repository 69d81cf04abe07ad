// The xls2json tool as back-end developers run it.
#include "BiffRecords.h"
#include "HostileWorkbooks.h"
#include "TestWorkbook.h"

#include "services/workbook/RowsToJson.h"
#include "services/workbook/Workbook.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

namespace {

struct ToolRun {
    int status;
    std::string out;
    std::string err;
    long peakKilobytes; // the tool's largest resident size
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
    const pid_t pid = fork();
    if (pid == 0) {
        const int outFd = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int errFd = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (outFd < 0 || errFd < 0 || dup2(outFd, 1) < 0 || dup2(errFd, 2) < 0)
            _exit(126);
        execl(XLS2JSON_PATH, XLS2JSON_PATH, file.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    if (pid < 0 || wait4(pid, &status, 0, &usage) != pid)
        return {-1, {}, "cannot run xls2json", 0};
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, ReadFile(out), ReadFile(err), usage.ru_maxrss};
}

std::string Fixture(const std::string& name) { return std::string(WORKBOOK_FIXTURE_DIR) + "/" + name; }

TEST(Xls2Json, PrintsAllDataRowsAsOneChunk)
{
    CWorkbook workbook;
    ASSERT_TRUE(workbook.Load(Fixture("lo_values.xls")));
    const CSheet* sheet = workbook.GetSheet("Sheet1");
    ASSERT_NE(sheet, nullptr);
    std::ostringstream json;
    RowsToJson(json, sheet, 3, sheet->RowCount());

    const ToolRun run = Xls2Json(Fixture("lo_values.xls"));
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, json.str());
    EXPECT_NE(run.out.find("\"城市\" : \"北京\""), std::string::npos);
    EXPECT_TRUE(run.err.empty());
}

// The output for each fixture workbook, byte for byte, as committed beside this test. For
// texts GBK can hold it is what the tool printed when texts passed through GBK inside;
// "naïve" was "na?ve" then.
class Xls2JsonOutput : public ::testing::TestWithParam<const char*> {};

TEST_P(Xls2JsonOutput, IsTheCommittedText)
{
    const std::string name = GetParam();
    const std::string file = name == "xlwt_unicode.xls" ? std::string(UNICODE_WORKBOOK) : Fixture(name);
    const ToolRun run = Xls2Json(file);
    EXPECT_EQ(run.status, 0);
    EXPECT_TRUE(run.out == ReadFile(std::string(XLS2JSON_EXPECTED_DIR) + "/" + name + ".json"));
}

INSTANTIATE_TEST_SUITE_P(Fixtures, Xls2JsonOutput,
    ::testing::Values("xlwt_values.xls", "xlwt_three_rows.xls", "xlwt_wide_name.xls", "lo_values.xls",
                      "lo_three_rows.xls", "xlwt_unicode.xls"),
    [](const auto& info) {
        std::string name = info.param;
        return name.substr(0, name.find('.'));
    });

TEST(Xls2Json, PrintsTextsBeyondGbkAsTheyAre)
{
    const ToolRun run = Xls2Json(UNICODE_WORKBOOK);
    EXPECT_EQ(run.status, 0);
    for (const char* text : {"\"王𠀀明 䶮\"", "\"😀\"", "\"naïve\"", "\"Ωμέγα\"", "\"½\"", "\"𠀀\"", "\"a😀b\"",
                             "\"½ naïve\"", "\"line\u2028para\u2029end\"", "\"O'Brien \\\\ 'x'\""})
        EXPECT_NE(run.out.find(text), std::string::npos) << text;
    const nlohmann::json rows = nlohmann::json::parse(run.out);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0], nlohmann::json::parse(R"({"rownum": "4", "编号": "1", "姓名": "王𠀀明 䶮", "表情": "😀",
        "拉丁": "naïve", "希腊": "Ωμέγα", "分数": "½"})"));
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
    // Whatever the workbook makes of its rows, the tool never holds much more than one
    // upload's worth of them.
    if (MEMORY_BOUND_KB > 0)
        EXPECT_LT(run.peakKilobytes, MEMORY_BOUND_KB);
}

// bytes in a file of that name in the test's temporary folder; its path.
std::string WriteTestFile(const std::string& name, const std::string& bytes)
{
    const std::string path = ::testing::TempDir() + name;
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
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

// An .xlsx workbook cut to half its length.
std::string CutXlsx()
{
    std::string bytes = ReadFile(std::string(VELMO_SOURCE_DIR) + "/tests/core/workbook/xlsx/xlsxwriter_kinds.xlsx");
    bytes.resize(bytes.size() / 2);
    return WriteTestFile("cut.xlsx", bytes);
}

// An .xlsx that LibreOffice saved of one of the .xls fixtures prints what the .xls prints;
// the format is told by the file's contents, not its name.
TEST(Xls2Json, PrintsForAnXlsxWhatItsXlsPrints)
{
    const std::string xlsx = std::string(VELMO_SOURCE_DIR) + "/tests/core/workbook/xlsx/lo_from_xlwt_values.xlsx";
    const std::string expected = ReadFile(std::string(XLS2JSON_EXPECTED_DIR) + "/xlwt_values.xls.json");
    for (const std::string& file : {xlsx, WriteTestFile("saved-as.xls", ReadFile(xlsx))}) {
        const ToolRun run = Xls2Json(file);
        EXPECT_EQ(run.status, 0) << file;
        EXPECT_TRUE(run.out == expected) << file;
        EXPECT_TRUE(run.err.empty()) << run.err;
    }
}

INSTANTIATE_TEST_SUITE_P(Files, Xls2JsonRefuses,
    ::testing::Values(RefusalCase{"XlsxCutShort", CutXlsx(), "cannot be loaded"},
                      RefusalCase{"MissingFile", Fixture("missing.xls"), "cannot be loaded"},
                      RefusalCase{"FirstSheetUnreadable", NoReadableFirstSheet(), "no first sheet"},
                      RefusalCase{"NoSheet", NoSheetAtAll(), "no first sheet"},
                      // About 1 MB on disk, 1.9 GB of JSON: 2,000 rows declared, none stored,
                      // each with the same 16 long headings.
                      RefusalCase{"LongHeadingsOverManyRows",
                                  WriteTestFile("long_headings.xls", LongHeadingsWorkbook(16, 60000, 2003)),
                                  "would pass 16 MiB"},
                      // One long text in 64 cells of 5 rows: 20 MiB of JSON.
                      RefusalCase{"RepeatedLongValues",
                                  WriteTestFile("repeated_text.xls", RepeatedTextWorkbook(0, 5, 64, 65535)),
                                  "would pass 16 MiB"}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
