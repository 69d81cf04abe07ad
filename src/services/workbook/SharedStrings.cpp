/*
 * Loads the shared strings into a text table. ReadSharedStrings takes the string count from the
 * current record, then has ReadString take one string after another from a CContinuedReader that
 * starts behind the 8-byte head.
 */
#include "services/workbook/SharedStrings.h"

#include "services/workbook/ContinuedReader.h"
#include "services/workbook/LittleEndian.h"
#include "services/workbook/RecordReader.h"
#include "services/workbook/TextTable.h"

#include <algorithm>
#include <string>

namespace {

constexpr std::uint8_t kHighByte = 0x01;
constexpr std::uint8_t kExtended = 0x04;
constexpr std::uint8_t kRich = 0x08;

// The fields must be read in this order, as the flags decide which follow: character count, flags,
// run count, extended size, characters, then the data of the runs and the extension.
bool ReadString(CContinuedReader& in, CTextTable& table, std::u16string& scratch)
{
    std::uint16_t count = 0;
    std::uint8_t flags = 0;
    std::uint16_t runs = 0;
    std::uint32_t extended = 0;
    // The count and flags, read in one go when they lie in the current record, as they mostly do.
    if (const unsigned char* header = in.Contiguous(3)) {
        count = LittleEndian::U16(header);
        flags = header[2];
    } else if (!in.U16(count) || !in.U8(flags)) {
        return false;
    }
    if ((flags & kRich) && !in.U16(runs))
        return false;
    if ((flags & kExtended) && !in.U32(extended))
        return false;
    const bool wide = (flags & kHighByte) != 0;
    // Characters that lie in one piece go straight to the table; others are gathered in scratch
    // first.
    if (const unsigned char* chars = in.Contiguous(wide ? 2 * std::size_t{count} : count))
        wide ? table.AddUtf16Le(chars, count) : table.AddLatin1(chars, count);
    else if (in.Chars(count, wide, scratch))
        table.Add(scratch, wide);
    else
        return false;
    // Each run takes four bytes: 2 runs and 10 extended bytes skip 18. The sum is 64-bit so that
    // it cannot wrap.
    return in.Skip(4 * std::uint64_t{runs} + extended);
}

} // namespace

bool ReadSharedStrings(CRecordReader& reader, CTextTable& table)
{
    if (reader.Size() < 8)
        return false;
    std::uint32_t unique = LittleEndian::U32(reader.Data() + 4);
    // Every string takes at least three bytes, which bounds what a false count can reserve.
    table.Reserve(std::min<std::uint64_t>(unique, reader.BytesLeft() / 3));
    CContinuedReader in(reader, 8);
    std::u16string scratch;
    for (; unique > 0 && !in.AtEnd(); --unique)
        if (!ReadString(in, table, scratch))
            return false;
    in.SkipToEnd();
    return table.Ok();
}
