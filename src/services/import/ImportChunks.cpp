/*
 * Turns a chunk number into a half-open range of sheet rows by arithmetic alone.
 */
#include "services/import/ImportChunks.h"

#include <algorithm>

CImportChunks::CImportChunks(std::size_t sheetRowCount, int rowsPerChunk)
    : m_dataRows(sheetRowCount > kFirstDataRow ? sheetRowCount - kFirstDataRow : 0),
      m_rowsPerChunk(rowsPerChunk < 1 ? 1 : static_cast<std::size_t>(rowsPerChunk))
{
}

CImportChunks::Rows CImportChunks::Chunk(std::size_t k) const
{
    const std::size_t last = kFirstDataRow + m_dataRows;
    // With 10 sheet rows and 7 per chunk, chunk 1 starts at min(3 + 7, 10) = 10 and is empty.
    const std::size_t first = std::min(kFirstDataRow + k * m_rowsPerChunk, last);
    return {first, std::min(first + m_rowsPerChunk, last)};
}
