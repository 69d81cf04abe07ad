/*
 * Builds each number byte by byte from a raw pointer, so the integers come out the same whatever
 * the host's byte order; the caller must know that the 2, 4 or 8 bytes are readable.
 */
#pragma once

#include <cstdint>
#include <cstring>

// Numbers in workbook files are little-endian and not aligned.
namespace LittleEndian {

inline std::uint16_t U16(const unsigned char* p) { return static_cast<std::uint16_t>(p[0] | p[1] << 8); }

inline std::uint32_t U32(const unsigned char* p)
{
    // Widened before shifting, as a top byte of 0x80 or more would not fit a signed int.
    return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8
        | static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

inline std::uint64_t U64(const unsigned char* p)
{
    return static_cast<std::uint64_t>(U32(p)) | static_cast<std::uint64_t>(U32(p + 4)) << 32;
}

inline double F64(const unsigned char* p)
{
    const std::uint64_t bits = U64(p);
    double value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

} // namespace LittleEndian
