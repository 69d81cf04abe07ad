#include "services/workbook/TextTable.h"

#include "platform/CodePage.h"


namespace {

// Long enough to make a conversion call cheap per character, short enough to stay in cache.
constexpr std::size_t kBatchUnits = 4096;

} // namespace

std::uint32_t CTextTable::NewEntry(bool wide)
{
    const auto index = static_cast<std::uint32_t>(m_positions.size());
    m_positions.push_back(0);
    m_wide.push_back(wide);
    return index;
}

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

void CTextTable::Place(std::uint32_t index, std::string_view ansi)
{
    if (Start(ansi.size(), m_positions[index]))
        m_blocks.back().append(ansi);
}

std::uint32_t CTextTable::StoreAscii(std::u16string_view units, bool wide)
{
    const std::uint32_t index = NewEntry(wide);
    if (!Start(units.size(), m_positions[index]))
        return index;
    std::string& block = m_blocks.back();
    for (char16_t unit : units)
        block.push_back(static_cast<char>(unit));
    return index;
}

// Converts units at once when all of their characters are known.
bool CTextTable::StoreKnown(std::uint32_t index, std::u16string_view units)
{
    const std::optional<std::size_t> length = m_chars.ConvertedLength(units);
    if (!length)
        return false;
    if (Start(*length, m_positions[index])) {
        std::string& block = m_blocks.back();
        const std::size_t at = block.size();
        block.resize(at + *length);
        m_chars.Convert(units, block.data() + at);
    }
    return true;
}

std::uint32_t CTextTable::AddLatin1(const unsigned char* chars, std::size_t count)
{
    std::size_t i = 0;
    while (i < count && chars[i] < 0x80)
        ++i;
    if (i < count) {
        m_units.assign(chars, chars + count);
        return Add(m_units, false);
    }
    const std::uint32_t index = NewEntry(false);
    Place(index, {reinterpret_cast<const char*>(chars), count});
    return index;
}

std::uint32_t CTextTable::AddUtf16Le(const unsigned char* bytes, std::size_t count)
{
    if (m_converted.size() < 2 * count)
        m_converted.resize(2 * count);
    if (const std::optional<std::size_t> length = m_chars.ConvertUtf16Le(bytes, count, m_converted.data())) {
        const std::uint32_t index = NewEntry(true);
        Place(index, {m_converted.data(), *length});
        return index;
    }
    m_units.resize(count);
    for (std::size_t i = 0; i < count; ++i)
        m_units[i] = static_cast<char16_t>(bytes[2 * i] | bytes[2 * i + 1] << 8);
    return Add(m_units, true);
}

std::uint32_t CTextTable::Add(std::u16string_view units, bool wide)
{
    bool ascii = true;
    bool hasZero = false;
    for (char16_t unit : units) {
        ascii = ascii && unit < 0x80;
        hasZero = hasZero || unit == 0;
    }
    if (ascii)
        return StoreAscii(units, wide);
    const std::uint32_t index = NewEntry(wide);
    // A zero unit would split the batch at the wrong place.
    if (hasZero) {
        Place(index, CodePage::Utf16ToAnsi(units));
        return index;
    }
    if (StoreKnown(index, units))
        return index;
    m_batch.append(units);
    m_batch.push_back(u'\0');
    m_batchEntries.push_back(index);
    if (m_batch.size() >= kBatchUnits)
        Flush();
    return index;
}

void CTextTable::Flush()
{
    if (m_batchEntries.empty())
        return;
    // Texts are joined with zero units, which convert to zero bytes and nothing else does.
    const std::string converted = CodePage::Utf16ToAnsi(m_batch);
    std::size_t start = 0;
    std::size_t unitStart = 0;
    std::size_t piece = 0;
    for (; piece < m_batchEntries.size(); ++piece) {
        const std::size_t end = converted.find('\0', start);
        if (end == std::string::npos)
            break;
        const std::string_view ansi = std::string_view(converted).substr(start, end - start);
        const std::size_t unitEnd = m_batch.find(u'\0', unitStart);
        m_chars.Learn(std::u16string_view(m_batch).substr(unitStart, unitEnd - unitStart), ansi);
        Place(m_batchEntries[piece], ansi);
        start = end + 1;
        unitStart = unitEnd + 1;
    }
    if (piece < m_batchEntries.size())
        m_ok = false;
    m_batch.clear();
    m_batchEntries.clear();
}
