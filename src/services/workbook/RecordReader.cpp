/*
 * Serves the records that the inline Next() does not find wholly in the current block.
 * NextFromStream has Ensure load the header and then the whole record, and only then sets the
 * current record and moves m_next on.
 */
#include "services/workbook/RecordReader.h"

#include "services/workbook/CompoundStream.h"
#include "services/workbook/LittleEndian.h"

#include <algorithm>

namespace {

// Larger than any record (4 + 65535 bytes), so one refill always holds a whole record.
constexpr std::size_t kBlockSize = 256 * 1024;

} // namespace

CRecordReader::CRecordReader(const CCompoundStream& stream, std::uint64_t start)
    : m_stream(stream), m_next(start)
{
}

std::uint64_t CRecordReader::BytesLeft() const { return m_stream.Size() - m_next; }

bool CRecordReader::Ensure(std::uint64_t pos, std::size_t size)
{
    if (pos >= m_bufferPos && pos + size <= m_bufferPos + m_bufferSize)
        return true;
    // Compared by subtraction, so that a large pos cannot make the sum wrap.
    if (pos > m_stream.Size() || size > m_stream.Size() - pos)
        return false;
    const std::size_t length = static_cast<std::size_t>(std::min<std::uint64_t>(kBlockSize, m_stream.Size() - pos));
    m_buffer.resize(std::max(m_buffer.size(), length));
    m_bufferPos = pos;
    // Zero until the read succeeds, so a failed read leaves no stale bytes that count as loaded.
    m_bufferSize = 0;
    if (!m_stream.Read(pos, m_buffer.data(), length))
        return false;
    m_bufferSize = length;
    return true;
}

bool CRecordReader::NextFromStream()
{
    if (m_broken)
        return false;
    if (m_next >= m_stream.Size())
        return false;
    if (!Ensure(m_next, kHeaderSize)) {
        m_broken = true;
        return false;
    }
    // Type and size are copied out before the second Ensure, which may refill the buffer; m_data
    // is likewise worked out only after it.
    const unsigned char* header = m_buffer.data() + (m_next - m_bufferPos);
    const std::uint16_t type = LittleEndian::U16(header);
    const std::size_t size = LittleEndian::U16(header + 2);
    if (!Ensure(m_next, kHeaderSize + size)) {
        m_broken = true;
        return false;
    }
    m_offset = m_next;
    m_type = type;
    m_size = size;
    m_data = m_buffer.data() + (m_next - m_bufferPos) + kHeaderSize;
    m_next += kHeaderSize + size;
    return true;
}
