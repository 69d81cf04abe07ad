// The .xlsx reader: workbooks from independent writers give the rows the import expects,
// byte for byte, and hostile or damaged files are refused without running away.
#include "XlsxPackageBuilder.h"

#include "services/workbook/RowsToJson.h"
#include "services/workbook/XlsxWorkbook.h"
#include "services/workbook/ZipPackage.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>

namespace {

const std::string kFixtures = std::string(VELMO_SOURCE_DIR) + "/tests/core/workbook/";

// A file that cannot be opened gives an empty string, which the fixture test rules out before it
// compares.
std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The text of a zipped expected file, read with the reader's own zip layer.
std::string ReadZipped(const std::string& path)
{
    CZipPackage package;
    EXPECT_TRUE(package.Open(path, {})) << package.Error();
    // The entry is named like the archive without ".zip": orders_real_world.xlsx.json.zip holds
    // orders_real_world.xlsx.json. The 5 is those four characters and the slash.
    const auto index = package.Find(path.substr(path.rfind('/') + 1, path.size() - path.rfind('/') - 5));
    EXPECT_TRUE(index.has_value());
    CZipEntryReader entry;
    EXPECT_TRUE(entry.Open(package, *index)) << entry.Error();
    std::string text;
    char buffer[65536];
    for (std::ptrdiff_t got; (got = entry.Read(buffer, sizeof buffer)) > 0;)
        text.append(buffer, static_cast<std::size_t>(got));
    return text;
}

// What importing the sheet sends for all of its data rows in one chunk.
std::string AllRowsJson(CXlsxSheet* sheet)
{
    std::ostringstream json;
    // Row indexes count from 0, so 3 is the sheet's row 4, where data begins. The maximum gives a
    // sheet of fewer than three rows the empty range 3 to 3 instead of one that ends before it
    // starts.
    EXPECT_TRUE(RowsToJson(json, sheet, 3, std::max<std::size_t>(sheet->RowCount(), 3)));
    return json.str();
}

std::string Json(const std::vector<std::pair<std::string, std::string>>& parts)
{
    CXlsxWorkbook workbook;
    EXPECT_TRUE(workbook.LoadFromMemory(BuildZip(parts))) << workbook.Error();
    return workbook.FirstSheet() ? AllRowsJson(workbook.FirstSheet()) : std::string();
}

// Reads the current resident size from Linux's /proc. After "VmRSS:" stol skips the blanks and
// stops at the unit; -1 means there is no such line.
long ResidentKiB()
{
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.starts_with("VmRSS:"))
            return std::stol(line.substr(6));
    return -1;
}

// Loads the bytes in a child process and gives whether they loaded and how far the loading
// raised the child's peak memory (in MiB) above what it held from this process.
std::pair<bool, long> LoadInChild(const std::string& bytes)
{
    int channel[2];
    // Reported as loaded, since the callers expect a refusal: a measurement that could not be made
    // then fails the test.
    if (pipe(channel) != 0)
        return {true, -1};
    // A peak never falls again, so one reached by earlier tests in this process would hide the
    // growth; the child starts with a peak of its own.
    const pid_t child = fork();
    if (child == 0) {
        const long before = ResidentKiB();
        CXlsxWorkbook workbook;
        const bool loaded = workbook.LoadFromMemory(bytes);
        rusage usage{};
        getrusage(RUSAGE_SELF, &usage);
        // Both sizes are in KiB on Linux. The division drops fractions, so growth of 900 KiB is
        // given as 0 MiB.
        const long result[2] = {loaded ? 1 : 0, (usage.ru_maxrss - before) / 1024};
        // _exit skips the exit handlers and the buffered output copied from the test process,
        // which would otherwise take effect twice.
        _exit(write(channel[1], result, sizeof result) == sizeof result ? 0 : 1);
    }
    // With the parent's write end open, read would wait forever for a child that died without
    // writing; closed, it sees the end of the pipe, and the result stays at loaded with growth -1.
    close(channel[1]);
    long result[2] = {1, -1};
    if (read(channel[0], result, sizeof result) != sizeof result)
        result[1] = -1;
    close(channel[0]);
    waitpid(child, nullptr, 0);
    return {result[0] != 0, result[1]};
}

