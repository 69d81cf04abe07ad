#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

class CByteSource;

// One stream of a compound file: its bytes lie in sectors (or mini sectors) scattered
// over the file, whose file offsets were resolved when the stream was opened.
class CCompoundStream {
public:
    CCompoundStream() = default;
    CCompoundStream(CByteSource* source, unsigned unitShift, std::vector<std::uint64_t> unitOffsets,
                    std::uint64_t size);

    std::uint64_t Size() const { return m_size; }
    // Reads exactly size bytes at position pos of the stream; false when they are not there.
    bool Read(std::uint64_t pos, void* dest, std::size_t size) const;

private:
    CByteSource* m_source = nullptr;
    unsigned m_unitShift = 0;
    std::vector<std::uint64_t> m_unitOffsets;
    std::uint64_t m_size = 0;
};
