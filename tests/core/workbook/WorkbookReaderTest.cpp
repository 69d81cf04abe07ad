/*
 * Checks the workbook reader from the outside: each test builds the bytes of a workbook, loads
 * them into a CWorkbook and compares what its sheets and cells give back. Record helpers make the
 * cells, CSstWriter makes the shared string table, and the stream is then wrapped in a compound
 * file. The tests go from the container through cells, used size and sheet names to strings split
 * over records. Tests that need a single sheet share OneSheet and LoadFirstSheet, while
 * parameterised suites run one check over a table of named cases.
 */
#include "BiffRecords.h"
#include "SstWriter.h"
#include "TestWorkbook.h"

#include "platform/CodePage.h"
#include "services/workbook/Workbook.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace std::string_literals;

// Takes the name of sheet 0 in whichever width it is stored and looks the sheet up by it, so
// lookup by name is exercised too. Null means that loading failed or no sheet was found; callers
// then print workbook.Error(). They also keep the workbook alive for as long as they use the
// sheet.
const CSheet* LoadFirstSheet(CWorkbook& workbook, const std::string& bytes)
{
    if (!workbook.LoadFromMemory(bytes))
        return nullptr;
    if (const auto name8 = workbook.GetSheetName8(0))
        return workbook.GetSheet(*name8);
    if (const auto name16 = workbook.GetSheetName16(0))
        return workbook.GetSheet(*name16);
    return nullptr;
}

// The name is stored in 8 bits, so LoadFirstSheet finds this sheet through GetSheetName8.
std::string OneSheet(const std::string& globals, const std::string& records)
{
    return BuildWorkbookStream(globals, {{u"Sheet1", false, records}});
}

std::string Utf8(const CCell& cell) { return std::string(cell.Text()); }

// ---- the container ----

struct ContainerCase {
    const char* name;
    int version;
    std::size_t minStreamSize; // below 4096 the stream lies in the mini stream
    std::uint32_t extraFatSectors;
};

class WorkbookContainer : public ::testing::TestWithParam<ContainerCase> {};

// The same small sheet must read alike in every layout. It has a shared string, a double and an RK
// integer, so a sector read out of place is likely to show in at least one of them.
TEST_P(WorkbookContainer, ReadsTheWorkbookStreamWhereverItLies)
{
    const ContainerCase& c = GetParam();
    CSstWriter sst;
    sst.Add(u"名称", true);
    const std::string stream = OneSheet(sst.Records(), Biff::Dimensions(2, 2) + Biff::LabelSst(0, 0, 0)
                                                           + Biff::Number(1, 0, 12.5) + Biff::Rk(1, 1, Biff::RkInteger(-7)));
    CompoundOptions options;
    options.version = c.version;
    options.extraFatSectors = c.extraFatSectors;
    CWorkbook workbook;
    const CSheet* sheet = LoadFirstSheet(workbook, BuildWorkbookFile(stream, c.minStreamSize, options).bytes);
    ASSERT_NE(sheet, nullptr) << workbook.Error();
    EXPECT_EQ(sheet->RowCount(), 2u);
    EXPECT_EQ(sheet->ColumnCount(), 2u);
    EXPECT_EQ(Utf8(*sheet->GetCell(0, 0)), "名称");
    EXPECT_EQ(sheet->GetCell(1, 0)->Number(), 12.5);
    EXPECT_EQ(sheet->GetCell(1, 1)->Integer(), -7);
}

// A minimum size of 0 leaves the short stream below the 4096-byte limit and so in the mini stream;
// 9000 pads it into ordinary sectors. The header of a compound file has room for 109 FAT sector
// numbers, so 300 extra ones force the list to go on in sectors of its own.
INSTANTIATE_TEST_SUITE_P(Layouts, WorkbookContainer,
    ::testing::Values(ContainerCase{"Version3MiniStream", 3, 0, 0},
                      ContainerCase{"Version3Sectors", 3, 9000, 0},
                      ContainerCase{"Version4MiniStream", 4, 0, 0},
                      ContainerCase{"Version4Sectors", 4, 9000, 0},
                      ContainerCase{"TableIndexInSectorsOfItsOwn", 3, 9000, 300}),
    [](const auto& info) { return std::string(info.param.name); });