struct FixtureCase {
    const char* workbook;
    // Beside the workbook, or the .xls's text when LibreOffice converted one of ours.
    const char* expected;
    // Where the two files differ in what they hold, the .xls's text and the .xlsx's.
    std::pair<const char*, const char*> differs{};
};

class XlsxFixture : public ::testing::TestWithParam<FixtureCase> {};

TEST_P(XlsxFixture, GivesTheExpectedText)
{
    const std::string expectedPath = kFixtures + GetParam().expected;
    std::string expected = expectedPath.ends_with(".zip") ? ReadZipped(expectedPath) : ReadFile(expectedPath);
    ASSERT_FALSE(expected.empty());
    if (const auto [xls, xlsx] = GetParam().differs; xls) {
        const std::size_t at = expected.find(xls);
        // Fails when the stated difference is no longer in the expected text. Only the first
        // occurrence is replaced.
        ASSERT_NE(at, std::string::npos);
        expected.replace(at, std::string_view(xls).size(), xlsx);
    }
    CXlsxWorkbook workbook;
    ASSERT_TRUE(workbook.Load(kFixtures + "xlsx/" + GetParam().workbook)) << workbook.Error();
    const std::string json = AllRowsJson(workbook.FirstSheet());
    // Comparing inside EXPECT_TRUE and showing 2,000 bytes keeps a failure from printing both
    // texts whole, as EXPECT_EQ would.
    EXPECT_TRUE(json == expected) << json.substr(0, 2000);
}

INSTANTIATE_TEST_SUITE_P(
    Writers, XlsxFixture,
    ::testing::Values(
        // xlsxwriter: every kind of cell, shared and rich texts, and the same as inline strings.
        FixtureCase{"xlsxwriter_kinds.xlsx", "xlsx/xlsxwriter_kinds.xlsx.json"},
        FixtureCase{"xlsxwriter_inline.xlsx", "xlsx/xlsxwriter_inline.xlsx.json"},
        FixtureCase{"first_sheet_in_sheet2.xlsx", "xlsx/first_sheet_in_sheet2.xlsx.json"},
        FixtureCase{"no_references.xlsx", "xlsx/no_references.xlsx.json"},
        FixtureCase{"orders_real_world.xlsx", "xlsx/orders_real_world.xlsx.json.zip"},
        // LibreOffice's .xlsx of our .xls fixtures reads as the .xls does.
        // LibreOffice keeps a formula's Boolean result as Boolean in .xls but as the number
        // 1 in .xlsx (t="n"), so there the .xlsx holds a number result.
        FixtureCase{"lo_from_lo_values.xlsx", "xls2json/lo_values.xls.json", {"\"big\" : \"1\"", "\"big\" : \"1.00\""}},
        FixtureCase{"lo_from_lo_three_rows.xlsx", "xls2json/lo_three_rows.xls.json"},
        FixtureCase{"lo_from_xlwt_values.xlsx", "xls2json/xlwt_values.xls.json"},
        FixtureCase{"lo_from_xlwt_three_rows.xlsx", "xls2json/xlwt_three_rows.xls.json"},
        FixtureCase{"lo_from_xlwt_wide_name.xlsx", "xls2json/xlwt_wide_name.xls.json"},
        FixtureCase{"lo_from_xlwt_unicode.xlsx", "xls2json/xlwt_unicode.xls.json"}),
    [](const auto& info) {
        // GoogleTest allows only letters, digits and underscores in these names, so everything
        // from the first dot on is cut; two workbooks with the same stem would clash.
        std::string name = info.param.workbook;
        return name.substr(0, name.find('.'));
    });

