#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

class CRecordReader;

// Reads a structure that may go on in the CONTINUE records after its own record, as long
// strings do. Where characters go on in a new record, that record starts with a byte
// telling their width afresh.
class CContinuedReader {
public:
    // Starts at offset `at` of the reader's current record.
    CContinuedReader(CRecordReader& reader, std::size_t at);

    // Bytes that carry on across records without a width byte (counts, flags, runs).
    bool Bytes(void* dest, std::size_t count);
    bool Skip(std::uint64_t count);
    bool U8(std::uint8_t& value);
    bool U16(std::uint16_t& value);
    bool U32(std::uint32_t& value);

    // count characters, the first of them wide (2 bytes) or not, as UTF-16 units.
    bool Chars(std::size_t count, bool wide, std::u16string& out);
    // When the next count bytes lie in the current record, a pointer to them (consumed).
    const unsigned char* Contiguous(std::size_t count)
    {
        if (count > m_size - m_pos)
            return nullptr;
        const unsigned char* at = m_data + m_pos;
        m_pos += count;
        return at;
    }

    // True when the current record is used up and the next record is not a CONTINUE
    // (that record is left for the caller).
    bool AtEnd();
    // Passes over the rest of the current record and the CONTINUE records after it.
    void SkipToEnd();

private:
    bool NextContinue();

    CRecordReader& m_reader;
    const unsigned char* m_data;
    std::size_t m_size;
    std::size_t m_pos;
};