// The stream is named in lower case here, so names must match without regard to case, yet as a
// whole: WORKBOOK2 comes first and must not be taken.
TEST(WorkbookContainer, FindsTheWorkbookAmongOtherStreams)
{
    const std::string stream = OneSheet("", Biff::Rk(0, 0, Biff::RkInteger(5)));
    // This has the record number of a BOF but no workbook behind it, so opening the wrong stream
    // cannot yield the cell expected below.
    const std::string other = Biff::Record(0x0809, "not this one");
    const CompoundFile file = BuildCompoundFile({{u"\x05SummaryInformation", std::string(5000, 'x')},
                                                 {u"WORKBOOK2", other},
                                                 {u"workbook", stream}});
    CWorkbook workbook;
    const CSheet* sheet = LoadFirstSheet(workbook, file.bytes);
    ASSERT_NE(sheet, nullptr) << workbook.Error();
    EXPECT_EQ(sheet->GetCell(0, 0)->Integer(), 5);
}

TEST(WorkbookContainer, IgnoresTheHighHalfOfVersion3StreamSizes)
{
    const std::string stream = OneSheet("", Biff::Rk(0, 0, Biff::RkInteger(5)));
    CompoundFile file = BuildWorkbookFile(stream, 9000);
    // A directory entry keeps the stream size in 8 bytes from offset 120, so byte 124 begins the
    // high half. Read as 64 bits, 9000 (0x2328) would become 0x7F00002328; version 3 readers have
    // to use the low half alone. Entry 0 is the root, entry 1 the workbook stream.
    file.bytes[file.DirEntryOffset(1) + 124] = '\x7F';
    CWorkbook workbook;
    ASSERT_NE(LoadFirstSheet(workbook, file.bytes), nullptr) << workbook.Error();
}

TEST(WorkbookContainer, LoadsFromAFile)
{
    const std::string path = ::testing::TempDir() + "workbook_reader_test.xls";
    {
        const std::string bytes = BuildWorkbookFile(OneSheet("", Biff::Number(0, 0, 1.25)), 9000).bytes;
        FILE* out = std::fopen(path.c_str(), "wb");
        ASSERT_NE(out, nullptr);
        std::fwrite(bytes.data(), 1, bytes.size(), out);
        // Closing writes out what is still buffered, so it has to come before the load below.
        std::fclose(out);
    }
    CWorkbook workbook;
    ASSERT_TRUE(workbook.Load(path)) << workbook.Error();
    const CSheet* sheet = workbook.GetSheet("Sheet1");
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->GetCell(0, 0)->Number(), 1.25);
    // A path that does not exist must make Load return false, even on a workbook that has already
    // loaded a file. The sheet pointer is not used after this call.
    EXPECT_FALSE(workbook.Load(path + ".missing"));
    std::remove(path.c_str());
}

// ---- cells ----

struct CellCase {
    const char* name;
    std::string records;
    CellKind kind;
    std::int32_t integer;
    double number;
    std::string utf8;
    // Compared only when kind is Formula; it is the kind of the formula's result.
    CellKind resultKind = CellKind::None;
};

class WorkbookCells : public ::testing::TestWithParam<CellCase> {};

// Every case is checked at row 1, column 2. Accessors that do not suit the kind are checked as
// well: they must give 0, 0.0 or an empty text, which is why each case lists all three values. The
// table holds "plain" as string 0 and "宽" as string 1 for the cases that refer to them.
TEST_P(WorkbookCells, GiveKindAndValueOfTheirRecord)
{
    const CellCase& c = GetParam();
    CSstWriter sst;
    sst.Add(u"plain", false);
    sst.Add(u"宽", true);
    CWorkbook workbook;
    const CSheet* sheet = LoadFirstSheet(workbook, BuildWorkbookFile(OneSheet(sst.Records(), c.records)).bytes);
    ASSERT_NE(sheet, nullptr) << workbook.Error();
    const std::optional<CCell> cell = sheet->GetCell(1, 2);
    ASSERT_TRUE(cell);
    EXPECT_EQ(cell->Kind(), c.kind);
    // A formula cell carries its value one step away, in its result, so the comparisons below look
    // at that instead of the cell.
    const CCell value = c.kind == CellKind::Formula ? cell->FormulaResult() : *cell;
    if (c.kind == CellKind::Formula)
        EXPECT_EQ(value.Kind(), c.resultKind);
    EXPECT_EQ(value.Integer(), c.integer);
    // Compared with a small tolerance, since a division by 100, as in 1234 / 100 = 12.34, need not
    // be exact.
    EXPECT_DOUBLE_EQ(value.Number(), c.number);
    EXPECT_EQ(Utf8(value), c.utf8);
}

