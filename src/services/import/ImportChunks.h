#pragma once

#include <cstddef>

// How an import cuts a sheet's data rows into upload requests. The first row holds the
// headings and the next two are notes, so data rows begin at row index 3. With n data rows
// and m rows per request there are n / m + 1 chunks, each row in exactly one of them, in
// order; when m divides n the last chunk is empty (the server expects it). A sheet without
// data rows has no chunks at all.
class CImportChunks {
public:
    static constexpr std::size_t kFirstDataRow = 3;
    // The most JSON text one request may carry. A chunk beyond it is never sent: a sheet's
    // shape (long headings, many rows declared and none stored) can make a chunk far
    // larger than its workbook.
    static constexpr std::size_t kMaxJsonBytes = 16 * 1024 * 1024;

    struct Rows {
        std::size_t first; // sheet row index of the first row
        std::size_t end;   // one past the last row; equal to first for an empty chunk
    };

    // rowsPerChunk as the page gave it; below 1 it is taken as 1.
    CImportChunks(std::size_t sheetRowCount, int rowsPerChunk);

    std::size_t DataRows() const { return m_dataRows; }
    std::size_t RowsPerChunk() const { return m_rowsPerChunk; }
    std::size_t Count() const { return m_dataRows == 0 ? 0 : m_dataRows / m_rowsPerChunk + 1; }
    // Chunk k, for k below Count().
    Rows Chunk(std::size_t k) const;

private:
    std::size_t m_dataRows;
    std::size_t m_rowsPerChunk;
};