// An .xls sheet ends at row 65,536 and column 256. This one passes both, and the rows on either
// side of the old last row are looked at.
TEST(XlsxSheet, ReadsRowsAndColumnsBeyondTheOlderFormatsLimits)
{
    CXlsxWorkbook workbook;
    ASSERT_TRUE(workbook.Load(kFixtures + "xlsx/many_rows.xlsx")) << workbook.Error();
    CXlsxSheet* sheet = workbook.FirstSheet();
    EXPECT_EQ(sheet->RowCount(), 100000u);
    EXPECT_EQ(sheet->ColumnCount(), 301u);
    const nlohmann::json rows = nlohmann::json::parse(AllRowsJson(sheet));
    ASSERT_EQ(rows.size(), 100000u - 3);
    // Takes the sheet's row number: row 4 is the first data row and so element 0, and row 100000
    // is element 99,996.
    const auto row = [&rows](std::size_t number) { return rows[number - 4]; };
    EXPECT_EQ(row(4), (nlohmann::json{{"rownum", "4"}, {"id", "4"}, {"note", ""}, {"far", "far 4"}}));
    EXPECT_EQ(row(5000), (nlohmann::json{{"rownum", "5000"}, {"id", ""}, {"note", ""}, {"far", ""}}));
    EXPECT_EQ(row(65536)["id"], "65536");
    EXPECT_EQ(row(65537), (nlohmann::json{{"rownum", "65537"}, {"id", "65537"}, {"note", "past the old last row"},
                                          {"far", ""}}));
    EXPECT_EQ(row(100000), (nlohmann::json{{"rownum", "100000"}, {"id", "100000"}, {"note", ""}, {"far", "far"}}));
}

TEST(XlsxSheet, ChunksReadOnAndAnEarlierRowReadsTheSheetAgain)
{
    CXlsxWorkbook workbook;
    ASSERT_TRUE(workbook.Load(kFixtures + "xlsx/orders_real_world.xlsx")) << workbook.Error();
    CXlsxSheet* sheet = workbook.FirstSheet();
    // Reading to the end first means that the first chunk below already has to go back to an
    // earlier row, while each later chunk carries on where the one before stopped.
    const std::string all = AllRowsJson(sheet);
    std::string joined;
    // With 3,003 rows the chunks are 3 to 1003, 1003 to 2003 and 2003 to 3003, ends not included;
    // min keeps the last from passing the sheet's end.
    for (std::size_t first = 3; first < sheet->RowCount(); first += 1000) {
        std::ostringstream chunk;
        RowsToJson(chunk, sheet, first, std::min(first + 1000, sheet->RowCount()));
        joined += chunk.str();
    }
    EXPECT_EQ(nlohmann::json::parse(all).size(), 3000u);
    std::ostringstream again;
    RowsToJson(again, sheet, 3, sheet->RowCount());
    EXPECT_TRUE(again.str() == all);
    EXPECT_NE(all.find("\"订单信息\" : \"SO1000000\""), std::string::npos);
    EXPECT_EQ(all.find("\"客户"), std::string::npos) << "the merged heading's second column has no heading";
}

struct SheetCase {
    const char* name;
    std::string rows;
    std::string strings;
    std::string expected;
};

class XlsxCells : public ::testing::TestWithParam<SheetCase> {};

TEST_P(XlsxCells, GiveTheirText)
{
    const SheetCase& c = GetParam();
    // Inline headings need no shared strings part, so cases without one work too. Each case's row
    // is numbered 4, which leaves rows 2 and 3 empty and makes exactly one data row.
    const std::string headings = R"(<row r="1"><c r="A1" t="inlineStr"><is><t>a</t></is></c>)"
                                 R"(<c r="B1" t="inlineStr"><is><t>b</t></is></c></row>)";
    const nlohmann::json rows = nlohmann::json::parse(Json(XlsxParts(SheetXml(headings + c.rows), c.strings)));
    ASSERT_EQ(rows.size(), 1u);
    // dump writes the keys sorted, which is why expected lists a, b, rownum whatever order the
    // sheet's JSON has.
    EXPECT_EQ(rows[0].dump(), c.expected);
}

// String 0 is plain. String 1 joins its two runs to "rich" and leaves out the phonetic rPh text.
// In string 2 _x000D_ stands for a carriage return and _x005F_ for an underscore, so the rest
// reads _x0041_ and is not decoded a second time to A.
const std::string kStrings = R"(<sst xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main">)"
                             R"(<si><t>plain</t></si><si><r><t>ri</t></r><r><rPr><b/></rPr><t>ch</t></r>)"
                             R"(<rPh><t>フリ</t></rPh></si><si><t>_x000D_&amp;_x005F_x0041_</t></si></sst>)";