// Stands between a formula and its STRING record in the FormulaText case; the text must still
// reach the formula.
const std::string kShrFmla = Biff::Record(0x04BC, std::string(10, '\0'));

INSTANTIATE_TEST_SUITE_P(Records, WorkbookCells,
    ::testing::Values(
        CellCase{"Number", Biff::Number(1, 2, -3.75), CellKind::Number, 0, -3.75, ""},
        CellCase{"NumberThatIsWhole", Biff::Number(1, 2, 7.0), CellKind::Number, 0, 7.0, ""},
        CellCase{"RkInteger", Biff::Rk(1, 2, Biff::RkInteger(-536870912)), CellKind::Integer, -536870912, 0, ""},
        CellCase{"RkIntegerDividedBy100", Biff::Rk(1, 2, Biff::RkInteger(250, true)), CellKind::Number, 0, 2.5, ""},
        CellCase{"RkDouble", Biff::Rk(1, 2, Biff::RkDouble(0.5)), CellKind::Number, 0, 0.5, ""},
        CellCase{"RkDoubleDividedBy100", Biff::Rk(1, 2, Biff::RkDouble(1234.0, true)), CellKind::Number, 0, 12.34, ""},
        CellCase{"MulRk", Biff::MulRk(1, 1, {Biff::RkInteger(1), Biff::RkInteger(42), Biff::RkDouble(3.0)}),
                 CellKind::Integer, 42, 0, ""},
        CellCase{"BooleanTrue", Biff::BoolErr(1, 2, 1, false), CellKind::Integer, 1, 0, ""},
        CellCase{"ErrorCode", Biff::BoolErr(1, 2, 0x07, true), CellKind::Integer, 7, 0, ""},
        CellCase{"SharedString8Bit", Biff::LabelSst(1, 2, 0), CellKind::Text8, 0, 0, "plain"},
        CellCase{"SharedString16Bit", Biff::LabelSst(1, 2, 1), CellKind::Text16, 0, 0, "宽"},
        CellCase{"InlineLabel8Bit", Biff::Label(1, 2, u"café", false), CellKind::Text8, 0, 0, "café"},
        CellCase{"InlineLabel16Bit", Biff::Label(1, 2, u"标签", true), CellKind::Text16, 0, 0, "标签"},
        CellCase{"FormulaNumber", Biff::FormulaNumber(1, 2, 2.5), CellKind::Formula, 0, 2.5, "", CellKind::Number},
        CellCase{"FormulaText", Biff::FormulaSpecial(1, 2, 0) + kShrFmla + Biff::String(u"结果", true),
                 CellKind::Formula, 0, 0, "结果", CellKind::Text16},
        CellCase{"FormulaBoolean", Biff::FormulaSpecial(1, 2, 1, 1), CellKind::Formula, 1, 0, "", CellKind::Integer},
        CellCase{"FormulaError", Biff::FormulaSpecial(1, 2, 2, 0x2A), CellKind::Formula, 42, 0, "", CellKind::Integer},
        CellCase{"FormulaEmptyText", Biff::FormulaSpecial(1, 2, 3), CellKind::Formula, 0, 0, "", CellKind::Text8},
        // A STRING record belongs to the formula just before it, not to a later cell.
        CellCase{"StringAfterAnotherCell", Biff::FormulaSpecial(1, 2, 0) + Biff::Rk(1, 3, 2) + Biff::String(u"x", false),
                 CellKind::Formula, 0, 0, "", CellKind::None},
        CellCase{"Blank", Biff::Blank(1, 2), CellKind::None, 0, 0, ""},
        CellCase{"MulBlank", Biff::MulBlank(1, 0, 5), CellKind::None, 0, 0, ""},
        CellCase{"NoRecord", Biff::Rk(1, 3, 2), CellKind::None, 0, 0, ""},
        CellCase{"LastRecordAtAPlaceCounts", Biff::Rk(1, 2, Biff::RkInteger(1)) + Biff::Rk(1, 2, Biff::RkInteger(2)),
                 CellKind::Integer, 2, 0, ""}),
    [](const auto& info) { return std::string(info.param.name); });

