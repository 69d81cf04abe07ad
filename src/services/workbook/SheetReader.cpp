/*
 * Reads one BIFF8 worksheet record by record and fills a CSheet with its cells. Read builds a
 * parser for the call and Run drives it: it checks the opening BOF, hands the records at the
 * sheet's own level to Handle, and settles the used size at the matching EOF. Two kinds of cell go
 * in unfinished and are completed by a later Set: a formula whose text comes in a STRING record,
 * and a cell that names a shared string. The shared texts must therefore be loaded before a sheet
 * is read. A failure puts its reason in the caller's error string and ends the read with false.
 */
#include "services/workbook/SheetReader.h"

#include "services/workbook/CompoundStream.h"
#include "services/workbook/ContinuedReader.h"
#include "services/workbook/LittleEndian.h"
#include "services/workbook/RecordReader.h"
#include "services/workbook/RkNumber.h"
#include "services/workbook/Sheet.h"

#include <algorithm>
#include <limits>

using LittleEndian::U16;
using LittleEndian::U32;

namespace {

// A type that is not listed here falls through HandleCell without effect, so unknown records do
// not stop a sheet from loading.
enum Record : std::uint16_t {
    kFormula = 0x0006,
    kEof = 0x000A,
    kMulRk = 0x00BD,
    kMulBlank = 0x00BE,
    kRString = 0x00D6,
    kLabelSst = 0x00FD,
    kDimensions = 0x0200,
    kBlank = 0x0201,
    kNumber = 0x0203,
    kLabel = 0x0204,
    kBoolErr = 0x0205,
    kString = 0x0207,
    kRk = 0x027E,
    kBof = 0x0809,
};

constexpr std::uint16_t kBiff8 = 0x0600;
constexpr std::uint16_t kWorksheet = 0x0010;
constexpr std::size_t kNoPending = std::numeric_limits<std::size_t>::max();
// The fewest record bytes a stored cell takes: one value of a MULRK.
constexpr std::uint64_t kMinBytesPerCell = 6;

} // namespace

CSheetReader::CSheetReader(CRecordReader& reader, CSheet& sheet, std::string& error)
    : m_reader(reader), m_sheet(sheet), m_error(error), m_pendingString(kNoPending)
{
}

// When this returns false, cells already added stay in the sheet, while its row and column counts
// have not been set.
bool CSheetReader::Read(const CCompoundStream& stream, std::uint64_t offset, CSheet& sheet, std::string& error)
{
    CRecordReader reader(stream, offset);
    CSheetReader parse(reader, sheet, error);
    return parse.Run();
}

bool CSheetReader::Fail(const char* reason)
{
    m_error = reason;
    return false;
}

inline void CSheetReader::Extend(std::size_t row, std::size_t column)
{
    // Rows and columns count from zero, so a cell in row 9 makes ten used rows.
    m_usedRows = std::max(m_usedRows, row + 1);
    m_usedColumns = std::max(m_usedColumns, column + 1);
}

inline void CSheetReader::Add(std::uint16_t row, std::size_t column, std::uint8_t flags, std::uint32_t value)
{
    Extend(row, column);
    m_sheet.m_cells.Append(row, static_cast<std::uint8_t>(column), flags, value);
}

void CSheetReader::AddNumber(std::uint16_t row, std::size_t column, double number, CellKind kind)
{
    const bool formula = kind == CellKind::Formula;
    // The value stored is the index the number is about to get, so the cell has to be added before
    // the push_back below.
    Add(row, column, CSheet::Flags(kind, formula ? CellKind::Number : CellKind::None),
        static_cast<std::uint32_t>(m_sheet.m_numbers.size()));
    m_sheet.m_numbers.push_back(number);
}

// Integers are kept as they are; other RK numbers as the RK value, which is half the size
// of the number it stands for.
void CSheetReader::AddRk(std::uint16_t row, std::size_t column, std::uint32_t rk)
{
    // An integer is stored as its 32 bits and CSheet::Expand casts it back: -5 goes in as
    // 0xFFFFFFFB. Neither form takes an entry in m_numbers.
    const RkNumber value = RkNumber::Decode(rk);
    if (value.isInteger)
        Add(row, column, CSheet::Flags(CellKind::Integer), static_cast<std::uint32_t>(value.integer));
    else
        Add(row, column, CSheet::Flags(CellKind::Number, CellKind::None, CSheet::kRkValue), rk);
}

// An inline string (count, flags, characters) at offset `at` of the current record,
// possibly going on in CONTINUE records, into the sheet's own texts.
bool CSheetReader::ReadText(std::size_t at, std::uint32_t& index, bool& wide)
{
    // The count has 16 bits, so a text has at most 65,535 units, which even at three bytes each
    // fits in one block of the text table. m_scratch is a member so that its storage can serve one
    // text after another.
    CContinuedReader in(m_reader, at);
    std::uint16_t count = 0;
    std::uint8_t flags = 0;
    if (!in.U16(count) || !in.U8(flags))
        return false;
    wide = (flags & 0x01) != 0;
    if (!in.Chars(count, wide, m_scratch))
        return false;
    index = m_sheet.m_local.Add(m_scratch, wide);
    return true;
}