// Whole numbers from -2^29 to 2^29 - 1 print bare, so 536870911 stays as it is but 536870912
// becomes 536870912.00; fractions get two decimals. A formula's number gets decimals even when
// whole, hence 1+1 gives 2.00. Errors print as their .xls codes, 7 for #DIV/0! and 42 for #N/A. A
// date becomes its serial day, 45296, to which noon adds the .50. A heading without a cell gives
// an empty value, and of two cells with the same reference the later wins.
INSTANTIATE_TEST_SUITE_P(
    Kinds, XlsxCells,
    ::testing::Values(
        SheetCase{"SharedAndRichTexts", R"(<row r="4"><c r="A4" t="s"><v>0</v></c><c r="B4" t="s"><v> 1 </v></c></row>)",
                  kStrings, R"({"a":"plain","b":"rich","rownum":"4"})"},
        SheetCase{"EscapedCharacters", R"(<row r="4"><c r="A4" t="s"><v>2</v></c></row>)", kStrings,
                  R"({"a":"\r&_x0041_","b":"","rownum":"4"})"},
        SheetCase{"IntegersOfThirtyBits", R"(<row r="4"><c r="A4"><v>536870911</v></c><c r="B4"><v>-536870912</v></c></row>)",
                  "", R"({"a":"536870911","b":"-536870912","rownum":"4"})"},
        SheetCase{"WholeNumbersBeyondThem", R"(<row r="4"><c r="A4"><v>536870912</v></c><c r="B4"><v>1E3</v></c></row>)",
                  "", R"({"a":"536870912.00","b":"1000","rownum":"4"})"},
        SheetCase{"Fractions", R"(<row r="4"><c r="A4"><v>2.5</v></c><c r="B4"><v>-0</v></c></row>)", "",
                  R"({"a":"2.50","b":"0","rownum":"4"})"},
        SheetCase{"FormulaResultsAsTheOlderFormatKeepsThem",
                  R"(<row r="4"><c r="A4"><f>1+1</f><v>2</v></c><c r="B4" t="b"><f>TRUE()</f><v>1</v></c></row>)", "",
                  R"({"a":"2.00","b":"1","rownum":"4"})"},
        SheetCase{"FormulaErrorsAndTexts",
                  R"(<row r="4"><c r="A4" t="e"><f>1/0</f><v>#DIV/0!</v></c><c r="B4" t="str"><f>"x"</f><v> x </v></c></row>)",
                  "", R"({"a":"7","b":" x ","rownum":"4"})"},
        SheetCase{"FormulaWithoutResult", R"(<row r="4"><c r="A4"><f>A1</f></c><c r="B4" t="e"><v>#N/A</v></c></row>)",
                  "", R"({"a":"","b":"42","rownum":"4"})"},
        SheetCase{"BooleansAndDates",
                  R"(<row r="4"><c r="A4" t="b"><v>0</v></c><c r="B4" t="d"><v>2024-01-05T12:00:00</v></c></row>)", "",
                  R"({"a":"0","b":"45296.50","rownum":"4"})"},
        SheetCase{"InlineRunsWithoutPhonetics",
                  R"(<row r="4"><c r="B4" t="inlineStr"><is><r><t xml:space="preserve"> x</t></r><rPh><t>y</t></rPh><r><t>z</t></r></is></c></row>)",
                  "", R"({"a":"","b":" xz","rownum":"4"})"},
        SheetCase{"CellsOutOfOrderTheLaterCounts",
                  R"(<row r="4"><c r="B4"><v>1</v></c><c r="A4"><v>2</v></c><c r="B4"><v>3</v></c></row>)", "",
                  R"({"a":"2","b":"3","rownum":"4"})"},
        SheetCase{"PrefixedElements",
                  R"(<x:row xmlns:x="http://schemas.openxmlformats.org/spreadsheetml/2006/main" r="4"><x:c r="A4"><x:v>5</x:v></x:c></x:row>)",
                  "", R"({"a":"5","b":"","rownum":"4"})"}),
    [](const auto& info) { return std::string(info.param.name); });