// Row 4 is filled from column 9 down to 0, while row 2 has just columns 200 and 3, and the rows
// themselves come in falling order. Places without a record must come back as None: a gap in a row
// (2, 4), a row with no cells (3, 0), and a row far past the last used one (60000, 0).
TEST(WorkbookCells, CellsInAnyOrderAreFoundInDenseAndSparseRows)
{
    std::string records;
    for (int column = 9; column >= 0; --column)
        records += Biff::Rk(4, static_cast<std::uint16_t>(column), Biff::RkInteger(column));
    records += Biff::Rk(2, 200, Biff::RkInteger(200)) + Biff::Rk(2, 3, Biff::RkInteger(3)) + Biff::Rk(0, 0, Biff::RkInteger(-1));
    CWorkbook workbook;
    const CSheet* sheet = LoadFirstSheet(workbook, BuildWorkbookFile(OneSheet("", records)).bytes);
    ASSERT_NE(sheet, nullptr) << workbook.Error();
    for (int column = 0; column < 10; ++column)
        EXPECT_EQ(sheet->GetCell(4, column)->Integer(), column);
    EXPECT_EQ(sheet->GetCell(2, 200)->Integer(), 200);
    EXPECT_EQ(sheet->GetCell(2, 3)->Integer(), 3);
    EXPECT_EQ(sheet->GetCell(2, 4)->Kind(), CellKind::None);
    EXPECT_EQ(sheet->GetCell(0, 0)->Integer(), -1);
    EXPECT_EQ(sheet->GetCell(3, 0)->Kind(), CellKind::None);
    EXPECT_EQ(sheet->GetCell(60000, 0)->Kind(), CellKind::None);
}

TEST(WorkbookCells, ACellOutOfOrderAfterManyRowsPutsAllInPlace)
{
    std::string records;
    for (std::uint16_t row = 0; row < 10; row += 2)
        for (std::uint16_t column = 0; column < 3; ++column)
            records += Biff::Rk(row, column, Biff::RkInteger(row * 10 + column));
    // Three records after the ordered even rows: (5, 9) goes back to a row that had none, (2, 0)
    // replaces 20 with -20, and (12, 1) goes forward again. The last one makes the row count 12 +
    // 1 = 13.
    records += Biff::Rk(5, 9, Biff::RkInteger(59)) + Biff::Rk(2, 0, Biff::RkInteger(-20)) + Biff::Rk(12, 1, Biff::RkInteger(121));
    CWorkbook workbook;
    const CSheet* sheet = LoadFirstSheet(workbook, BuildWorkbookFile(OneSheet("", records)).bytes);
    ASSERT_NE(sheet, nullptr) << workbook.Error();
    // The formula row * 10 + column repeats the one used for writing, so a cell moved to another
    // place shows up; only (2, 0) differs.
    for (int row = 0; row < 10; row += 2)
        for (int column = 0; column < 3; ++column)
            EXPECT_EQ(sheet->GetCell(row, column)->Integer(), row == 2 && column == 0 ? -20 : row * 10 + column);
    EXPECT_EQ(sheet->GetCell(5, 9)->Integer(), 59);
    EXPECT_EQ(sheet->GetCell(12, 1)->Integer(), 121);
    EXPECT_EQ(sheet->GetCell(5, 0)->Kind(), CellKind::None);
    EXPECT_EQ(sheet->RowCount(), 13u);
}

// Shared texts are looked up only once the sheet's cells are all read, wherever they lie.
TEST(WorkbookCells, SharedTextsOutOfOrderAndOverwrittenKeepTheirTextAndWidth)
{
    CSstWriter sst;
    sst.Add(u"plain", false);
    sst.Add(u"宽", true);
    sst.Add(u"later", false);
    // Place (3, 1) is written twice, first with the 16-bit string 1 and then with the 8-bit string
    // 2. Both its text and its kind must come from the later record. The inline label at (0, 0)
    // and the integer at (3, 2) must come through the lookup of shared strings unchanged.
    const std::string records = Biff::LabelSst(3, 1, 1) + Biff::LabelSst(3, 0, 0) + Biff::Rk(3, 2, Biff::RkInteger(9))
        + Biff::LabelSst(1, 4, 1) + Biff::LabelSst(3, 1, 2) + Biff::Label(0, 0, u"标签", true)
        + Biff::LabelSst(7, 0, 0);
    CWorkbook workbook;
    const CSheet* sheet = LoadFirstSheet(workbook, BuildWorkbookFile(OneSheet(sst.Records(), records)).bytes);
    ASSERT_NE(sheet, nullptr) << workbook.Error();
    const struct {
        std::size_t row, column;
        CellKind kind;
        std::string text;
    } expected[] = {{3, 0, CellKind::Text8, "plain"}, {3, 1, CellKind::Text8, "later"}, {1, 4, CellKind::Text16, "宽"},
                    {0, 0, CellKind::Text16, "标签"}, {7, 0, CellKind::Text8, "plain"}};
    for (const auto& cell : expected) {
        SCOPED_TRACE(testing::Message() << "row " << cell.row << " column " << cell.column);
        EXPECT_EQ(sheet->GetCell(cell.row, cell.column)->Kind(), cell.kind);
        EXPECT_EQ(Utf8(*sheet->GetCell(cell.row, cell.column)), cell.text);
    }
    EXPECT_EQ(sheet->GetCell(3, 2)->Integer(), 9);
}

