/*
 * Checks the JSON text made from sheet rows, starting from real .xls bytes. A SheetFixture builds
 * a workbook from cell records, loads it and writes a range of rows; the tests then compare the
 * text exactly, and some also parse it with nlohmann::json. Row 0 supplies the member names and
 * the data starts at row 3, so the first data row carries "rownum" 4. The groups cover how cell
 * values are written, which headings become members, how characters are escaped, and rows past the
 * end of a sheet.
 */
#include "BiffRecords.h"
#include "SstWriter.h"
#include "TestWorkbook.h"

#include "platform/CodePage.h"
#include "services/workbook/CellText.h"
#include "services/workbook/RowsToJson.h"
#include "services/workbook/Workbook.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cmath>
#include <cstdio>
#include <limits>
#include <random>
#include <sstream>
#include <string>
#include <utility>

namespace {

// A workbook whose first sheet has the given records, shared strings and name.
class SheetFixture {
public:
    // Loads the workbook at once, so a test has only to ask for rows. Failures are reported with
    // EXPECT because ASSERT returns from the function, which a constructor does not allow.
    SheetFixture(const std::string& records, const CSstWriter& strings = CSstWriter(),
                 std::u16string name = u"Sheet1", bool wideName = false)
    {
        const std::string stream = BuildWorkbookStream(strings.Records(), {{name, wideName, records},
                                                                            {u"Other", false, Biff::Rk(0, 0, 2)}});
        EXPECT_TRUE(m_workbook.LoadFromMemory(BuildWorkbookFile(stream).bytes)) << m_workbook.Error();
        // A narrow name is turned into bytes one unit at a time, which is right for ASCII only. A
        // name such as u"数据" has to come with wideName set, so that it is looked up as UTF-16.
        m_sheet = wideName ? m_workbook.GetSheet(std::u16string_view(name))
                           : m_workbook.GetSheet(std::string(name.begin(), name.end()));
        EXPECT_NE(m_sheet, nullptr) << m_workbook.Error();
    }

    const CSheet* Sheet() const { return m_sheet; }

