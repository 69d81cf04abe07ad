/*
 * Feeds damaged .xls files to the workbook reader and checks that each is refused, or read, at the
 * expected stage. The cases start from a sound workbook built by Stream and Base: Container cases
 * overwrite bytes of the compound file around the stream, while Records cases build a stream whose
 * records are wrong. Each case names an Outcome, and one parameterized test takes it through
 * loading, fetching the sheet and writing JSON. Two plain tests add files cut short at many
 * lengths and cells beyond the last column.
 */
#include "BiffRecords.h"
#include "SstWriter.h"
#include "TestWorkbook.h"

#include "services/workbook/RowsToJson.h"
#include "services/workbook/Workbook.h"

#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <string>

namespace {

// The stage at which a case stops. With SheetFails the workbook itself loads and only GetSheet
// gives null, so damage inside a sheet's records belongs there and not under LoadFails.
enum class Outcome { LoadFails, SheetFails, Loads };

// Writes the lowest byte first, the order .xls files use: 0x00100000 becomes 00 00 10 00. The
// caller must keep at + 3 inside bytes, since the index is not checked.
void Put32(std::string& bytes, std::size_t at, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        bytes[at + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
}

// Reads back what Put32 writes, from the highest byte down. The cast keeps a byte of 0x80 or more
// from being widened as a negative number, which would set all the bits above it.
std::uint32_t Get32(const std::string& bytes, std::size_t at)
{
    std::uint32_t value = 0;
    for (int i = 3; i >= 0; --i)
        value = value << 8 | static_cast<unsigned char>(bytes[at + i]);
    return value;
}

// The headings in row 0 refer to shared strings 0 and 1, so these records need Strings() or
// another table of at least two entries in the globals. Rows 1 and 2 are left empty and the data
// starts at row 3.
std::string Sheet1Records()
{
    return Biff::Dimensions(4, 3) + Biff::LabelSst(0, 0, 0) + Biff::LabelSst(0, 1, 1) + Biff::Number(3, 0, 1.5)
        + Biff::Rk(3, 1, Biff::RkInteger(9));
}

// String 0 is 8-bit and string 1 is 16-bit, so both widths are read. A count replaces the one the
// table would state for itself; a table claiming 0xFFFFFFFF strings must still load from the two
// it has.
std::string Strings(std::optional<std::uint32_t> count = std::nullopt)
{
    CSstWriter sst(20);
    sst.Add(u"heading", false);
    sst.Add(u"标题标题标题", true);
    return sst.Records(count);
}

std::string Stream(const std::string& globals, const std::string& records)
{
    return BuildWorkbookStream(globals, {{u"Sheet1", false, records}, {u"Other", false, Biff::Rk(0, 0, 2)}});
}

// The sound workbook that the cases damage: its stream lies in sectors of its own.
CompoundFile Base(const CompoundOptions& options = {})
{
    // The compound file format keeps streams below 4096 bytes in the mini stream. The 9000 puts
    // this one above that limit, so its sectors are chained in the main table, which the cases
    // below change.
    return BuildWorkbookFile(Stream(Strings(), Sheet1Records()), 9000, options);
}

std::string BaseBytes() { return Base().bytes; }

// A workbook whose globals or first sheet are written as given.
std::string WithStream(const std::string& stream) { return BuildWorkbookFile(stream, 9000).bytes; }

struct MalformedCase {
    const char* name;
    // A function, not the bytes themselves, so that a file is built when its test runs and not
    // while the cases are being registered.
    std::function<std::string()> bytes;
    Outcome outcome;
};

class MalformedWorkbook : public ::testing::TestWithParam<MalformedCase> {};

TEST_P(MalformedWorkbook, FailsCleanly)
{
    const MalformedCase& c = GetParam();
    CWorkbook workbook;
    const bool loaded = workbook.LoadFromMemory(c.bytes());
    ASSERT_EQ(loaded, c.outcome != Outcome::LoadFails) << workbook.Error();
    if (!loaded) {
        // A failed load must give a reason and leave no sheets behind.
        EXPECT_FALSE(workbook.Error().empty());
        EXPECT_EQ(workbook.SheetCount(), 0u);
        return;
    }
    const CSheet* sheet = workbook.GetSheet("Sheet1");
    ASSERT_EQ(sheet != nullptr, c.outcome == Outcome::Loads) << workbook.Error();
    std::ostringstream json;
    // This also runs without a sheet, where RowsToJson must return false. The cap of 100 keeps a
    // sheet with huge stated dimensions from producing rows without end; a sheet of fewer than
    // three rows makes the range empty, which still counts as success.
    EXPECT_EQ(RowsToJson(json, sheet, 3, std::min<std::size_t>(sheet ? sheet->RowCount() : 0, 100)), sheet != nullptr);
}

// Makes a case from a sound file and one change to it. The lambda runs long after this call has
// returned, so damage and options are captured by value. Each such case expects the load to fail.
MalformedCase Container(const char* name, std::function<void(CompoundFile&)> damage,
                        const CompoundOptions& options = {})
{
    return {name, [damage, options] {
                CompoundFile file = Base(options);
                damage(file);
                return file.bytes;
            },
            Outcome::LoadFails};
}

std::uint32_t WorkbookStart(const CompoundFile& file) { return file.streamStarts[0]; }

// The header has room for the places of 109 table sectors. With 300 more of them the rest must be
// listed in index sectors of their own, which gives LoopInTheTableIndex a chain to damage.
CompoundOptions LongFatIndex()
{
    CompoundOptions options;
    options.extraFatSectors = 300;
    return options;
}

// Damage to the container, found before any record of the workbook is trusted to be in place, so
// each case ends in LoadFails. The offsets given as plain numbers are places in the file header or
// in a 128-byte directory entry.
INSTANTIATE_TEST_SUITE_P(Container, MalformedWorkbook,
    ::testing::Values(
        MalformedCase{"Empty", [] { return std::string(); }, Outcome::LoadFails},
        MalformedCase{"NotACompoundFile", [] { return std::string(3000, 'x'); }, Outcome::LoadFails},
        MalformedCase{"ZipArchiveOfTheNewerFormat",
                      [] { return "PK\x03\x04\x14\x00\x06\x00" + std::string(3000, '\0'); }, Outcome::LoadFails},
        MalformedCase{"HeaderOnly", [] { return BaseBytes().substr(0, 512); }, Outcome::LoadFails},
        MalformedCase{"CutInHalf", [] { const std::string b = BaseBytes(); return b.substr(0, b.size() / 2); },
                      Outcome::LoadFails},
        MalformedCase{"CutInsideTheLastSector", [] { const std::string b = BaseBytes(); return b.substr(0, b.size() - 100); },
                      Outcome::LoadFails},
        Container("UnknownVersion", [](CompoundFile& f) { f.bytes[26] = 5; }),
        Container("WrongSectorSize", [](CompoundFile& f) { f.bytes[30] = 7; }),
        Container("TableSectorOutsideTheFile", [](CompoundFile& f) { Put32(f.bytes, 76, 0x00100000); }),
        Container("HugeTableSectorCount", [](CompoundFile& f) { Put32(f.bytes, 44, 0x7FFFFFFF); }),
        Container("NoTableSectors", [](CompoundFile& f) { Put32(f.bytes, 44, 0); }),
        Container("LoopInTheTableIndex", [](CompoundFile& f) {
            // The last four bytes of an index sector hold the number of the next one. Here the
            // first index sector names itself as its successor.
            const std::size_t next = f.SectorOffset(f.firstDifatSector) + f.sectorSize - 4;
            Put32(f.bytes, next, f.firstDifatSector);
        }, LongFatIndex()),
        Container("LoopInTheStreamChain", [](CompoundFile& f) {
            // Sector start + 3 leads back to start + 1. With the stream's sectors in a row the
            // chain runs start, +1, +2, +3, +1 and so on, and would never end by itself.
            Put32(f.bytes, f.FatEntryOffset(WorkbookStart(f) + 3), WorkbookStart(f) + 1);
        }),
        Container("StreamChainEndsEarly", [](CompoundFile& f) {
            // 0xFFFFFFFE marks the end of a chain, so the chain stops long before it covers the
            // size stated in the stream's directory entry.
            Put32(f.bytes, f.FatEntryOffset(WorkbookStart(f) + 3), 0xFFFFFFFE);
        }),
        Container("StreamChainIntoAFreeSector", [](CompoundFile& f) {
            // 0xFFFFFFFF marks a sector as free; it is not a sector number that a chain may
            // follow.
            Put32(f.bytes, f.FatEntryOffset(WorkbookStart(f) + 3), 0xFFFFFFFF);
        }),
        Container("StreamChainLeavesTheFile", [](CompoundFile& f) {
            Put32(f.bytes, f.FatEntryOffset(WorkbookStart(f) + 3), 5000);
        }),
        Container("StreamLargerThanTheFile", [](CompoundFile& f) { Put32(f.bytes, f.DirEntryOffset(1) + 120, 0x7FFFFFF0); }),
        Container("LoopInTheDirectoryChain", [](CompoundFile& f) {
            // The directory's only link now points to itself, so reading until the end mark would
            // never finish.
            Put32(f.bytes, f.FatEntryOffset(f.directorySector), f.directorySector);
        }),
        Container("DirectoryOutsideTheFile", [](CompoundFile& f) { Put32(f.bytes, 48, 0x000FFFFF); }),
        Container("SiblingLoopAndNoWorkbook", [](CompoundFile& f) {
            // Changing the first letter of the entry's name means no search can find the workbook.
            // The entry then names itself as right sibling (offset 72) and the root as left
            // sibling (offset 68), so a walk through the siblings that keeps no account of where
            // it has been would go round forever.
            f.bytes[f.DirEntryOffset(1)] = 'X';
            Put32(f.bytes, f.DirEntryOffset(1) + 72, 1);
            Put32(f.bytes, f.DirEntryOffset(1) + 68, 0);
        }),
        Container("RootIsNotARoot", [](CompoundFile& f) { f.bytes[f.DirEntryOffset(0) + 66] = 1; }),
        MalformedCase{"LoopInTheMiniStreamChain",
                      [] {
                          // Without the 9000 the short stream goes into the mini stream, whose
                          // chains are kept in a table of their own.
                          CompoundFile file = BuildWorkbookFile(Stream(Strings(), Sheet1Records()));
                          // Offset 60 of the header holds the number of the first sector of the
                          // mini stream's table.
                          const std::size_t miniFat = file.SectorOffset(Get32(file.bytes, 60));
                          // Entries are four bytes each, so this is entry 2. It leads back to mini
                          // sector 1, and the chain goes 1, 2, 1, 2.
                          Put32(file.bytes, miniFat + 4 * 2, 1);
                          return file.bytes;
                      },
                      Outcome::LoadFails}),
    [](const auto& info) { return std::string(info.param.name); });

std::string Bytes(std::initializer_list<std::string> parts)
{
    std::string out;
    for (const std::string& part : parts)
        out += part;
    return out;
}

// The container is sound here and the records are wrong. Faults in the globals stop the load,
// while faults in a sheet's own records show only when that sheet is fetched. Three cases must
// still succeed: a huge count of shared strings, huge dimensions, and cells past the last column.
INSTANTIATE_TEST_SUITE_P(Records, MalformedWorkbook,
    ::testing::Values(
        MalformedCase{"NoBofFirst", [] { return WithStream(Biff::Eof() + Stream(Strings(), Sheet1Records())); },
                      Outcome::LoadFails},
        MalformedCase{"OlderFormat",
                      [] { return WithStream(Bytes({Biff::Bof(0x0005, 0x0500), Biff::Eof()})); }, Outcome::LoadFails},
        MalformedCase{"Encrypted",
                      [] { return WithStream(Stream(Biff::Record(0x002F, std::string(54, '\x01')), Sheet1Records())); },
                      Outcome::LoadFails},
        MalformedCase{"GlobalsWithoutEof", [] { return BuildWorkbookFile(Biff::WorkbookBof() + Strings()).bytes; },
                      Outcome::LoadFails},
        MalformedCase{"RecordRunsPastTheEnd",
                      [] { return BuildWorkbookFile(Biff::WorkbookBof() + Biff::U16(0x00FC) + Biff::U16(2000) + "abc").bytes; },
                      Outcome::LoadFails},
        MalformedCase{"SharedStringRunsPastItsRecords",
                      [] {
                          // The table states one 8-bit string of 500 characters, but only ten
                          // bytes follow and no record continues it.
                          const std::string sst = Biff::Record(0x00FC, Biff::U32(1) + Biff::U32(1) + Biff::U16(500)
                                                                           + Biff::U8(0) + "only ten..");
                          return WithStream(Stream(sst, Sheet1Records()));
                      },
                      Outcome::LoadFails},
        MalformedCase{"SheetNameLongerThanItsRecord",
                      [] {
                          // The name's length byte says 200 where two letters follow. Names are
                          // read with the globals, so the load fails, not the sheet.
                          return WithStream(Biff::WorkbookBof() + Biff::Record(0x0085, Biff::U32(0) + Biff::U16(0)
                                                                                       + Biff::U8(200) + Biff::U8(0) + "ab")
                                            + Biff::Eof());
                      },
                      Outcome::LoadFails},
        MalformedCase{"HugeSharedStringCount", [] { return WithStream(Stream(Strings(0xFFFFFFFF), Sheet1Records())); },
                      Outcome::Loads},
        MalformedCase{"SheetOffsetPastTheEnd",
                      [] {
                          // The stated place of a sheet is not followed while loading, so the load
                          // succeeds and only GetSheet fails.
                          return WithStream(Biff::WorkbookBof() + Biff::BoundSheet(0x7FFFFFF0, u"Sheet1", false)
                                            + Biff::Eof());
                      },
                      Outcome::SheetFails},
        MalformedCase{"SheetOffsetAtTheGlobals",
                      [] { return WithStream(Biff::WorkbookBof() + Biff::BoundSheet(0, u"Sheet1", false) + Biff::Eof()); },
                      Outcome::SheetFails},
        MalformedCase{"SheetWithoutEof",
                      [] {
                          // An end record is four bytes, two of type and two of a zero length.
                          // With a single sheet the last four bytes of the stream are that sheet's
                          // end, so cutting them removes exactly this record.
                          std::string stream = BuildWorkbookStream(Strings(), {{u"Sheet1", false, Sheet1Records()}});
                          return BuildWorkbookFile(stream.substr(0, stream.size() - 4)).bytes;
                      },
                      Outcome::SheetFails},
        MalformedCase{"SharedStringIndexBeyondTheTable",
                      [] { return WithStream(Stream(Strings(), Biff::LabelSst(0, 0, 99))); }, Outcome::SheetFails},
        MalformedCase{"CellRecordTooShort",
                      [] { return WithStream(Stream(Strings(), Biff::Record(0x0203, std::string(8, '\0')))); },
                      Outcome::SheetFails},
        MalformedCase{"InlineTextRunsPastItsRecord",
                      [] {
                          // The text states 300 characters and has three. Unlike a shared string,
                          // this one belongs to a cell, so the failure comes with the sheet.
                          return WithStream(Stream(Strings(), Biff::Record(0x0204, std::string(6, '\0') + Biff::U16(300)
                                                                                      + Biff::U8(0) + "abc")));
                      },
                      Outcome::SheetFails},
        MalformedCase{"EmbeddedPartWithoutEof",
                      [] { return WithStream(Stream(Strings(), Biff::Bof(0x0020) + Biff::Rk(0, 0, 2))); },
                      Outcome::SheetFails},
        MalformedCase{"HugeDimensions",
                      [] { return WithStream(Stream(Strings(), Biff::Dimensions(0xFFFFFFFF, 0xFFFF) + Biff::Rk(0, 0, 2))); },
                      Outcome::Loads},
        MalformedCase{"ValuesPastTheLastColumn",
                      [] {
                          // Ten values from column 250 reach column 259, so six fit up to column
                          // 255 and four do not. The cells at columns 300 and 999 lie wholly
                          // outside. None of this makes the sheet fail.
                          return WithStream(Stream(Strings(), Biff::MulRk(0, 250, {2, 2, 2, 2, 2, 2, 2, 2, 2, 2})
                                                                  + Biff::Rk(0, 300, 2) + Biff::Label(0, 999, u"x", false)));
                      },
                      Outcome::Loads}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(MalformedWorkbook, EveryCutOfAWorkbookFailsToLoad)
{
    const std::string bytes = BaseBytes();
    // The step of 61 does not divide the sector size, so cuts fall at many different places within
    // sectors. Length 0 is tried, and the whole file is not, since length stays below the size.
    for (std::size_t length = 0; length < bytes.size(); length += 61) {
        CWorkbook workbook;
        EXPECT_FALSE(workbook.LoadFromMemory(bytes.substr(0, length))) << length;
    }
}

TEST(MalformedWorkbook, ValuesPastTheLastColumnAreDropped)
{
    CWorkbook workbook;
    // The low two bits of each value mark it as an integer, and the rest is the number: 22 is 5 *
    // 4 + 2, so it reads as 5. Being the sixth value from column 250, it lands in column 255; 26
    // and 30 would be columns 256 and 257 and are dropped.
    ASSERT_TRUE(workbook.LoadFromMemory(WithStream(Stream(Strings(), Biff::MulRk(0, 250, {2, 6, 10, 14, 18, 22, 26, 30})))));
    const CSheet* sheet = workbook.GetSheet("Sheet1");
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->ColumnCount(), 256u);
    EXPECT_EQ(sheet->GetCell(0, 255)->Integer(), 5);
}

} // namespace