// Inside the limits of 65536 rows and 256 columns a place gives a cell; one step outside gives an
// empty optional. This differs from a place without a record, which gives a cell of kind None.
TEST(WorkbookCells, NoCellBeyondTheLastRowOrColumnAWorkbookCanHave)
{
    CWorkbook workbook;
    const CSheet* sheet = LoadFirstSheet(workbook, BuildWorkbookFile(OneSheet("", Biff::Rk(65535, 255, 2))).bytes);
    ASSERT_NE(sheet, nullptr) << workbook.Error();
    EXPECT_TRUE(sheet->GetCell(65535, 255));
    EXPECT_FALSE(sheet->GetCell(65536, 0));
    EXPECT_FALSE(sheet->GetCell(0, 256));
    EXPECT_EQ(sheet->RowCount(), 65536u);
    EXPECT_EQ(sheet->ColumnCount(), 256u);
}

struct SizeCase {
    const char* name;
    std::string records;
    std::size_t rows;
    std::size_t columns;
};

class WorkbookUsedSize : public ::testing::TestWithParam<SizeCase> {};

// The used size is the larger of what DIMENSIONS states and what the cells reach, taken for rows
// and columns separately.
TEST_P(WorkbookUsedSize, ComesFromTheDimensionsWidenedToTheCells)
{
    CWorkbook workbook;
    const CSheet* sheet = LoadFirstSheet(workbook, BuildWorkbookFile(OneSheet("", GetParam().records)).bytes);
    ASSERT_NE(sheet, nullptr) << workbook.Error();
    EXPECT_EQ(sheet->RowCount(), GetParam().rows);
    EXPECT_EQ(sheet->ColumnCount(), GetParam().columns);
}