    // The JSON text of rows first..end-1.
    std::string Json(std::size_t first, std::size_t end) const
    {
        // Rows count from 0 and end is not included: Json(3, 5) gives rows 3 and 4. For a missing
        // sheet call RowsToJson directly, as this expects it to succeed.
        std::ostringstream out;
        EXPECT_TRUE(RowsToJson(out, m_sheet, first, end));
        return out.str();
    }

private:
    CWorkbook m_workbook;
    const CSheet* m_sheet = nullptr;
};

// A heading as an inline text in row 0. Shared strings are avoided here, so most tests need no
// string table.
std::string Heading(std::uint16_t column, std::u16string_view text, bool wide = false)
{
    return Biff::Label(0, column, text, wide);
}

TEST(RowsToJson, WritesTheLayoutWithTabsAndLineFeeds)
{
    const SheetFixture fixture(Heading(0, u"name") + Heading(1, u"qty") + Biff::Label(3, 0, u"x", false)
                               + Biff::Rk(3, 1, Biff::RkInteger(1)) + Biff::Label(4, 0, u"y", false)
                               + Biff::Rk(4, 1, Biff::RkInteger(250, true)));
    // "rownum" is the row's index plus one, so index 3 gives "4". All values are quoted, numbers
    // too. An integer is written bare, while 250 stored in hundredths is written as "2.50".
    EXPECT_EQ(fixture.Json(3, 5),
              "[\n"
              "\t{\n"
              "\t\t\"rownum\" : \"4\",\n"
              "\t\t\"name\" : \"x\",\n"
              "\t\t\"qty\" : \"1\"\n"
              "\t},\n"
              "\t{\n"
              "\t\t\"rownum\" : \"5\",\n"
              "\t\t\"name\" : \"y\",\n"
              "\t\t\"qty\" : \"2.50\"\n"
              "\t}\n"
              "]");
}

TEST(RowsToJson, AnEmptyRangeGivesAnEmptyArray)
{
    const SheetFixture fixture(Heading(0, u"name") + Biff::Label(3, 0, u"x", false));
    EXPECT_EQ(fixture.Json(3, 3), "[]");
    // A first row beyond the end counts as empty too. Taking end - first without a check would
    // wrap round to a huge count, the type being unsigned.
    EXPECT_EQ(fixture.Json(5, 3), "[]");
}

TEST(RowsToJson, WithoutASheetWritesNothing)
{
    std::ostringstream out;
    // A null sheet is told apart from an empty range: the result is false and the stream gets not
    // even "[]".
    EXPECT_FALSE(RowsToJson(out, nullptr, 3, 10));
    EXPECT_TRUE(out.str().empty());
}

// ---- value texts ----

struct ValueCase {
    const char* name;
    std::string record; // a cell at row 3, column 0
    std::string text;
};

class RowsToJsonValue : public ::testing::TestWithParam<ValueCase> {};

TEST_P(RowsToJsonValue, IsTheTextTheServerExpects)
{
    CSstWriter strings;
    strings.Add(u"caf\u00E9", false);
    strings.Add(u"上海", true);
    // The cell in column 1 has no heading, so it never shows in the text, yet it gives row 3 a
    // cell even in the NoRecord case. The two shared strings are there for the cases that refer to
    // entries 0 and 1.
    const SheetFixture fixture(Heading(0, u"v") + GetParam().record + Biff::Rk(3, 1, 2), strings);
    EXPECT_EQ(fixture.Json(3, 4), "[\n\t{\n\t\t\"rownum\" : \"4\",\n\t\t\"v\" : \"" + GetParam().text + "\"\n\t}\n]");
}

// Placed between a formula and the record with its text in the FormulaText case, so the reader
// must reach the text across another record.
const std::string kShrFmla = Biff::Record(0x04BC, std::string(10, '\0'));

// The kind of cell decides the form of the number: a whole value stored as an integer is "7", but
// 3.0 stored as a double is "3.00". Dates come out as their plain number, and booleans and error
// codes as integers. An empty text, a blank cell and no cell at all give the same empty value.
INSTANTIATE_TEST_SUITE_P(Cells, RowsToJsonValue,
    ::testing::Values(
        ValueCase{"Integer", Biff::Rk(3, 0, Biff::RkInteger(7)), "7"},
        ValueCase{"NegativeInteger", Biff::Rk(3, 0, Biff::RkInteger(-12)), "-12"},
        ValueCase{"IntegerInHundredths", Biff::Rk(3, 0, Biff::RkInteger(250, true)), "2.50"},
        ValueCase{"NegativeHundredths", Biff::Rk(3, 0, Biff::RkInteger(-1, true)), "-0.01"},
        ValueCase{"FloatingRk", Biff::Rk(3, 0, Biff::RkDouble(2.5)), "2.50"},
        ValueCase{"WholeNumber", Biff::Number(3, 0, 3.0), "3.00"},
        ValueCase{"Number", Biff::Number(3, 0, 1234.5678), "1234.57"},
        ValueCase{"LargeNumberWithoutExponent", Biff::Number(3, 0, 1e20), "100000000000000000000.00"},
        ValueCase{"Date", Biff::Number(3, 0, 45292.75), "45292.75"},
        ValueCase{"BooleanTrue", Biff::BoolErr(3, 0, 1, false), "1"},
        ValueCase{"BooleanFalse", Biff::BoolErr(3, 0, 0, false), "0"},
        ValueCase{"ErrorCode", Biff::BoolErr(3, 0, 0x07, true), "7"},
        ValueCase{"SharedText8Bit", Biff::LabelSst(3, 0, 0), "café"},
        ValueCase{"SharedText16Bit", Biff::LabelSst(3, 0, 1), "上海"},
        ValueCase{"InlineText", Biff::Label(3, 0, u"inline 文本", true), "inline 文本"},
        ValueCase{"FormulaNumber", Biff::FormulaNumber(3, 0, 3.14159), "3.14"},
        ValueCase{"FormulaText", Biff::FormulaSpecial(3, 0, 0) + kShrFmla + Biff::String(u"合计", true), "合计"},
        ValueCase{"FormulaBoolean", Biff::FormulaSpecial(3, 0, 1, 1), "1"},
        ValueCase{"FormulaEmptyText", Biff::FormulaSpecial(3, 0, 3), ""},
        ValueCase{"Blank", Biff::Blank(3, 0), ""},
        ValueCase{"NoRecord", "", ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(RowsToJsonValue, NumbersReadAsPrintfWritesThemWithTwoDecimals)
{
    // Chosen for rounding and range. 0.125 and 0.375 are held exactly and lie on a half hundredth,
    // while 2.675 and 1.005 are held slightly below one, so they must round down. -0.004 and -0.0
    // keep their sign as "-0.00".
    std::vector<double> values = {0.0, -0.0, 0.125, 0.375, 2.675, 1.005, -0.004, 0.005, 0.015, 0.025, 5e-324,
                                  std::numeric_limits<double>::max(), -std::numeric_limits<double>::max(),
                                  std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(),
                                  // whole numbers too large for hundredths, up to and past 2^63
                                  1e10, 7700000065535.0, -7700000000003.0, 0x1p53 + 2, -0x1p53 - 2, 0x1p63 - 1024,
                                  -0x1p63 + 1024, 0x1p63, -0x1p63, 1e19, 1e300, 1e12 + 0.5, 1e15 + 0.25};
    std::mt19937_64 random(7);
    std::uniform_real_distribution<double> magnitude(-12.0, 16.0);
    // Powers from 10^-12 to 10^16 spread the values evenly over sizes, where a plain uniform range
    // would give almost no small ones. Signs alternate.
    for (int i = 0; i < 20000; ++i)
        values.push_back((i % 2 ? -1 : 1) * std::pow(10.0, magnitude(random)));
    // Amounts with a few decimals, many of them at or next to a half hundredth.
    std::uniform_int_distribution<long long> thousandths(-100000000, 100000000);
    // Whole numbers up to 2^62 on either side of zero. Most need more than the 53 bits a double
    // has and are rounded when converted.
    std::uniform_int_distribution<long long> wholes(-(1LL << 62), 1LL << 62);
    for (int i = 0; i < 20000; ++i)
        values.push_back(static_cast<double>(wholes(random)));
    for (int i = 0; i < 100000; ++i) {
        const long long n = thousandths(random);
        values.push_back(static_cast<double>(n) / 1000.0);
        // Replacing the last digit by 5 puts the amount at a half hundredth: n = 1234 becomes 1235
        // and so 1.235.
        values.push_back(static_cast<double>(n / 10 * 10 + 5) / 1000.0);
        // The nearest double on the side of zero, to catch rounding that is wrong by the smallest
        // possible step.
        values.push_back(std::nextafter(static_cast<double>(n) / 1000.0, 0.0));
    }
    for (double value : values) {
        CellTextBuffer buffer;
        const std::string_view ours = CellValueText(CCell(CellKind::Number, CellKind::None, 0, value, {}), buffer);
        // The largest double has 309 digits before the point. With sign, point, two decimals and
        // the closing null that is 314 characters, so 400 is enough.
        char expected[400];
        std::snprintf(expected, sizeof expected, "%.2f", value);
        ASSERT_EQ(ours, expected) << value;
    }
    // Not a number, as the GNU C library writes it: printf itself differs between systems here.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // The sign of a value that is not a number is kept, so both signs are tried.
    for (const auto& [value, text] : {std::pair{nan, "nan"}, std::pair{-nan, "-nan"}}) {
        CellTextBuffer buffer;
        EXPECT_EQ(CellValueText(CCell(CellKind::Number, CellKind::None, 0, value, {}), buffer), text);
    }
}

// ---- headings ----

struct HeadingCase {
    const char* name;
    std::string records;
    std::string members; // the first data row's members after "rownum", or in its place
    // Defaults for the cases in which the sheet's name plays no part.
    std::u16string sheetName = u"Sheet1";
    bool wideName = false;
};

class RowsToJsonHeadings : public ::testing::TestWithParam<HeadingCase> {};

TEST_P(RowsToJsonHeadings, NameTheMembers)
{
    const HeadingCase& c = GetParam();
    const SheetFixture fixture(c.records, CSstWriter(), c.sheetName, c.wideName);
    // Only the first data row is written, and members has to match to the last tab, with no line
    // feed at its end.
    EXPECT_EQ(fixture.Json(3, 4), "[\n\t{\n" + c.members + "\n\t}\n]");
}

// Each column holds its own number, 10, 11 and 12, so an expected text shows which column a value
// was taken from.
const std::string kRow = Biff::Rk(3, 0, Biff::RkInteger(10)) + Biff::Rk(3, 1, Biff::RkInteger(11))
    + Biff::Rk(3, 2, Biff::RkInteger(12));

// Only a text cell that is not empty names a member; numbers and formulas in row 0 do not, even
// when the formula gives a text. Equal names share one member: with "a" over columns 0 and 2 it
// stays first but holds 12. A column headed "rownum" works the same way, so its 11 replaces the 4
// at the front of the object. The width of the sheet's name has no bearing on the headings.
INSTANTIATE_TEST_SUITE_P(Sheets, RowsToJsonHeadings,
    ::testing::Values(
        HeadingCase{"ColumnWithoutHeadingIsLeftOut", Heading(0, u"a") + Heading(2, u"c") + kRow,
                    "\t\t\"rownum\" : \"4\",\n\t\t\"a\" : \"10\",\n\t\t\"c\" : \"12\""},
        HeadingCase{"EmptyHeadingIsLeftOut", Heading(0, u"a") + Heading(1, u"") + Heading(2, u"c") + kRow,
                    "\t\t\"rownum\" : \"4\",\n\t\t\"a\" : \"10\",\n\t\t\"c\" : \"12\""},
        HeadingCase{"SameHeadingTwiceKeepsThePlaceOfTheFirstAndTheValueOfTheLast",
                    Heading(0, u"a") + Heading(1, u"b") + Heading(2, u"a") + kRow,
                    "\t\t\"rownum\" : \"4\",\n\t\t\"a\" : \"12\",\n\t\t\"b\" : \"11\""},
        HeadingCase{"RownumHeadingTakesOverTheRowNumber", Heading(0, u"a") + Heading(1, u"rownum") + kRow,
                    "\t\t\"rownum\" : \"11\",\n\t\t\"a\" : \"10\""},
        HeadingCase{"EmptyDataCellGivesAnEmptyValue", Heading(0, u"a") + Heading(5, u"f") + kRow,
                    "\t\t\"rownum\" : \"4\",\n\t\t\"a\" : \"10\",\n\t\t\"f\" : \"\""},
        HeadingCase{"NumberHeadingIsLeftOut", Heading(0, u"a") + Biff::Number(0, 1, 5.0) + kRow,
                    "\t\t\"rownum\" : \"4\",\n\t\t\"a\" : \"10\""},
        HeadingCase{"FormulaHeadingIsLeftOut",
                    Heading(0, u"a") + Biff::FormulaSpecial(0, 1, 0) + Biff::String(u"b", false) + kRow,
                    "\t\t\"rownum\" : \"4\",\n\t\t\"a\" : \"10\""},
        HeadingCase{"SixteenBitHeadingsOnASheetWithAnEightBitName",
                    Heading(0, u"编号", true) + Heading(1, u"qty") + kRow,
                    "\t\t\"rownum\" : \"4\",\n\t\t\"编号\" : \"10\",\n\t\t\"qty\" : \"11\""},
        HeadingCase{"EightBitHeadingsOnASheetWithASixteenBitName",
                    Heading(0, u"编号", true) + Heading(1, u"qty") + kRow,
                    "\t\t\"rownum\" : \"4\",\n\t\t\"编号\" : \"10\",\n\t\t\"qty\" : \"11\"", u"数据", true},
        HeadingCase{"HeadingIsEscaped", Heading(0, u"say \"hi\"") + kRow,
                    "\t\t\"rownum\" : \"4\",\n\t\t\"say \\\"hi\\\"\" : \"10\""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(RowsToJsonHeadings, SharedStringHeadingsOfBothWidthsAreUsed)
{
    CSstWriter strings;
    strings.Add(u"收件人", true);
    strings.Add(u"phone", false);
    const SheetFixture fixture(Biff::LabelSst(0, 0, 0) + Biff::LabelSst(0, 1, 1) + Biff::LabelSst(3, 0, 0)
                                   + Biff::Rk(3, 1, Biff::RkInteger(5)),
                               strings);
    // One shared string serves as heading and as value here, so both uses of the table must give
    // the same text.
    EXPECT_EQ(fixture.Json(3, 4), "[\n\t{\n\t\t\"rownum\" : \"4\",\n\t\t\"收件人\" : \"收件人\",\n\t\t\"phone\" : \"5\"\n\t}\n]");
}

// ---- escapes ----

TEST(RowsToJson, EscapesAsciiAndKeepsEveryOtherCharacter)
{
    // Beyond GBK, beyond the basic plane, the line and paragraph separators (plain in JSON),
    // and a lone surrogate, which becomes U+FFFD.
    const SheetFixture fixture(Heading(0, u"t")
                               + Biff::Label(3, 0, u"a\"b\\c\td\ne\rf\bg\fh\x01i乗j王\U00020000明 䶮 😀\u2028\u2029\xD800z", true));
    std::ostringstream out;
    ASSERT_TRUE(RowsToJson(out, fixture.Sheet(), 3, 4));
    EXPECT_EQ(out.str(), "[\n\t{\n\t\t\"rownum\" : \"4\",\n\t\t\"t\" : \"a\\\"b\\\\c\\td\\ne\\rf\\bg\\fh\\u0001i乗j"
                         "王\U00020000明 䶮 😀\u2028\u2029\uFFFDz\"\n\t}\n]");
}

struct EscapeCase {
    const char* name;
    char character;
    std::string escape; // as written inside the quotes
};

class RowsToJsonEscape : public ::testing::TestWithParam<EscapeCase> {};

// A strict reader refuses raw control characters, so every one must arrive escaped, in
// headings and values alike, and read back as the character it was.
TEST_P(RowsToJsonEscape, IsReadBackByAStrictJsonReader)
{
    const EscapeCase& c = GetParam();
    const std::u16string character(1, static_cast<char16_t>(c.character));
    // The heading is an 8-bit text and the value a 16-bit one, so the escape is checked for both
    // widths. In the value the character stands before and after a three-byte character.
    const SheetFixture fixture(Heading(0, u"k" + character)
                               + Biff::Label(3, 0, u"a" + character + u"乗" + character + u"b", true));
    std::ostringstream out;
    ASSERT_TRUE(RowsToJson(out, fixture.Sheet(), 3, 4));
    EXPECT_EQ(out.str(), "[\n\t{\n\t\t\"rownum\" : \"4\",\n\t\t\"k" + c.escape + "\" : \"a" + c.escape + "乗"
                             + c.escape + "b\"\n\t}\n]");

    const nlohmann::json rows = nlohmann::json::parse(out.str());
    // An ASCII character is the same single byte in UTF-8. Giving the length keeps the null
    // character, at which a plain C string would end.
    const std::string utf8(1, c.character);
    nlohmann::json expected = nlohmann::json::object();
    expected["rownum"] = "4";
    expected["k" + utf8] = "a" + utf8 + "乗" + utf8 + "b";
    EXPECT_EQ(rows, nlohmann::json::array({expected}));
}

// Control characters with a short escape and some without, then the quote and the backslash.
// Delete and the space need no escape and must pass through unchanged.
INSTANTIATE_TEST_SUITE_P(Characters, RowsToJsonEscape,
    ::testing::Values(EscapeCase{"Nul", '\x00', "\\u0000"},
                      EscapeCase{"StartOfHeading", '\x01', "\\u0001"},
                      EscapeCase{"Bell", '\x07', "\\u0007"},
                      EscapeCase{"Backspace", '\b', "\\b"},
                      EscapeCase{"Tab", '\t', "\\t"},
                      EscapeCase{"LineFeed", '\n', "\\n"},
                      EscapeCase{"VerticalTab", '\v', "\\u000b"},
                      EscapeCase{"FormFeed", '\f', "\\f"},
                      EscapeCase{"CarriageReturn", '\r', "\\r"},
                      EscapeCase{"ShiftOut", '\x0E', "\\u000e"},
                      EscapeCase{"Escape", '\x1B', "\\u001b"},
                      EscapeCase{"UnitSeparator", '\x1F', "\\u001f"},
                      EscapeCase{"Quote", '"', "\\\""},
                      EscapeCase{"Backslash", '\\', "\\\\"},
                      EscapeCase{"DeleteStaysAsItIs", '\x7F', "\x7F"},
                      EscapeCase{"SpaceStaysAsItIs", ' ', " "}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(RowsToJsonEscape, EveryControlCharacterOfSharedAndInlineTextsReadsBack)
{
    std::u16string controls;
    // All 32 characters from 0 to 0x1F in one text, the null first, so a text cut at a null would
    // come out empty.
    for (char16_t c = 0; c < 0x20; ++c)
        controls += c;
    // The same characters go by three routes: an 8-bit shared string, a 16-bit shared string, and
    // an inline text that also ends in 0x7F.
    CSstWriter strings;
    strings.Add(controls, false);
    strings.Add(controls + u"上海", true);
    const SheetFixture fixture(Heading(0, u"narrow") + Heading(1, u"wide") + Heading(2, u"inline")
                                   + Biff::LabelSst(3, 0, 0) + Biff::LabelSst(3, 1, 1)
                                   + Biff::Label(3, 2, controls + u"\x7F", false),
                               strings);
    const nlohmann::json rows = nlohmann::json::parse(fixture.Json(3, 4));
    // Each of these characters is one byte in UTF-8, so the expected value has the same 32
    // characters.
    const std::string utf8 = CodePage::Utf16ToUtf8(controls);
    nlohmann::json expected = nlohmann::json::object();
    expected["rownum"] = "4";
    expected["narrow"] = utf8;
    expected["wide"] = utf8 + "上海";
    expected["inline"] = utf8 + "\x7F";
    EXPECT_EQ(rows, nlohmann::json::array({expected}));
}

// ---- rows past the last a workbook can have ----

TEST(RowsToJson, RowsPastTheLastHaveOnlyTheirRowNumber)
{
    const SheetFixture fixture(Heading(0, u"a") + Heading(1, u"rownum") + Biff::Rk(65535, 0, Biff::RkInteger(1))
                               + Biff::Rk(65535, 1, Biff::RkInteger(99)));
    // Index 65535 is the last row an .xls sheet can have; its own "rownum" cell gives 99. Index
    // 65536 has no cells to read, so its number falls back to 65537, and "a" is left out
    // altogether instead of being written empty.
    EXPECT_EQ(fixture.Json(65535, 65537),
              "[\n\t{\n\t\t\"rownum\" : \"99\",\n\t\t\"a\" : \"1\"\n\t},\n\t{\n\t\t\"rownum\" : \"65537\"\n\t}\n]");
}

TEST(RowsToJson, ManyRowsMakeOneTextInOrder)
{
    std::string records = Heading(0, u"n") + Heading(1, u"名称", true);
    // The row goes into the records as a 16-bit number, hence the type. This makes 19997 data
    // rows, each with a number and a 16-bit text.
    for (std::uint16_t row = 3; row < 20000; ++row)
        records += Biff::Rk(row, 0, Biff::RkInteger(row)) + Biff::Label(row, 1, u"名称", true);
    const SheetFixture fixture(records);
    const std::string json = fixture.Json(3, 20000);
    std::string expected = "[";
    // The expected text is built separately, row by row, so a row that is lost, repeated or out of
    // order shows up. The first object follows the bracket without a comma, and row 3 again has
    // the number 4.
    for (int row = 3; row < 20000; ++row)
        expected += std::string(row == 3 ? "\n" : ",\n") + "\t{\n\t\t\"rownum\" : \"" + std::to_string(row + 1)
            + "\",\n\t\t\"n\" : \"" + std::to_string(row) + "\",\n\t\t\"名称\" : \"名称\"\n\t}";
    EXPECT_EQ(json, expected + "\n]");
}

} // namespace
