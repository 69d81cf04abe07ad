// Workbooks written by two independent writers (xlwt and LibreOffice) at test time, each
// read by our reader and checked cell by cell against xlrd's reading of it.
#include "platform/CodePage.h"
#include "services/workbook/FirstSheet.h"
#include "services/workbook/RowsToJson.h"
#include "services/workbook/Workbook.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fstream>
#include <set>
#include <sstream>
#include <string>

namespace {

std::string FixturePath(const std::string& name) { return std::string(WORKBOOK_FIXTURE_DIR) + "/" + name; }

// The 8-bit name is tried first and widened to 16 bits, so both forms go through the same
// conversion and can be compared with the UTF-8 names in the dump.
std::string SheetNameUtf8(const CWorkbook& workbook, std::size_t index)
{
    if (const auto name8 = workbook.GetSheetName8(index))
        return CodePage::Utf16ToUtf8(std::u16string(name8->begin(), name8->end()));
    return CodePage::Utf16ToUtf8(workbook.GetSheetName16(index).value_or(u""));
}

// Rows run from first up to but not including end. The check is an EXPECT because a fatal ASSERT
// can't be used in a function that returns a value.
std::string Json(const CSheet* sheet, std::size_t first, std::size_t end)
{
    std::ostringstream out;
    EXPECT_TRUE(RowsToJson(out, sheet, first, end));
    return out.str();
}

// xlrd's cell types
enum { kText = 1, kNumber = 2, kDate = 3, kBoolean = 4, kError = 5 };

class WrittenWorkbook : public ::testing::TestWithParam<const char*> {};

// The comparison runs both ways: each cell in the dump must be in the sheet with the same value,
// and each cell the sheet holds must be in the dump.
TEST_P(WrittenWorkbook, ReadsAsXlrdReadsIt)
{
    const std::string path = FixturePath(GetParam());
    // The dump lies beside the workbook, for example xlwt_values.xls.cells.json.
    std::ifstream dumpFile(path + ".cells.json");
    ASSERT_TRUE(dumpFile) << "fixtures are made by the workbook_fixtures test";
    const nlohmann::json dump = nlohmann::json::parse(dumpFile);

    CWorkbook workbook;
    ASSERT_TRUE(workbook.Load(path)) << workbook.Error();
    // Fatal, because the loop below uses the workbook's count to index the dump.
    ASSERT_EQ(workbook.SheetCount(), dump["sheets"].size());
    for (std::size_t i = 0; i < workbook.SheetCount(); ++i)
        EXPECT_EQ(SheetNameUtf8(workbook, i), dump["sheets"][i].get<std::string>());
    const CSheet* sheet = FirstSheet(workbook);
    ASSERT_NE(sheet, nullptr) << workbook.Error();
    // The sheet may span more than xlrd counts; the last loop makes sure that whatever lies beyond
    // is empty.
    EXPECT_GE(sheet->RowCount(), dump["nrows"].get<std::size_t>());
    EXPECT_GE(sheet->ColumnCount(), dump["ncols"].get<std::size_t>());

    std::set<std::pair<std::size_t, std::size_t>> places;
    for (const nlohmann::json& item : dump["cells"]) {
        const auto row = item[0].get<std::size_t>();
        const auto column = item[1].get<std::size_t>();
        const int type = item[2].get<int>();
        places.insert({row, column});
        const CCell cell = *sheet->GetCell(row, column);
        // The dump gives a formula cell by its result alone, so the cached result is compared in
        // its place.
        const CCell value = cell.Kind() == CellKind::Formula ? cell.FormulaResult() : cell;
        SCOPED_TRACE(testing::Message() << "row " << row << " column " << column << ": " << item[3].dump());
        switch (type) {
        case kText:
            // Either stored form will do, as the comparison is made on the text that Text() gives.
            ASSERT_TRUE(value.Kind() == CellKind::Text8 || value.Kind() == CellKind::Text16);
            EXPECT_EQ(value.Text(), item[3].get<std::string>());
            break;
        // For xlrd a date is a number whose cell has a date format, so the value to compare is
        // still the plain number.
        case kNumber:
        case kDate:
            ASSERT_TRUE(value.Kind() == CellKind::Integer || value.Kind() == CellKind::Number);
            // The integer is converted to double by the conditional, and the comparison is exact,
            // without a tolerance.
            EXPECT_EQ(value.Kind() == CellKind::Integer ? value.Integer() : value.Number(), item[3].get<double>());
            break;
        // Both arrive as integers: a Boolean as 0 or 1, an error as its code.
        case kBoolean:
        case kError:
            ASSERT_EQ(value.Kind(), CellKind::Integer);
            EXPECT_EQ(value.Integer(), item[3].get<int>());
            break;
        default:
            ADD_FAILURE() << "unexpected cell type " << type;
        }
    }
    // Finds cells that the reader made up or put in the wrong place, which the loop over the dump
    // can't see.
    for (std::size_t row = 0; row < sheet->RowCount(); ++row)
        for (std::size_t column = 0; column < sheet->ColumnCount(); ++column)
            if (sheet->GetCell(row, column)->Kind() != CellKind::None)
                EXPECT_TRUE(places.count({row, column})) << "row " << row << " column " << column;
}

INSTANTIATE_TEST_SUITE_P(Writers, WrittenWorkbook,
    ::testing::Values("xlwt_values.xls", "xlwt_three_rows.xls", "xlwt_wide_name.xls", "xlwt_unicode.xls",
                      "lo_values.xls", "lo_three_rows.xls"),
    [](const auto& info) {
        // Test names allow only letters, digits and underscores, so the extension is cut off:
        // "lo_values.xls" becomes "lo_values".
        std::string name = info.param;
        return name.substr(0, name.find('.'));
    });

// 20000 characters are more than one BIFF8 record can hold (8224 bytes), so the reader has to join
// the text from several records. It must match the fixture's cell character for character.
std::string LongLatin()
{
    std::string text;
    for (int i = 0; i < 20000; ++i)
        text.push_back(static_cast<char>('a' + i % 26));
    return text;
}

// The 16-bit counterpart of LongLatin: 9000 characters take 18000 bytes in the workbook, again
// more than one record, and run through U+4E00 to U+4FF3.
std::string LongChinese()
{
    std::u16string text;
    for (int i = 0; i < 9000; ++i)
        text.push_back(static_cast<char16_t>(0x4E00 + i % 500));
    return CodePage::Utf16ToUtf8(text);
}

// Lays out one JSON object just as RowsToJson is expected to, tabs and line ends included. Values
// go in as they are, so callers must pass them already escaped.
std::string Row(const std::vector<std::pair<std::string, std::string>>& members)
{
    std::string text = "\t{\n";
    for (std::size_t i = 0; i < members.size(); ++i)
        text += "\t\t\"" + members[i].first + "\" : \"" + members[i].second + "\"" + (i + 1 < members.size() ? ",\n" : "\n");
    return text + "\t}";
}

// The first two data rows as the server receives them. The first row's cells show every
// heading rule: the empty heading's column is left out, "name" appears once (in its
// first place, with the later column's value), the "rownum" column takes over the row
// number, Chinese and Latin-1 headings are used on a sheet whose name is 8-bit.
std::string FirstTwoRows(bool withFormulas)
{
    // Whole numbers stored as integers appear without decimals, other numbers with two, and a date
    // stays the number of its day. Backslashes in the note are escaped twice, once for JSON and
    // once for C++.
    std::vector<std::pair<std::string, std::string>> first = {
        {"rownum", "100"}, {"编号", "1"}, {"name", "dup-A"}, {"qty", "10"}, {"price", "12.50"}, {"flag", "1"},
        {"date", "45296"}, {"note", "say \\\"hi\\\" \\\\ back"}, {"城市", "北京"}, {"long", LongLatin()},
        {"café", "crème"}};
    std::vector<std::pair<std::string, std::string>> second = {
        {"rownum", "200"}, {"编号", "2"}, {"name", "dup-B"}, {"qty", "-3"}, {"price", "-0.75"}, {"flag", "0"},
        {"date", "36525"}, {"note", withFormulas ? "tabhere\\nnext line" : "tab\\there\\nnext line"},
        {"城市", "上海"}, {"long", LongChinese()}, {"café", ""}};
    if (withFormulas) {
        // The formula columns come last. The second row lists them as well, with empty values,
        // because a row names every heading even where it has no cell.
        first.insert(first.end(), {{"twice", "2.00"}, {"big", "1"}, {"broken", "7"}, {"blank", ""}});
        second.insert(second.end(), {{"twice", ""}, {"big", ""}, {"broken", ""}, {"blank", ""}});
    }
    return "[\n" + Row(first) + ",\n" + Row(second) + "\n]";
}

struct JsonCase {
    const char* file;
    // True for the file that has the four formula columns at its end, which changes the expected
    // rows.
    bool withFormulas;
};

class WrittenWorkbookJson : public ::testing::TestWithParam<JsonCase> {};

TEST_P(WrittenWorkbookJson, GivesTheRowsTheServerExpects)
{
    CWorkbook workbook;
    ASSERT_TRUE(workbook.Load(FixturePath(GetParam().file))) << workbook.Error();
    const CSheet* sheet = FirstSheet(workbook);
    ASSERT_NE(sheet, nullptr) << workbook.Error();
    // Rows count from 0 and data starts at row 3, so 3 to 5 gives the first two data rows.
    EXPECT_EQ(Json(sheet, 3, 5), FirstTwoRows(GetParam().withFormulas));
    // Row 6 is empty but for its first cell; row 7 has an empty text and a negative number.
    const std::string rest = Json(sheet, 6, 8);
    // Only parts of these rows are looked for, each running over several members so that their
    // order is checked too.
    EXPECT_NE(rest.find("\t\t\"rownum\" : \"\",\n\t\t\"编号\" : \"4\",\n\t\t\"name\" : \"\",\n"), std::string::npos);
    EXPECT_NE(rest.find("\t\t\"rownum\" : \"-1\",\n\t\t\"编号\" : \"5\",\n\t\t\"name\" : \"\",\n\t\t\"qty\" : \"0\",\n"
                        "\t\t\"price\" : \"2.50\",\n\t\t\"flag\" : \"1\",\n\t\t\"date\" : \"36585\""),
              std::string::npos);
    EXPECT_NE(rest.find("\"café\" : \"naïve\""), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Writers, WrittenWorkbookJson,
    ::testing::Values(JsonCase{"xlwt_values.xls", false}, JsonCase{"lo_values.xls", true}),
    [](const auto& info) {
        std::string name = info.param.file;
        return name.substr(0, name.find('.'));
    });

TEST(WrittenWorkbookJson, IntegersStoredAsNumbersAreWrittenAsNumbers)
{
    CWorkbook workbook;
    ASSERT_TRUE(workbook.Load(FixturePath("xlwt_values.xls"))) << workbook.Error();
    const CSheet* sheet = FirstSheet(workbook);
    ASSERT_NE(sheet, nullptr);
    // xlwt stores 10 as RK, and 1234567890 (too large for RK) as NUMBER.
    EXPECT_EQ(sheet->GetCell(3, 3)->Kind(), CellKind::Integer);
    EXPECT_EQ(sheet->GetCell(5, 3)->Kind(), CellKind::Number);
    // The kind of the cell decides the form: a NUMBER cell gets two decimals even when its value
    // is whole.
    EXPECT_NE(Json(sheet, 5, 6).find("\"qty\" : \"1234567890.00\""), std::string::npos);
}

class ThreeRowWorkbook : public ::testing::TestWithParam<const char*> {};

// With just the three rows above the data, the range from 3 to 3 is empty and must give "[]"
// without a line break.
TEST_P(ThreeRowWorkbook, HasNoDataRows)
{
    CWorkbook workbook;
    ASSERT_TRUE(workbook.Load(FixturePath(GetParam()))) << workbook.Error();
    const CSheet* sheet = FirstSheet(workbook);
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->RowCount(), 3u);
    EXPECT_EQ(Json(sheet, 3, sheet->RowCount()), "[]");
}

INSTANTIATE_TEST_SUITE_P(Writers, ThreeRowWorkbook, ::testing::Values("xlwt_three_rows.xls", "lo_three_rows.xls"),
    [](const auto& info) {
        std::string name = info.param;
        return name.substr(0, name.find('.'));
    });

TEST(WrittenWorkbook, TheSecondSheetIsNotTheOneImported)
{
    CWorkbook workbook;
    ASSERT_TRUE(workbook.Load(FixturePath("lo_values.xls"))) << workbook.Error();
    ASSERT_EQ(workbook.SheetCount(), 2u);
    const CSheet* sheet = FirstSheet(workbook);
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(Json(sheet, 3, sheet->RowCount()).find("not imported"), std::string::npos);
    // Shows that the text really is in the workbook, so its absence from the JSON above means
    // something.
    EXPECT_EQ(workbook.GetSheet("Second")->GetCell(0, 0)->Text(), "not imported");
}

TEST(WrittenWorkbook, ASheetWithASixteenBitNameIsFoundByIt)
{
    CWorkbook workbook;
    ASSERT_TRUE(workbook.Load(FixturePath("xlwt_wide_name.xls"))) << workbook.Error();
    // A name stored in 16 bits has no 8-bit form, so the sheet is looked up by the 16-bit
    // overload.
    EXPECT_FALSE(workbook.GetSheetName8(0));
    ASSERT_EQ(workbook.GetSheetName16(0), u"数据");
    EXPECT_EQ(Json(workbook.GetSheet(u"数据"), 3, 5), FirstTwoRows(false));
}

TEST(WrittenWorkbook, AWorkbookOfTheNewerXmlFormatDoesNotLoad)
{
    CWorkbook workbook;
    EXPECT_FALSE(workbook.Load(FixturePath("lo_values.xlsx")));
    // A failed load must leave no sheets behind.
    EXPECT_EQ(workbook.SheetCount(), 0u);
}

} // namespace
