#include "services/workbook/TextTable.h"

#include "services/workbook/LittleEndian.h"

#include <cstring>

namespace {

constexpr char32_t kReplacement = 0xFFFD;

bool IsHighSurrogate(char32_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool IsLowSurrogate(char32_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

// A character of the basic plane that takes three bytes, or a supplementary one (four).
char* PutWide(char32_t c, char* out)
{
    if (c >= 0x10000) {
        *out++ = static_cast<char>(0xF0 | c >> 18);
        *out++ = static_cast<char>(0x80 | (c >> 12 & 0x3F));
    } else {
        *out++ = static_cast<char>(0xE0 | c >> 12);
    }
    *out++ = static_cast<char>(0x80 | (c >> 6 & 0x3F));
    *out++ = static_cast<char>(0x80 | (c & 0x3F));
    return out;
}

// The units of a text as each way of storing it gives them: unit(i) is the i-th, and
// CopyAscii copies the ASCII units at the start to out, a word at a time where it can, and
// says how many there were. Most texts of a workbook are ASCII or start with it.
struct Latin1Units {
    const unsigned char* chars;

    char32_t operator()(std::size_t i) const { return chars[i]; }
    std::size_t CopyAscii(std::size_t count, char* out) const
    {
        std::size_t i = 0;
        for (; i + 8 <= count && (LittleEndian::U64(chars + i) & 0x8080808080808080u) == 0; i += 8)
            std::memcpy(out + i, chars + i, 8);
        return i;
    }
};

struct Utf16LeUnits {
    const unsigned char* bytes;

    char32_t operator()(std::size_t i) const { return static_cast<char32_t>(bytes[2 * i] | bytes[2 * i + 1] << 8); }
    std::size_t CopyAscii(std::size_t count, char* out) const
    {
        std::size_t i = 0;
        for (; i + 4 <= count; i += 4) {
            const std::uint64_t units = LittleEndian::U64(bytes + 2 * i);
            if (units & 0xFF80FF80FF80FF80u)
                break;
            out[i] = static_cast<char>(units);
            out[i + 1] = static_cast<char>(units >> 16);
            out[i + 2] = static_cast<char>(units >> 32);
            out[i + 3] = static_cast<char>(units >> 48);
        }
        return i;
    }
};

struct Utf16Units {
    std::u16string_view units;

    char32_t operator()(std::size_t i) const { return units[i]; }
    std::size_t CopyAscii(std::size_t count, char* out) const
    {
        std::size_t i = 0;
        for (; i < count && units[i] < 0x80; ++i)
            out[i] = static_cast<char>(units[i]);
        return i;
    }
};

// Writes count units as UTF-8 at out, which has room for three bytes a unit (a pair of
// units takes four). Hand-written rather than a library call per text: workbooks hold
// hundreds of thousands of short texts, and a call that sets up a conversion for each
// costs more than reading the whole workbook.
template <typename Units>
char* EncodeUtf8(std::size_t count, const Units& unit, char* out)
{
    std::size_t i = unit.CopyAscii(count, out);
    out += i;
    for (; i < count; ++i) {
        char32_t c = unit(i);
        if (c < 0x80) {
            *out++ = static_cast<char>(c);
        } else if (c < 0x800) {
            *out++ = static_cast<char>(0xC0 | c >> 6);
            *out++ = static_cast<char>(0x80 | (c & 0x3F));
        } else if (!IsHighSurrogate(c) && !IsLowSurrogate(c)) {
            out = PutWide(c, out);
        } else if (IsHighSurrogate(c) && i + 1 < count && IsLowSurrogate(unit(i + 1))) {
            out = PutWide(0x10000 + ((c - 0xD800) << 10) + (unit(i + 1) - 0xDC00), out);
            ++i;
        } else {
            out = PutWide(kReplacement, out);
        }
    }
    return out;
}

} // namespace

char* CTextTable::Start(std::size_t length, std::uint32_t& position)
{
    const std::size_t needed = length + (length < kLongText ? 2 : 4);
    if (!m_ok || needed > kBlockSize) {
        m_ok = false;
        return nullptr;
    }
    if (m_blocks.empty() || m_used + needed > kBlockSize) {
        if (m_blocks.size() == kMaxBlocks) {
            m_ok = false;
            return nullptr;
        }
        m_blocks.push_back(std::make_unique_for_overwrite<char[]>(kBlockSize));
        m_used = 0;
    }
    position = static_cast<std::uint32_t>((m_blocks.size() - 1) << kBlockShift | m_used);
    char* at = m_blocks.back().get() + m_used;
    m_used += needed;
    if (length >= kLongText) {
        *at++ = static_cast<char>((length >> 16) & 0xFF);
        *at++ = static_cast<char>(0x80 | length >> 24);
    }
    *at++ = static_cast<char>(length & 0xFF);
    *at++ = static_cast<char>((length >> 8) & 0xFF);
    return at;
}

template <typename Units>
std::uint32_t CTextTable::Encode(std::size_t count, std::size_t maxBytes, const Units& units, bool wide)
{
    const auto index = static_cast<std::uint32_t>(m_positions.size());
    m_positions.push_back(0);
    m_wide.push_back(wide);
    if (maxBytes < kLongText) {
        // Encoded in place, with room for the longest it can be; its length, two bytes
        // whatever it turns out to be, is set and the room left over given back after.
        char* at = Start(maxBytes, m_positions[index]);
        if (!at)
            return index;
        const std::size_t length = static_cast<std::size_t>(EncodeUtf8(count, units, at) - at);
        at[-2] = static_cast<char>(length & 0xFF);
        at[-1] = static_cast<char>((length >> 8) & 0xFF);
        m_used -= maxBytes - length;
        return index;
    }
    if (m_encoded.size() < maxBytes)
        m_encoded.resize(maxBytes);
    const std::size_t length = static_cast<std::size_t>(EncodeUtf8(count, units, m_encoded.data()) - m_encoded.data());
    if (char* at = Start(length, m_positions[index]))
        m_encoded.copy(at, length);
    return index;
}

std::uint32_t CTextTable::AddLatin1(const unsigned char* chars, std::size_t count)
{
    return Encode(count, 2 * count, Latin1Units{chars}, false);
}

std::uint32_t CTextTable::AddUtf16Le(const unsigned char* bytes, std::size_t count)
{
    return Encode(count, 3 * count, Utf16LeUnits{bytes}, true);
}

std::uint32_t CTextTable::Add(std::u16string_view units, bool wide)
{
    return Encode(units.size(), 3 * units.size(), Utf16Units{units}, wide);
}

std::uint32_t CTextTable::AddUtf8(std::string_view text, bool wide)
{
    const auto index = static_cast<std::uint32_t>(m_positions.size());
    m_positions.push_back(0);
    m_wide.push_back(wide);
    if (char* at = Start(text.size(), m_positions[index]))
        text.copy(at, text.size());
    return index;
}
