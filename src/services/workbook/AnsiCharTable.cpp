/*
 * Converts UTF-16 text to ANSI bytes from a table filled by earlier conversions. A caller tries
 * ConvertedLength and Convert, or ConvertUtf16Le in one pass; when a unit is unknown it converts
 * elsewhere and hands the pair to Learn. An entry of 0 means unknown, which is why zero units are
 * kept out.
 */
#include "services/workbook/AnsiCharTable.h"

#include "platform/CodePage.h"

namespace {

constexpr std::size_t kUnits = 0x10000;

bool IsSurrogate(char16_t unit) { return unit >= 0xD800 && unit <= 0xDFFF; }

} // namespace

std::uint16_t CAnsiCharTable::Bytes(char16_t unit) const
{
    if (unit < 0x80)
        return unit;
    return m_bytes.empty() ? 0 : m_bytes[unit];
}

std::optional<std::size_t> CAnsiCharTable::ConvertedLength(std::u16string_view text) const
{
    std::size_t length = 0;
    for (const char16_t unit : text) {
        const std::uint16_t bytes = Bytes(unit);
        if (bytes == 0)
            return std::nullopt;
        // A value above 0xFF holds a lead byte and a trail byte, so it counts as two.
        length += bytes > 0xFF ? 2 : 1;
    }
    return length;
}

char* CAnsiCharTable::Put(std::uint16_t bytes, char* out)
{
    if (bytes > 0xFF)
        *out++ = static_cast<char>(bytes >> 8);
    *out++ = static_cast<char>(bytes & 0xFF);
    return out;
}

// Call it only after ConvertedLength gave a length for the same text: an unknown unit would be
// written as a zero byte.
void CAnsiCharTable::Convert(std::u16string_view text, char* out) const
{
    for (const char16_t unit : text)
        out = Put(Bytes(unit), out);
}

std::optional<std::size_t> CAnsiCharTable::ConvertUtf16Le(const unsigned char* bytes, std::size_t count, char* out) const
{
    const std::uint16_t* learnt = m_bytes.empty() ? nullptr : m_bytes.data();
    char* at = out;
    for (std::size_t i = 0; i < count; ++i) {
        const auto unit = static_cast<char16_t>(bytes[2 * i] | bytes[2 * i + 1] << 8);
        // A zero unit skips the ASCII path and ends at the unknown entry below, so the conversion
        // gives nothing.
        if (unit < 0x80 && unit != 0) {
            *at++ = static_cast<char>(unit);
            continue;
        }
        const std::uint16_t converted = learnt ? learnt[unit] : 0;
        if (converted == 0)
            return std::nullopt;
        at = Put(converted, at);
    }
    return static_cast<std::size_t>(at - out);
}

void CAnsiCharTable::Learn(std::u16string_view text, std::string_view ansi)
{
    // Collected apart first, so a text refused halfway leaves the table as it was.
    std::vector<std::uint16_t> learnt;
    learnt.reserve(text.size());
    std::size_t pos = 0;
    for (const char16_t unit : text) {
        if (unit == 0 || IsSurrogate(unit) || pos == ansi.size())
            return;
        const std::size_t length = CodePage::AnsiCharLength(ansi, pos);
        const auto first = static_cast<unsigned char>(ansi[pos]);
        // No character converts to a zero or to a lead byte alone.
        if (first == 0 || (length == 1 && CodePage::IsLeadByte(first)))
            return;
        // Bytes 0xC4 0xE3 are kept as 0xC4E3, which Put later splits back in the same order.
        learnt.push_back(length == 2 ? static_cast<std::uint16_t>(first << 8 | static_cast<unsigned char>(ansi[pos + 1]))
                                     : first);
        pos += length;
    }
    // Bytes left over mean that units and characters did not pair one to one, so none of the pairs
    // can be relied on.
    if (pos != ansi.size())
        return;
    // The table, 65536 entries of two bytes or 128 KiB, is only allocated once there is something
    // to store.
    if (m_bytes.empty())
        m_bytes.assign(kUnits, 0);
    for (std::size_t i = 0; i < text.size(); ++i)
        m_bytes[text[i]] = learnt[i];
}
