#include "services/workbook/TextTable.h"

namespace {

constexpr char32_t kReplacement = 0xFFFD;

bool IsHighSurrogate(char32_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool IsLowSurrogate(char32_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

char* PutUtf8(char32_t c, char* out)
{
    if (c < 0x80) {
        *out++ = static_cast<char>(c);
    } else if (c < 0x800) {
        *out++ = static_cast<char>(0xC0 | c >> 6);
        *out++ = static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        *out++ = static_cast<char>(0xE0 | c >> 12);
        *out++ = static_cast<char>(0x80 | (c >> 6 & 0x3F));
        *out++ = static_cast<char>(0x80 | (c & 0x3F));
    } else {
        *out++ = static_cast<char>(0xF0 | c >> 18);
        *out++ = static_cast<char>(0x80 | (c >> 12 & 0x3F));
        *out++ = static_cast<char>(0x80 | (c >> 6 & 0x3F));
        *out++ = static_cast<char>(0x80 | (c & 0x3F));
    }
    return out;
}

// Writes count UTF-16 units, unit(i) being the i-th, as UTF-8 at out, which has room for
// three bytes a unit (a pair of units takes four). Hand-written rather than a library
// call per text: workbooks hold hundreds of thousands of short texts, and a call that sets
// up a conversion for each costs more than reading the whole workbook.
template <typename Unit>
char* EncodeUtf8(std::size_t count, Unit unit, char* out)
{
    for (std::size_t i = 0; i < count; ++i) {
        char32_t c = unit(i);
        if (c < 0x80) {
            *out++ = static_cast<char>(c);
            continue;
        }
        if (IsHighSurrogate(c) && i + 1 < count && IsLowSurrogate(unit(i + 1))) {
            c = 0x10000 + ((c - 0xD800) << 10) + (unit(i + 1) - 0xDC00);
            ++i;
        } else if (IsHighSurrogate(c) || IsLowSurrogate(c)) {
            c = kReplacement;
        }
        out = PutUtf8(c, out);
    }
    return out;
}

} // namespace

bool CTextTable::Start(std::size_t length, std::uint32_t& position)
{
    const std::size_t needed = length + (length < kLongText ? 2 : 4);
    if (!m_ok || needed > kBlockMask + 1)
        return m_ok = false;
    if (m_blocks.empty() || m_blocks.back().size() + needed > kBlockMask + 1) {
        if (m_blocks.size() == kMaxBlocks)
            return m_ok = false;
        m_blocks.emplace_back();
        m_blocks.back().reserve(kBlockMask + 1);
    }
    std::string& block = m_blocks.back();
    position = static_cast<std::uint32_t>((m_blocks.size() - 1) << kBlockShift | block.size());
    if (length >= kLongText) {
        block.push_back(static_cast<char>((length >> 16) & 0xFF));
        block.push_back(static_cast<char>(0x80 | length >> 24));
    }
    block.push_back(static_cast<char>(length & 0xFF));
    block.push_back(static_cast<char>((length >> 8) & 0xFF));
    return true;
}

std::uint32_t CTextTable::Store(std::string_view utf8, bool wide)
{
    const auto index = static_cast<std::uint32_t>(m_positions.size());
    m_positions.push_back(0);
    m_wide.push_back(wide);
    if (Start(utf8.size(), m_positions[index]))
        m_blocks.back().append(utf8);
    return index;
}

std::uint32_t CTextTable::AddLatin1(const unsigned char* chars, std::size_t count)
{
    if (m_encoded.size() < 2 * count)
        m_encoded.resize(2 * count);
    char* end = EncodeUtf8(count, [chars](std::size_t i) { return char32_t{chars[i]}; }, m_encoded.data());
    return Store({m_encoded.data(), static_cast<std::size_t>(end - m_encoded.data())}, false);
}

std::uint32_t CTextTable::AddUtf16Le(const unsigned char* bytes, std::size_t count)
{
    if (m_encoded.size() < 3 * count)
        m_encoded.resize(3 * count);
    char* end = EncodeUtf8(
        count, [bytes](std::size_t i) { return static_cast<char32_t>(bytes[2 * i] | bytes[2 * i + 1] << 8); },
        m_encoded.data());
    return Store({m_encoded.data(), static_cast<std::size_t>(end - m_encoded.data())}, true);
}

std::uint32_t CTextTable::Add(std::u16string_view units, bool wide)
{
    if (m_encoded.size() < 3 * units.size())
        m_encoded.resize(3 * units.size());
    char* end = EncodeUtf8(units.size(), [units](std::size_t i) { return char32_t{units[i]}; }, m_encoded.data());
    return Store({m_encoded.data(), static_cast<std::size_t>(end - m_encoded.data())}, wide);
}
