#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

// The bytes of a workbook file, read at given offsets: either an open file, so that a
// large workbook is never held in memory whole, or a buffer handed over by the caller.
class CByteSource {
public:
    bool OpenFile(const std::filesystem::path& path);
    void SetBuffer(std::string bytes);

    std::uint64_t Size() const { return m_size; }
    // Reads exactly size bytes at offset into dest; false when they are not all there.
    bool ReadAt(std::uint64_t offset, void* dest, std::size_t size);

private:
    std::ifstream m_file;
    std::string m_buffer;
    bool m_fromFile = false;
    std::uint64_t m_size = 0;
};