// Each is refused when the workbook is loaded, so the import says the file cannot be
// loaded before anything is sent (a sheet without a dimension is read through to count
// its rows).
struct RefusedCase {
    const char* name;
    std::vector<std::pair<std::string, std::string>> parts;
};

class XlsxRefused : public ::testing::TestWithParam<RefusedCase> {};

TEST_P(XlsxRefused, AtLoading)
{
    CXlsxWorkbook workbook;
    // A refusal shows in three ways at once: false, a message in Error() and no first sheet.
    EXPECT_FALSE(workbook.LoadFromMemory(BuildZip(GetParam().parts)));
    EXPECT_FALSE(workbook.Error().empty());
    EXPECT_EQ(workbook.FirstSheet(), nullptr);
}

TEST(XlsxHostile, EntityExpansionIsRefusedBeforeAnyEntityIsDeclared)
{
    CXlsxWorkbook workbook;
    EXPECT_FALSE(workbook.LoadFromMemory(EntityExpansionWorkbook()));
    // The message shows that the document type itself was the reason, not a limit met while
    // expanding.
    EXPECT_NE(workbook.Error().find("document type"), std::string::npos) << workbook.Error();
    const auto [loaded, grownMiB] = LoadInChild(EntityExpansionWorkbook());
    EXPECT_FALSE(loaded);
    // The expanded text would take far more than this. A failed measurement gives -1, which passes
    // here, but it comes with loaded as true and so fails the check before.
    EXPECT_LT(grownMiB, 16);
}

// A sheet with a dimension is read as the import goes: damage past the first row, and
// rows with cells past the dimension, which the import would leave out, are raised then.
TEST(XlsxSheet, DamageFoundWhileReadingIsRaised)
{
    // Fixes the row count at 5, so loading has no need to read the rows to the end.
    const std::string dimension = R"(<dimension ref="A1:B5"/>)";
    const std::string headings = R"(<row r="1"><c r="A1" t="inlineStr"><is><t>a</t></is></c></row>)";
    // The damage sits in row 5 or after it: a v element closed by c, the text x as a number, and a
    // cell in row 9 of a sheet that claims five rows.
    const struct {
        const char* name;
        std::string rows;
    } cases[] = {
        {"not well-formed", headings + R"(<row r="4"><c r="A4"><v>1</v></c></row><row r="5"><c><v>2</c></row>)"},
        {"bad number", headings + R"(<row r="5"><c r="A5"><v>x</v></c></row>)"},
        {"rows past the dimension", headings + R"(<row r="5"/><row r="6"/><row r="9"><c r="A9"><v>9</v></c></row>)"},
    };
    for (const auto& c : cases) {
        CXlsxWorkbook workbook;
        ASSERT_TRUE(workbook.LoadFromMemory(BuildZip(XlsxParts(SheetXml(c.rows, dimension))))) << c.name;
        ASSERT_EQ(workbook.FirstSheet()->RowCount(), 5u) << c.name;
        std::ostringstream json;
        EXPECT_THROW(RowsToJson(json, workbook.FirstSheet(), 3, 5), std::runtime_error) << c.name;
    }
}

// The dimension wins over the rows present: C7 gives 7 rows and 3 columns although the last row
// element is 6, and row 7 comes out empty. Column C has no heading and so no key.
TEST(XlsxSheet, TheDimensionGivesTheRowCountAsTheOlderFormatsDoes)
{
    const std::string rows = R"(<row r="1"><c r="A1" t="inlineStr"><is><t>a</t></is></c></row>)"
                             R"(<row r="4"><c r="A4"><v>4</v></c></row><row r="6"/>)";
    CXlsxWorkbook workbook;
    ASSERT_TRUE(workbook.LoadFromMemory(BuildZip(XlsxParts(SheetXml(rows, R"(<dimension ref="A1:C7"/>)")))));
    EXPECT_EQ(workbook.FirstSheet()->RowCount(), 7u);
    EXPECT_EQ(workbook.FirstSheet()->ColumnCount(), 3u);
    EXPECT_EQ(nlohmann::json::parse(AllRowsJson(workbook.FirstSheet())),
              nlohmann::json::parse(R"([{"rownum":"4","a":"4"},{"rownum":"5","a":""},{"rownum":"6","a":""},)"
                                    R"({"rownum":"7","a":""}])"));
    // Without a dimension the rows are counted, and the last one counts even though it is empty.
    CXlsxWorkbook counted;
    ASSERT_TRUE(counted.LoadFromMemory(BuildZip(XlsxParts(SheetXml(rows)))));
    EXPECT_EQ(counted.FirstSheet()->RowCount(), 6u);
}

