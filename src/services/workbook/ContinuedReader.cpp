/*
 * Presents a record and the CONTINUE records after it as one run of bytes. The reading methods use
 * up the current record and call NextContinue for more, which moves the shared CRecordReader on.
 * Chars differs from the others in that it takes a width byte at the start of each record it moves
 * into.
 */
#include "services/workbook/ContinuedReader.h"

#include "services/workbook/RecordReader.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr std::uint16_t kContinue = 0x003C;

} // namespace

// An offset past the record's end is clamped, so m_size - m_pos never wraps.
CContinuedReader::CContinuedReader(CRecordReader& reader, std::size_t at)
    : m_reader(reader), m_data(reader.Data()), m_size(reader.Size()), m_pos(std::min(at, reader.Size()))
{
}

bool CContinuedReader::NextContinue()
{
    if (!m_reader.Next())
        return false;
    if (m_reader.Type() != kContinue) {
        // Put back so that the caller's next call to Next finds it.
        m_reader.Unread();
        return false;
    }
    m_data = m_reader.Data();
    m_size = m_reader.Size();
    m_pos = 0;
    return true;
}

bool CContinuedReader::AtEnd()
{
    // A loop, since a CONTINUE record may be empty and another may follow.
    while (m_pos == m_size)
        if (!NextContinue())
            return true;
    return false;
}

void CContinuedReader::SkipToEnd()
{
    do
        m_pos = m_size;
    while (NextContinue());
}

bool CContinuedReader::Bytes(void* dest, std::size_t count)
{
    auto* out = static_cast<unsigned char*>(dest);
    while (count > 0) {
        // An empty CONTINUE record gives a chunk of 0, and the loop goes round to the next.
        if (m_pos == m_size && !NextContinue())
            return false;
        const std::size_t chunk = std::min(count, m_size - m_pos);
        std::memcpy(out, m_data + m_pos, chunk);
        out += chunk;
        m_pos += chunk;
        count -= chunk;
    }
    return true;
}

bool CContinuedReader::Skip(std::uint64_t count)
{
    while (count > 0) {
        if (m_pos == m_size && !NextContinue())
            return false;
        const std::size_t chunk = static_cast<std::size_t>(std::min<std::uint64_t>(count, m_size - m_pos));
        m_pos += chunk;
        count -= chunk;
    }
    return true;
}

bool CContinuedReader::U8(std::uint8_t& value) { return Bytes(&value, 1); }

bool CContinuedReader::U16(std::uint16_t& value)
{
    unsigned char bytes[2];
    if (!Bytes(bytes, 2))
        return false;
    value = static_cast<std::uint16_t>(bytes[0] | bytes[1] << 8);
    return true;
}

bool CContinuedReader::U32(std::uint32_t& value)
{
    unsigned char bytes[4];
    if (!Bytes(bytes, 4))
        return false;
    value = static_cast<std::uint32_t>(bytes[0]) | static_cast<std::uint32_t>(bytes[1]) << 8
        | static_cast<std::uint32_t>(bytes[2]) << 16 | static_cast<std::uint32_t>(bytes[3]) << 24;
    return true;
}

bool CContinuedReader::Chars(std::size_t count, bool wide, std::u16string& out)
{
    out.clear();
    out.reserve(count);
    while (out.size() < count) {
        if (m_pos == m_size) {
            if (!NextContinue() || m_size == 0)
                return false;
            // Replaces the caller's width even when no character has been read yet.
            wide = (m_data[0] & 0x01) != 0;
            m_pos = 1;
        }
        const std::size_t width = wide ? 2 : 1;
        const std::size_t take = std::min(count - out.size(), (m_size - m_pos) / width);
        // Nothing fits when a wide character has only one byte left in the record; characters are
        // not joined across records.
        if (take == 0)
            return false;
        const unsigned char* at = m_data + m_pos;
        for (std::size_t i = 0; i < take; ++i)
            out.push_back(wide ? static_cast<char16_t>(at[2 * i] | at[2 * i + 1] << 8) : static_cast<char16_t>(at[i]));
        m_pos += take * width;
    }
    return true;
}
