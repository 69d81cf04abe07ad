/*
 * Maps a range of stream positions to file offsets through the unit table, and reads it piece by
 * piece from the source.
 */
#include "services/workbook/CompoundStream.h"

#include "services/workbook/ByteSource.h"

#include <algorithm>
#include <utility>

CCompoundStream::CCompoundStream(CByteSource* source, unsigned unitShift, std::vector<std::uint64_t> unitOffsets,
                                 std::uint64_t size)
    : m_source(source), m_unitShift(unitShift), m_unitOffsets(std::move(unitOffsets)), m_size(size)
{
}

bool CCompoundStream::Read(std::uint64_t pos, void* dest, std::size_t size) const
{
    // Subtracting instead of adding pos and size keeps a huge size from wrapping past the check.
    if (pos > m_size || size > m_size - pos)
        return false;
    auto* out = static_cast<unsigned char*>(dest);
    const std::uint64_t unitSize = std::uint64_t{1} << m_unitShift;
    while (size > 0) {
        std::size_t unit = static_cast<std::size_t>(pos >> m_unitShift);
        // With 512-byte units, position 700 is byte 188 of unit 1, which leaves 324 bytes for the
        // first run.
        const std::uint64_t fileOffset = m_unitOffsets[unit] + (pos & (unitSize - 1));
        // Sectors that follow each other in the file are read in one go.
        std::uint64_t run = unitSize - (pos & (unitSize - 1));
        while (run < size && unit + 1 < m_unitOffsets.size()
               && m_unitOffsets[unit + 1] == m_unitOffsets[unit] + unitSize) {
            run += unitSize;
            ++unit;
        }
        const std::size_t chunk = static_cast<std::size_t>(std::min<std::uint64_t>(run, size));
        // A failure here may come after earlier pieces were written to dest.
        if (!m_source->ReadAt(fileOffset, out, chunk))
            return false;
        out += chunk;
        pos += chunk;
        size -= chunk;
    }
    return true;
}
