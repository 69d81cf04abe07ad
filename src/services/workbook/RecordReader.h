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
    bool Next();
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