// Cell indexes count from 0, so a cell in row 6 makes 7 rows, while its column 1 leaves the stated
// 2 columns alone. Blank cells widen the size too: MulBlank in row 9 up to column 7 gives 10 rows
// and 8 columns.
INSTANTIATE_TEST_SUITE_P(Sheets, WorkbookUsedSize,
    ::testing::Values(SizeCase{"Empty", "", 0, 0},
                      SizeCase{"DimensionsOnly", Biff::Dimensions(12, 5), 12, 5},
                      SizeCase{"DimensionsBeyondTheCells", Biff::Dimensions(12, 5) + Biff::Rk(1, 1, 2), 12, 5},
                      SizeCase{"CellsBeyondTheDimensions", Biff::Dimensions(2, 2) + Biff::Rk(6, 1, 2), 7, 2},
                      SizeCase{"NoDimensions", Biff::Rk(3, 4, 2), 4, 5},
                      SizeCase{"BlanksCount", Biff::Dimensions(1, 1) + Biff::MulBlank(9, 2, 7), 10, 8}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- sheets ----

TEST(WorkbookSheets, AreFoundByTheirNameInTheFormItIsStoredIn)
{
    // The third entry has sheet type 2, a chart. It is left out of the count and takes no index,
    // so "Menü" moves up from position 3 to index 2, and index 3 has no name.
    const std::string stream = BuildWorkbookStream("", {{u"Sheet1", false, Biff::Rk(0, 0, Biff::RkInteger(1))},
                                                        {u"数据", true, Biff::Rk(0, 0, Biff::RkInteger(2))},
                                                        {u"Chart1", false, "", 0x02},
                                                        {u"Menü", false, Biff::Rk(0, 0, Biff::RkInteger(3))}});
    CWorkbook workbook;
    ASSERT_TRUE(workbook.LoadFromMemory(BuildWorkbookFile(stream).bytes)) << workbook.Error();
    ASSERT_EQ(workbook.SheetCount(), 3u);
    EXPECT_EQ(workbook.GetSheetName8(0), "Sheet1");
    EXPECT_FALSE(workbook.GetSheetName16(0));
    EXPECT_EQ(workbook.GetSheetName16(1), u"数据");
    EXPECT_FALSE(workbook.GetSheetName8(1));
    // An 8-bit name comes back as its stored Latin-1 byte, not as UTF-8, and GetSheet takes it in
    // the same form.
    EXPECT_EQ(workbook.GetSheetName8(2), "Men\xFC");
    EXPECT_FALSE(workbook.GetSheetName8(3));
    EXPECT_EQ(workbook.GetSheet(u"数据")->GetCell(0, 0)->Integer(), 2);
    EXPECT_EQ(workbook.GetSheet("Sheet1")->GetCell(0, 0)->Integer(), 1);
    EXPECT_EQ(workbook.GetSheet("Men\xFC")->GetCell(0, 0)->Integer(), 3);
    // The width is part of the lookup: a name stored in 8 bits is not found through its 16-bit
    // form.
    EXPECT_EQ(workbook.GetSheet(u"Sheet1"), nullptr);
    EXPECT_EQ(workbook.GetSheet("Chart1"), nullptr);
    EXPECT_EQ(workbook.GetSheet("Sheet2"), nullptr);
}

TEST(WorkbookSheets, PassOverTheCellsOfEmbeddedCharts)
{
    // The chart is a BOF to EOF block inside the sheet. Its EOF must not end the sheet, or the
    // cell at (0, 1) after it would be lost. Its own cells must not count either: 99.0 would
    // replace the 1.0 at (0, 0), and the one in row 5 would raise the row count from 1 to 6.
    const std::string chart = Biff::Bof(0x0020) + Biff::Number(0, 0, 99.0) + Biff::Rk(5, 5, 2) + Biff::Eof();
    CWorkbook workbook;
    const CSheet* sheet = LoadFirstSheet(
        workbook, BuildWorkbookFile(OneSheet("", Biff::Number(0, 0, 1.0) + chart + Biff::Number(0, 1, 2.0))).bytes);
    ASSERT_NE(sheet, nullptr) << workbook.Error();
    EXPECT_EQ(sheet->GetCell(0, 0)->Number(), 1.0);
    EXPECT_EQ(sheet->GetCell(0, 1)->Number(), 2.0);
    EXPECT_EQ(sheet->GetCell(5, 5)->Kind(), CellKind::None);
    EXPECT_EQ(sheet->RowCount(), 1u);
}

// ---- shared strings over CONTINUE records ----

struct SplitCase {
    const char* name;
    std::size_t maxPayload;
    std::u16string text;
    bool wide;
    CSstWriter::Options options;
};

class SharedStringSplit : public ::testing::TestWithParam<SplitCase> {};

// The string under test stands between two plain ones. If the reader stopped at the wrong byte
// after it, by miscounting characters, runs or phonetic data, the third string would come out
// wrong.
TEST_P(SharedStringSplit, ReadsWholeStringsAcrossRecords)
{
    const SplitCase& c = GetParam();
    CSstWriter sst(c.maxPayload);
    sst.Add(u"first", false);
    sst.Add(c.text, c.wide, c.options);
    sst.Add(u"末尾", true);
    CWorkbook workbook;
    const CSheet* sheet = LoadFirstSheet(
        workbook, BuildWorkbookFile(OneSheet(sst.Records(), Biff::LabelSst(0, 0, 0) + Biff::LabelSst(0, 1, 1)
                                                                + Biff::LabelSst(0, 2, 2)))
                      .bytes);
    ASSERT_NE(sheet, nullptr) << workbook.Error();
    EXPECT_EQ(Utf8(*sheet->GetCell(0, 0)), "first");
    EXPECT_EQ(sheet->GetCell(0, 1)->Text(), CodePage::Utf16ToUtf8(c.text));
    // The kind follows the width at the start of the string, even where later records go on in the
    // other width.
    EXPECT_EQ(sheet->GetCell(0, 1)->Kind(), c.wide ? CellKind::Text16 : CellKind::Text8);
    EXPECT_EQ(Utf8(*sheet->GetCell(0, 2)), "末尾");
}

std::u16string Repeat(std::u16string_view piece, std::size_t times)
{
    std::u16string out;
    for (std::size_t i = 0; i < times; ++i)
        out += piece;
    return out;
}

// The counts take 8 bytes and "first" another 8, so the string under test starts at byte 16. With
// 23 bytes a record, "xyz" ends at 22 and the next header moves to a new record. With 41, the
// header leaves room for 11 units: two pieces of 5 and the first half of a pair, whose other half
// opens the next record. With 24, the 20 bytes of runs are cut after 19, with no width byte before
// the last. The longest string has 65535 units, the most a 16-bit length can give.
INSTANTIATE_TEST_SUITE_P(Splits, SharedStringSplit,
    ::testing::Values(
        SplitCase{"EightBit", 40, Repeat(u"abcdefghij", 12), false, {}},
        SplitCase{"SixteenBit", 41, Repeat(u"汉字ab", 30), true, {}},
        SplitCase{"EightBitGoesOnInSixteen", 30, u"abcdefghijklmnopqrstuvwxyz中文", false, {true, 0, 0}},
        SplitCase{"SixteenBitGoesOnInEight", 30, Repeat(u"中", 5) + u"abcdefghijklmnop", true, {false, 0, 0}},
        SplitCase{"RunsAndPhoneticDataAcross", 24, u"formatted text here", false, {std::nullopt, 5, 13}},
        SplitCase{"HeaderAtTheEndOfARecord", 23, u"xyz", false, {}},
        SplitCase{"SurrogatePairsAcross", 41, Repeat(u"😀a𠀀", 30), true, {}},
        SplitCase{"LongestString", 8224, Repeat(u"长", 65535), true, {}}),
    [](const auto& info) { return std::string(info.param.name); });

// String i goes to row i, so one string lost or read twice shifts all the rows after it. The table
// comes to more than 42,000 bytes and thus runs over several records of the default size.
TEST(SharedStrings, ManyNonAsciiStringsKeepTheirOrder)
{
    CSstWriter sst;
    std::string records;
    for (int i = 0; i < 3000; ++i) {
        const std::string number = std::to_string(i);
        sst.Add(u"第" + std::u16string(number.begin(), number.end()) + u"行", true);
        records += Biff::LabelSst(static_cast<std::uint16_t>(i), 0, static_cast<std::uint32_t>(i));
    }
    sst.Add(std::u16string_view(u"\x4E2D\x0000\x6587", 3), true); // a zero unit inside
    records += Biff::LabelSst(3000, 0, 3000);
    CWorkbook workbook;
    const CSheet* sheet = LoadFirstSheet(workbook, BuildWorkbookFile(OneSheet(sst.Records(), records)).bytes);
    ASSERT_NE(sheet, nullptr) << workbook.Error();
    for (int i = 0; i < 3000; ++i)
        ASSERT_EQ(Utf8(*sheet->GetCell(i, 0)), "第" + std::to_string(i) + "行");
    // The expected text is joined from parts because a plain literal would end at the zero; the
    // zero unit must survive as one byte in the middle.
    EXPECT_EQ(sheet->GetCell(3000, 0)->Text(), "中"s + '\0' + "文");
}

// Bytes above 0x7F must be taken as Latin-1 whatever the system's code page. The text comes back
// as UTF-8, yet the kind stays Text8, since it tells how the string was stored.
TEST(SharedStrings, EightBitTextsAreLatin1)
{
    CSstWriter sst;
    sst.Add(u"caf\u00E9", false);
    sst.Add(u"\u00BF\u00A7\u00BD\u00FF", false); // ¿ and ½ are beyond GBK
    CWorkbook workbook;
    const CSheet* sheet = LoadFirstSheet(
        workbook, BuildWorkbookFile(OneSheet(sst.Records(), Biff::LabelSst(0, 0, 0) + Biff::LabelSst(0, 1, 1))).bytes);
    ASSERT_NE(sheet, nullptr) << workbook.Error();
    EXPECT_EQ(Utf8(*sheet->GetCell(0, 0)), "café");
    EXPECT_EQ(sheet->GetCell(0, 0)->Kind(), CellKind::Text8);
    EXPECT_EQ(Utf8(*sheet->GetCell(0, 1)), "¿§½ÿ");
}

} // namespace