void CSheetReader::HandleDimensions(const unsigned char* data, std::size_t size)
{
    // A record this short is passed over: the used size then comes from the cells alone.
    if (size < 12)
        return;
    m_dimensionRows = std::min<std::size_t>(U32(data + 4), CSheet::kMaxRows);
    m_dimensionColumns = std::min<std::size_t>(U16(data + 10), CSheet::kMaxColumns);
    // Room for the cells up front, but never more than the rest of the stream could hold.
    if (m_sheet.m_cells.Size() == 0) {
        // The product is taken in 64 bits. Dimensions of 65536 by 256 claim 16,777,216 cells, but
        // with 6,000 bytes left in the stream only 1,000 are reserved.
        const auto cells = static_cast<std::size_t>(std::min<std::uint64_t>(
            m_reader.BytesLeft() / kMinBytesPerCell, std::uint64_t{m_dimensionRows} * m_dimensionColumns));
        m_sheet.m_cells.Reserve(cells);
        m_sheet.m_numbers.reserve(cells);
    }
}

bool CSheetReader::HandleString()
{
    // A STRING record with no formula waiting for it is ignored.
    if (m_pendingString == kNoPending)
        return true;
    const std::size_t pending = m_pendingString;
    m_pendingString = kNoPending;
    std::uint32_t index = 0;
    bool wide = false;
    if (!ReadText(0, index, wide))
        return Fail("a formula's text result is cut off");
    // Replaces both the flags and the value of the placeholder that HandleFormula added.
    m_sheet.m_cells.Set(pending, CSheet::Flags(CellKind::Formula, wide ? CellKind::Text16 : CellKind::Text8,
                                               CSheet::kLocalText), index);
    return true;
}

bool CSheetReader::HandleFormula(std::uint16_t row, std::uint16_t column, const unsigned char* data, std::size_t size)
{
    if (size < 20)
        return Fail("a formula cell is too short");
    // A cached number, or a marker 0xFFFF in the last two bytes and the kind in the first.
    if (U16(data + 12) != 0xFFFF) {
        AddNumber(row, column, LittleEndian::F64(data + 6), CellKind::Formula);
        return true;
    }
    switch (data[6]) {
    case 0: // the text follows in a STRING record
        // A placeholder with no result kind. If no STRING record follows before the next cell, it
        // stays a formula without a value.
        Add(row, column, CSheet::Flags(CellKind::Formula), 0);
        m_pendingString = m_sheet.m_cells.Size() - 1;
        break;
    case 1: // Boolean
    case 2: // error code
        Add(row, column, CSheet::Flags(CellKind::Formula, CellKind::Integer), data[8]);
        break;
    case 3: // empty text
        Add(row, column, CSheet::Flags(CellKind::Formula, CellKind::Text8, CSheet::kLocalText),
            m_sheet.m_local.Add(std::u16string_view(), false));
        break;
    default:
        Add(row, column, CSheet::Flags(CellKind::Formula), 0);
        break;
    }
    return true;
}

