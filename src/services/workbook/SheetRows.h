#pragma once

#include "services/workbook/Cell.h"

#include <cstddef>
#include <span>

// A worksheet's rows as the import reads them, whichever reader loaded the workbook: its
// used size, and the cells of a row. Texts are views that live as long as the workbook,
// or, for a sheet read as a stream, until the next row is asked for.
class CSheetRows {
public:
    // The most rows and columns an .xls sheet can have.
    static constexpr std::size_t kMaxRows = 65536;
    static constexpr std::size_t kMaxColumns = 256;

    // Last used row and column plus one.
    virtual std::size_t RowCount() const = 0;
    virtual std::size_t ColumnCount() const = 0;
    // The most rows and columns the sheet's format can have: an .xlsx sheet has more.
    virtual std::size_t RowLimit() const { return kMaxRows; }
    virtual std::size_t ColumnLimit() const { return kMaxColumns; }
    // The cells of row (below RowLimit()) in the given columns (each below ColumnLimit()),
    // one for each, of kind None where there is no value. A sheet read as a stream throws
    // std::runtime_error when it can no longer be read.
    virtual void RowCells(std::size_t row, std::span<const std::size_t> columns, std::span<CCell> cells) const = 0;

protected:
    CSheetRows() = default;
    CSheetRows(const CSheetRows&) = default;
    CSheetRows& operator=(const CSheetRows&) = default;
    ~CSheetRows() = default;
};
