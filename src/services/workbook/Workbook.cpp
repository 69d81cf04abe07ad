/*
 * Opens a BIFF8 workbook from a file or a buffer and reads its sheets on demand. Both loaders fill
 * m_source and continue in Open, which finds the "Workbook" stream, and ReadGlobals, which
 * collects the worksheet entries and the shared strings. A sheet's cells are read from the same
 * stream when GetSheet first finds it, and then stay in its entry. A failed load leaves no sheets,
 * only the reason in m_error.
 */
#include "services/workbook/Workbook.h"

#include "services/workbook/LittleEndian.h"
#include "services/workbook/RecordReader.h"
#include "services/workbook/SharedStrings.h"
#include "services/workbook/SheetReader.h"

#include <algorithm>

using LittleEndian::U16;
using LittleEndian::U32;

namespace {

enum Record : std::uint16_t {
    kEof = 0x000A,
    kFilePass = 0x002F,
    kBoundSheet = 0x0085,
    kSst = 0x00FC,
    kBof = 0x0809,
};

constexpr std::uint16_t kBiff8 = 0x0600;
constexpr std::uint16_t kGlobals = 0x0005;
constexpr std::uint8_t kWorksheetType = 0x00;

} // namespace

// Drops whatever an unfinished load has collected. The sheets go before m_shared, since each was
// constructed with it.
bool CWorkbook::Fail(const std::string& reason)
{
    m_error = reason;
    m_sheets.clear();
    m_shared = CTextTable();
    m_stream = CCompoundStream();
    return false;
}

bool CWorkbook::Load(const std::filesystem::path& path)
{
    if (!m_source.OpenFile(path))
        return Fail("the file cannot be opened");
    return Open();
}

bool CWorkbook::LoadFromMemory(std::string bytes)
{
    m_source.SetBuffer(std::move(bytes));
    return Open();
}

bool CWorkbook::Open()
{
    m_error.clear();
    m_sheets.clear();
    m_shared = CTextTable();
    if (!m_file.Open(m_source) || !m_file.OpenStream(u"Workbook", m_stream))
        return Fail(m_file.Error());
    return ReadGlobals();
}

// Bytes 0-3 of the entry hold the sheet's offset in the stream, byte 5 its type, byte 6 the length
// of the name in characters, bit 0 of byte 7 whether they are 16-bit, and the name starts at byte
// 8.
bool CWorkbook::AddSheet(const unsigned char* data, std::size_t size)
{
    if (size < 8)
        return false;
    const std::size_t count = data[6];
    const bool wide = (data[7] & 0x01) != 0;
    // A 16-bit name of 6 characters needs 8 + 6 * 2 = 20 bytes; without this check the loop below
    // could read past the record.
    if (8 + count * (wide ? 2 : 1) > size)
        return false;
    // Chart, macro and module sheets hold no cells to import.
    if (data[5] != kWorksheetType)
        return true;
    SheetEntry entry;
    entry.offset = U32(data);
    entry.wide = wide;
    for (std::size_t i = 0; i < count; ++i) {
        if (wide)
            entry.name16.push_back(static_cast<char16_t>(U16(data + 8 + 2 * i)));
        else
            entry.name8.push_back(static_cast<char>(data[8 + i]));
    }
    m_sheets.push_back(std::move(entry));
    return true;
}

bool CWorkbook::ReadGlobals()
{
    CRecordReader reader(m_stream, 0);
    if (!reader.Next() || reader.Type() != kBof || reader.Size() < 4 || U16(reader.Data() + 2) != kGlobals)
        return Fail("the workbook stream does not start with a workbook BOF record");
    if (U16(reader.Data()) != kBiff8)
        return Fail("not a BIFF8 (Excel 97-2003) workbook");
    bool haveStrings = false;
    // Only an EOF record ends the globals successfully; running out of records first means a
    // truncated stream.
    while (reader.Next()) {
        switch (reader.Type()) {
        case kEof:
            return true;
        case kFilePass:
            return Fail("the workbook is encrypted");
        case kBoundSheet:
            if (!AddSheet(reader.Data(), reader.Size()))
                return Fail("a sheet's entry is damaged");
            break;
        case kSst:
            // The first string table counts; a later one is skipped, so it cannot replace strings
            // already read.
            if (haveStrings)
                break;
            haveStrings = true;
            if (!ReadSharedStrings(reader, m_shared))
                return Fail("the shared string table is damaged");
            break;
        default:
            break;
        }
    }
    return Fail("the workbook stream ends early");
}

std::optional<std::string_view> CWorkbook::GetSheetName8(std::size_t index) const
{
    if (index >= m_sheets.size() || m_sheets[index].wide)
        return std::nullopt;
    return m_sheets[index].name8;
}

std::optional<std::u16string_view> CWorkbook::GetSheetName16(std::size_t index) const
{
    if (index >= m_sheets.size() || !m_sheets[index].wide)
        return std::nullopt;
    return m_sheets[index].name16;
}

const CSheet* CWorkbook::GetSheet(std::string_view name8)
{
    // Compares the stored characters exactly, so case matters, and a name stored in 16-bit form is
    // found only by the other overload.
    const auto found = std::find_if(m_sheets.begin(), m_sheets.end(), [name8](const SheetEntry& entry) {
        return !entry.wide && entry.name8 == name8;
    });
    return found == m_sheets.end() ? nullptr : Sheet(&*found);
}

const CSheet* CWorkbook::GetSheet(std::u16string_view name16)
{
    const auto found = std::find_if(m_sheets.begin(), m_sheets.end(), [name16](const SheetEntry& entry) {
        return entry.wide && entry.name16 == name16;
    });
    return found == m_sheets.end() ? nullptr : Sheet(&*found);
}

const CSheet* CWorkbook::Sheet(SheetEntry* entry)
{
    // A sheet that failed once is not tried again: its pointer is still null and is returned as it
    // is.
    if (entry->sheet || entry->unreadable)
        return entry->sheet.get();
    // The entry takes the sheet only after a complete read, so callers never get a half-filled
    // one.
    auto sheet = std::make_unique<CSheet>(m_shared);
    if (!CSheetReader::Read(m_stream, entry->offset, *sheet, m_error)) {
        entry->unreadable = true;
        return nullptr;
    }
    entry->sheet = std::move(sheet);
    return entry->sheet.get();
}