bool CSheetReader::HandleCell(std::uint16_t type, const unsigned char* data, std::size_t size)
{
    // Other records leave here before m_pendingString is cleared, so they may stand between a
    // formula and its STRING record.
    switch (type) {
    case kNumber:
    case kRk:
    case kMulRk:
    case kBoolErr:
    case kLabelSst:
    case kLabel:
    case kRString:
    case kFormula:
    case kBlank:
    case kMulBlank:
        break;
    default: // not a cell
        return true;
    }
    // A new cell ends the wait for a text, so a late STRING record cannot change an earlier
    // formula.
    m_pendingString = kNoPending;
    if (size < 6)
        return Fail("a cell record is too short");
    const std::uint16_t row = U16(data);
    const std::uint16_t column = U16(data + 2);
    if (type == kMulRk) {
        // Each item is two bytes of format and four of RK value, and the record ends with two
        // bytes for the last column, hence at + 8. With a size of 18, items at 4 and 10 are read
        // and the loop stops at 16.
        for (std::size_t at = 4, c = column; at + 8 <= size && c < CSheet::kMaxColumns; at += 6, ++c)
            AddRk(row, c, U32(data + at + 2));
        return true;
    }
    if (type == kMulBlank) {
        // Blank cells only widen the used size. The last column is in the final two bytes and is
        // capped at 255.
        if (size >= 8)
            Extend(row, std::min<std::size_t>(U16(data + size - 2), CSheet::kMaxColumns - 1));
        return true;
    }
    // Add narrows the column to eight bits, so column 256 would land in column 0; such cells are
    // dropped without failing the sheet. The row needs no check, as 16 bits end at 65535.
    if (column >= CSheet::kMaxColumns)
        return true;
    switch (type) {
    case kNumber:
        if (size < 14)
            return Fail("a number cell is too short");
        AddNumber(row, column, LittleEndian::F64(data + 6));
        return true;
    case kRk:
        if (size < 10)
            return Fail("a number cell is too short");
        AddRk(row, column, U32(data + 6));
        return true;
    case kBoolErr:
        if (size < 8)
            return Fail("a Boolean cell is too short");
        // A Boolean and an error code are both kept as a plain integer.
        Add(row, column, CSheet::Flags(CellKind::Integer), data[6]);
        return true;
    case kLabelSst: {
        if (size < 10)
            return Fail("a text cell is too short");
        const std::uint32_t index = U32(data + 6);
        // Checked here because ResolveSharedTexts looks the index up without a check of its own.
        if (index >= m_sheet.m_shared->Count())
            return Fail("a text cell refers to a missing shared string");
        // Text8 is provisional: the real width is set together with the position in
        // ResolveSharedTexts.
        Add(row, column, CSheet::Flags(CellKind::Text8, CellKind::None, CSheet::kSharedIndex), index);
        return true;
    }
    case kLabel:
    case kRString: {
        std::uint32_t index = 0;
        bool wide = false;
        if (!ReadText(6, index, wide))
            return Fail("a text cell is cut off");
        Add(row, column, CSheet::Flags(wide ? CellKind::Text16 : CellKind::Text8, CellKind::None, CSheet::kLocalText),
            index);
        return true;
    }
    case kFormula:
        return HandleFormula(row, column, data, size);
    default: // BLANK
        Extend(row, column);
        return true;
    }
}

bool CSheetReader::Handle()
{
    const std::uint16_t type = m_reader.Type();
    if (type == kString)
        return HandleString();
    if (type == kDimensions) {
        HandleDimensions(m_reader.Data(), m_reader.Size());
        return true;
    }
    return HandleCell(type, m_reader.Data(), m_reader.Size());
}

bool CSheetReader::Run()
{
    if (!m_reader.Next() || m_reader.Type() != kBof || m_reader.Size() < 4)
        return Fail("the sheet does not start where the workbook says");
    if (U16(m_reader.Data()) != kBiff8 || U16(m_reader.Data() + 2) != kWorksheet)
        return Fail("the sheet is not a BIFF8 worksheet");
    // Counts open BOF records. A chart inside the sheet takes it to 2 and its EOF back to 1, and
    // only records at depth 1 are handled; the sheet's own EOF brings it to 0.
    int depth = 1;
    while (depth > 0) {
        if (!m_reader.Next())
            return Fail("the sheet ends early");
        if (m_reader.Type() == kBof)
            ++depth;
        else if (m_reader.Type() == kEof)
            --depth;
        else if (depth == 1 && !Handle())
            return false;
        // Indexes into m_numbers are kept in 32 bits, and there is at most one number per cell.
        if (m_sheet.m_cells.Size() >= std::numeric_limits<std::uint32_t>::max())
            return Fail("the sheet has too many cells");
    }
    // A text table that has failed stays failed and still hands out indexes, so one check after
    // the loop covers every text added.
    if (!m_sheet.m_local.Ok())
        return Fail("the sheet's texts are too long");
    m_sheet.m_rowCount = std::max(m_dimensionRows, m_usedRows);
    m_sheet.m_columnCount = std::max(m_dimensionColumns, m_usedColumns);
    // Until this has run, cells with shared texts hold an index where CSheet::Expand expects a
    // position.
    ResolveSharedTexts();
    m_sheet.m_cells.Finish();
    return true;
}

// Shared texts are looked up once all cells are read, in one short loop: a text met long
// before is no longer in the processor's caches, and here many lookups are under way at
// once instead of one per cell record.
void CSheetReader::ResolveSharedTexts()
{
    const CTextTable& shared = *m_sheet.m_shared;
    CCellStore& cells = m_sheet.m_cells;
    // kSharedIndex and kRkValue are the same bit, so the whole flags byte is compared: an RK
    // number has the bit too, but with kind Number.
    const std::uint8_t byIndex = CSheet::Flags(CellKind::Text8, CellKind::None, CSheet::kSharedIndex);
    for (std::size_t i = 0; i < cells.Size(); ++i) {
        if (cells.Flags(i) != byIndex)
            continue;
        const std::uint32_t index = cells.Value(i);
        cells.Set(i, CSheet::Flags(shared.IsWide(index) ? CellKind::Text16 : CellKind::Text8), shared.Position(index));
    }
}