// An empty sheet list is no load error, unlike a listed sheet whose part is missing, so
// FirstSheet() can be null even after a successful load.
TEST(XlsxSheet, AWorkbookWithoutWorksheetsLoadsWithoutAFirstSheet)
{
    CXlsxWorkbook workbook;
    EXPECT_TRUE(workbook.LoadFromMemory(WorkbookWithoutWorksheets())) << workbook.Error();
    EXPECT_EQ(workbook.FirstSheet(), nullptr);
}

// Takes the parts by value and so changes only its own copy. The relationship that points to the
// dropped part stays.
std::vector<std::pair<std::string, std::string>> WithoutPart(std::vector<std::pair<std::string, std::string>> parts,
                                                              const std::string& name)
{
    std::erase_if(parts, [&name](const auto& part) { return part.first == name; });
    return parts;
}

const std::string kOneRow = R"(<row r="1"><c r="A1"><v>1</v></c></row>)";

// None of the sheets here has a dimension, so loading reads the rows and meets the damage. Some
// cases stand one step past a limit: row 1048577 after the last row 1,048,576, column XFE after
// XFD, and string 1 in a table that holds just string 0. The number 1,5 fails for its comma, and
// the byte FF occurs nowhere in UTF-8.
INSTANTIATE_TEST_SUITE_P(
    Damaged, XlsxRefused,
    ::testing::Values(
        RefusedCase{"DocumentTypeInSheet",
                    XlsxParts(R"(<?xml version="1.0"?><!DOCTYPE worksheet SYSTEM "file:///etc/passwd"><worksheet><sheetData/></worksheet>)")},
        RefusedCase{"NoWorkbookPart", WithoutPart(XlsxParts(SheetXml(kOneRow)), "xl/workbook.xml")},
        RefusedCase{"NoSheetPart", WithoutPart(XlsxParts(SheetXml(kOneRow)), "xl/worksheets/sheet1.xml")},
        RefusedCase{"SharedStringBeyondTheTable", XlsxParts(SheetXml(R"(<row><c t="s"><v>1</v></c></row>)"),
                                                            "<sst><si><t>x</t></si></sst>")},
        RefusedCase{"SharedStringWithoutTable", XlsxParts(SheetXml(R"(<row><c t="s"><v>0</v></c></row>)"))},
        RefusedCase{"RowsOutOfOrder", XlsxParts(SheetXml(R"(<row r="5"/><row r="4"/>)"))},
        RefusedCase{"RowBeyondTheLast", XlsxParts(SheetXml(R"(<row r="1048577"/>)"))},
        RefusedCase{"ColumnBeyondTheLast", XlsxParts(SheetXml(R"(<row><c r="XFE1"><v>1</v></c></row>)"))},
        RefusedCase{"NumberThatIsNone", XlsxParts(SheetXml(R"(<row><c><v>1,5</v></c></row>)"))},
        RefusedCase{"UnknownCellType", XlsxParts(SheetXml(R"(<row><c t="q"><v>1</v></c></row>)"))},
        RefusedCase{"TextLongerThanACell",
                    XlsxParts(SheetXml("<row><c t=\"inlineStr\"><is><t>" + std::string(200000, 'x') + "</t></is></c></row>"))},
        RefusedCase{"NotWellFormed", XlsxParts(SheetXml("<row><c><v>1</c></row>"))},
        RefusedCase{"NotUtf8", XlsxParts(SheetXml("<row><c t=\"inlineStr\"><is><t>\xff</t></is></c></row>"))}),
    [](const auto& info) { return std::string(info.param.name); });

// The size the zip's headers state for the entry, set to 1,000 bytes.
std::string StatingSmallSize(std::string zip, const std::string& entry)
{
    // The size is stated twice, in the central directory entry (PK 1 2) and in the local header
    // (PK 3 4); changing both keeps them in agreement.
    for (const char* signature : {"PK\x01\x02", "PK\x03\x04"}) {
        const bool central = signature[2] == '\x01';
        for (std::size_t at = zip.find(signature); at != std::string::npos; at = zip.find(signature, at + 4)) {
            // The fixed part before the name is 46 bytes in a central entry and 30 in a local
            // header. Comparing the name passes over other entries, and also chance matches of the
            // signature in packed data.
            const std::size_t nameAt = at + (central ? 46 : 30);
            if (zip.compare(nameAt, entry.size(), entry) != 0)
                continue;
            // The uncompressed size, not the packed one four bytes before it.
            const std::size_t sizeAt = at + (central ? 24 : 22);
            // Little-endian: 0xE8 + 3 * 256 = 232 + 768 = 1,000.
            const char stated[4] = {'\xE8', '\x03', 0, 0};
            zip.replace(sizeAt, 4, stated, 4);
        }
    }
    return zip;
}

TEST(XlsxHostile, ZipBombsAreRefusedWithinBoundedMemory)
{
    const std::string bomb = ZipBombWorkbook();
    ASSERT_LT(bomb.size(), std::size_t{1} << 20);
    const std::string lying = StatingSmallSize(bomb, "xl/worksheets/sheet1.xml");
    // If no header had matched, the loop would test the same bytes twice.
    ASSERT_NE(lying, bomb);
    for (const std::string* zip : {&bomb, &lying}) {
        CXlsxWorkbook workbook;
        EXPECT_FALSE(workbook.LoadFromMemory(*zip));
        // The same reason is expected for both: with 1,000 bytes stated, the real size shows only
        // once the data is inflated.
        EXPECT_NE(workbook.Error().find("inflates"), std::string::npos) << workbook.Error();
        const auto [loaded, grownMiB] = LoadInChild(*zip);
        EXPECT_FALSE(loaded);
        EXPECT_GE(grownMiB, 0);
        EXPECT_LT(grownMiB, 16) << "the sheet inflates to 64 MiB";
    }
}

TEST(XlsxHostile, LimitsOnSizeAndSharedStrings)
{
    const std::string file = kFixtures + "xlsx/xlsxwriter_kinds.xlsx";
    CXlsxWorkbook::Limits fewStrings;
    fewStrings.sharedStrings = 5;
    CXlsxWorkbook::Limits small;
    small.zip.totalBytes = 4096;
    for (const auto& limits : {fewStrings, small}) {
        CXlsxWorkbook workbook;
        EXPECT_FALSE(workbook.Load(file, limits));
        EXPECT_FALSE(workbook.Error().empty());
    }
    // The same file loads with the default limits, so only the tightened ones refused it above.
    CXlsxWorkbook workbook;
    EXPECT_TRUE(workbook.Load(file)) << workbook.Error();
}

TEST(XlsxHostile, TruncatedAndNonZipFilesAreRefused)
{
    const std::string whole = ReadFile(kFixtures + "xlsx/xlsxwriter_kinds.xlsx");
    // The cuts remove the last byte, then 22 bytes, the size of a zip's end record without a
    // comment, then half the file; the last two keep just the 30 bytes of a local header's fixed
    // part, and nothing.
    for (const std::size_t kept : {whole.size() - 1, whole.size() - 22, whole.size() / 2, std::size_t{30}, std::size_t{0}}) {
        CXlsxWorkbook workbook;
        EXPECT_FALSE(workbook.LoadFromMemory(whole.substr(0, kept))) << kept;
    }
    CXlsxWorkbook workbook;
    EXPECT_FALSE(workbook.Load(kFixtures + "xlsx/missing.xlsx"));
    EXPECT_FALSE(workbook.LoadFromMemory(std::string(4096, 'P')));
}

} // namespace
