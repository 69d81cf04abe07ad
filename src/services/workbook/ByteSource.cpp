/*
 * Serves bounded reads at any offset from a file or from a memory buffer. OpenFile and SetBuffer
 * each replace the former source, and m_fromFile tells ReadAt which one to use.
 */
#include "services/workbook/ByteSource.h"

#include <cstring>

bool CByteSource::OpenFile(const std::filesystem::path& path)
{
    m_buffer.clear();
    m_file.close();
    // Closing a stream that has no file open sets its fail bit, which is reset here.
    m_file.clear();
    m_fromFile = true;
    // After a failed open the size stays 0, so reads of one byte or more are refused.
    m_size = 0;
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error))
        return false;
    m_file.open(path, std::ios::binary);
    if (!m_file)
        return false;
    m_file.seekg(0, std::ios::end);
    const std::streamoff end = m_file.tellg();
    if (end < 0)
        return false;
    m_size = static_cast<std::uint64_t>(end);
    return true;
}

void CByteSource::SetBuffer(std::string bytes)
{
    m_file.close();
    m_fromFile = false;
    m_buffer = std::move(bytes);
    m_size = m_buffer.size();
}

bool CByteSource::ReadAt(std::uint64_t offset, void* dest, std::size_t size)
{
    // Subtracting after the first test cannot wrap, while offset + size could. Of 100 bytes, 10 at
    // offset 90 pass and 11 do not.
    if (offset > m_size || size > m_size - offset)
        return false;
    if (size == 0)
        return true;
    if (!m_fromFile) {
        std::memcpy(dest, m_buffer.data() + offset, size);
        return true;
    }
    // An earlier short read leaves error bits that would make the seek fail.
    m_file.clear();
    m_file.seekg(static_cast<std::streamoff>(offset));
    m_file.read(static_cast<char*>(dest), static_cast<std::streamsize>(size));
    return m_file.gcount() == static_cast<std::streamsize>(size);
}
