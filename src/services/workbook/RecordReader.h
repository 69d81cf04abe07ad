#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

class CCompoundStream;

// Walks the records of a workbook stream (a type, a 16-bit size and that many bytes),
// reading the stream in large blocks. A record's data stays valid until the next call.
class CRecordReader {
public:
    CRecordReader(const CCompoundStream& stream, std::uint64_t start);

    // Moves to the next record. False at the end of the stream, or when the stream ends
    // inside a record or cannot be read (then Broken() tells).
    bool Next()
    {
        // Most records lie wholly in the block read last.
        const std::uint64_t end = m_bufferPos + m_bufferSize;
        if (m_next >= m_bufferPos && m_next + kHeaderSize <= end) {
            const unsigned char* header = m_buffer.data() + (m_next - m_bufferPos);
            const std::size_t size = header[2] | header[3] << 8;
            if (m_next + kHeaderSize + size <= end) {
                m_offset = m_next;
                m_type = static_cast<std::uint16_t>(header[0] | header[1] << 8);
                m_size = size;
                m_data = header + kHeaderSize;
                m_next += kHeaderSize + size;
                return true;
            }
        }
        return NextFromStream();
    }
    // Makes the next call of Next() give the current record again.
    void Unread() { m_next = m_offset; }
    bool Broken() const { return m_broken; }

    std::uint16_t Type() const { return m_type; }
    const unsigned char* Data() const { return m_data; }
    std::size_t Size() const { return m_size; }
    // Stream position of the current record's header.
    std::uint64_t Offset() const { return m_offset; }
    // Bytes of the stream after the current record.
    std::uint64_t BytesLeft() const;

private:
    static constexpr std::size_t kHeaderSize = 4;

    bool NextFromStream();
    bool Ensure(std::uint64_t pos, std::size_t size);

    const CCompoundStream& m_stream;
    std::vector<unsigned char> m_buffer;
    std::uint64_t m_bufferPos = 0;
    std::size_t m_bufferSize = 0;
    std::uint64_t m_next;
    std::uint64_t m_offset = 0;
    std::uint16_t m_type = 0;
    const unsigned char* m_data = nullptr;
    std::size_t m_size = 0;
    bool m_broken = false;
};
