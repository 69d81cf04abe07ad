/*
 * Builds BIFF8 records as byte strings that a test joins into a stream. The small writers put
 * integers, doubles and characters in little-endian order, the record functions join these into a
 * payload, and Record puts the type and length in front. No state is kept, so the order of records
 * in a stream is up to the caller.
 */
#include "BiffRecords.h"

#include <cstring>

namespace Biff {

std::string U8(std::uint8_t value) { return std::string(1, static_cast<char>(value)); }

std::string U16(std::uint16_t value)
{
    // The braces make a string of these two characters, low byte first: 0x0809 gives 09 08.
    return {static_cast<char>(value & 0xFF), static_cast<char>(value >> 8)};
}

std::string U32(std::uint32_t value) { return U16(value & 0xFFFF) + U16(static_cast<std::uint16_t>(value >> 16)); }

std::string F64(double value)
{
    std::uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return U32(static_cast<std::uint32_t>(bits)) + U32(static_cast<std::uint32_t>(bits >> 32));
}

// In 8-bit form only the low byte of each character is kept, so such text must stay within U+00FF.
std::string Chars(std::u16string_view text, bool wide)
{
    std::string out;
    for (char16_t c : text)
        out += wide ? U16(c) : U8(static_cast<std::uint8_t>(c));
    return out;
}

// The length field has 16 bits and nothing is split into continuation records, so the payload must
// fit in one record.
std::string Record(std::uint16_t type, std::string_view payload)
{
    return U16(type) + U16(static_cast<std::uint16_t>(payload.size())) + std::string(payload);
}

std::string Bof(std::uint16_t kind, std::uint16_t version)
{
    return Record(0x0809, U16(version) + U16(kind) + U16(0x0DBB) + U16(0x07CC) + U32(0) + U32(0x0206));
}

std::string WorkbookBof() { return Bof(0x0005); }
std::string WorksheetBof() { return Bof(0x0010); }
std::string Eof() { return Record(0x000A, ""); }

// The bounds are first and one past last, so 3 rows and 2 columns cover rows 0 to 2 and columns 0
// to 1.
std::string Dimensions(std::uint32_t rows, std::uint16_t columns)
{
    return Record(0x0200, U32(0) + U32(rows) + U16(0) + U16(columns) + U16(0));
}

namespace {
std::string Cell(std::uint16_t row, std::uint16_t column) { return U16(row) + U16(column) + U16(15); }
} // namespace

std::string Number(std::uint16_t row, std::uint16_t column, double value)
{
    return Record(0x0203, Cell(row, column) + F64(value));
}

std::string Rk(std::uint16_t row, std::uint16_t column, std::uint32_t rk)
{
    return Record(0x027E, Cell(row, column) + U32(rk));
}

std::string MulRk(std::uint16_t row, std::uint16_t firstColumn, std::initializer_list<std::uint32_t> rks)
{
    std::string payload = U16(row) + U16(firstColumn);
    for (std::uint32_t rk : rks)
        payload += U16(15) + U32(rk);
    // The last column closes the record: three values from column 2 end at 4. The list needs at
    // least one value.
    payload += U16(static_cast<std::uint16_t>(firstColumn + rks.size() - 1));
    return Record(0x00BD, payload);
}

std::string BoolErr(std::uint16_t row, std::uint16_t column, std::uint8_t value, bool error)
{
    return Record(0x0205, Cell(row, column) + U8(value) + U8(error ? 1 : 0));
}

std::string LabelSst(std::uint16_t row, std::uint16_t column, std::uint32_t index)
{
    return Record(0x00FD, Cell(row, column) + U32(index));
}

std::string Label(std::uint16_t row, std::uint16_t column, std::u16string_view text, bool wide)
{
    return Record(0x0204, Cell(row, column) + U16(static_cast<std::uint16_t>(text.size())) + U8(wide ? 1 : 0)
                              + Chars(text, wide));
}

std::string Blank(std::uint16_t row, std::uint16_t column) { return Record(0x0201, Cell(row, column)); }

std::string MulBlank(std::uint16_t row, std::uint16_t firstColumn, std::uint16_t lastColumn)
{
    std::string payload = U16(row) + U16(firstColumn);
    // An int counter can pass 65535, so the loop ends even for the largest lastColumn.
    for (int c = firstColumn; c <= lastColumn; ++c)
        payload += U16(15);
    return Record(0x00BE, payload + U16(lastColumn));
}

std::string FormulaNumber(std::uint16_t row, std::uint16_t column, double value)
{
    // The parsed formula: one token, the integer 1 (ptgInt).
    return Record(0x0006, Cell(row, column) + F64(value) + U16(0) + U32(0) + U16(3) + U8(0x1E) + U16(1));
}

std::string FormulaSpecial(std::uint16_t row, std::uint16_t column, std::uint8_t kind, std::uint8_t value)
{
    // 0xFFFF in the top two bytes, where a double has its sign and exponent, tells a reader that
    // this is not a number. For kind 0 the text itself comes in a String record after the formula.
    const std::string result = U8(kind) + U8(0) + U8(value) + U8(0) + U16(0) + U16(0xFFFF);
    return Record(0x0006, Cell(row, column) + result + U16(0) + U32(0) + U16(3) + U8(0x1E) + U16(1));
}

std::string String(std::u16string_view text, bool wide)
{
    return Record(0x0207, U16(static_cast<std::uint16_t>(text.size())) + U8(wide ? 1 : 0) + Chars(text, wide));
}

// The name's length is a single byte counting characters, so a name can have at most 255.
std::string BoundSheet(std::uint32_t offset, std::u16string_view name, bool wide, std::uint8_t type)
{
    return Record(0x0085, U32(offset) + U8(0) + U8(type) + U8(static_cast<std::uint8_t>(name.size()))
                              + U8(wide ? 1 : 0) + Chars(name, wide));
}

std::uint32_t RkInteger(std::int32_t value, bool divideBy100)
{
    // Bit 1 marks an integer and bit 0 a division by 100: 1234 divided by 100 becomes 4936 | 3 =
    // 4939. The shift drops the top two bits, so value must fit in 30 signed bits.
    return (static_cast<std::uint32_t>(value) << 2) | 0x02 | (divideBy100 ? 0x01 : 0x00);
}

std::uint32_t RkDouble(double value, bool divideBy100)
{
    std::uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    // Only the top 30 bits of the double are kept, so it is exact only when the other 34 are zero:
    // 1.5 gives 0x3FF80000.
    return (static_cast<std::uint32_t>(bits >> 32) & 0xFFFFFFFC) | (divideBy100 ? 0x01 : 0x00);
}

} // namespace Biff
