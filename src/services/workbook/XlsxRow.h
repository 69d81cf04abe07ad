#pragma once

#include "services/workbook/Cell.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

// The cells of one row of an .xlsx sheet that hold something, in column order. Texts are
// views into the shared strings or into the reader of the row, valid until it reads on.
class CXlsxRow {
public:
    std::size_t Index() const { return m_index; }
    const std::vector<std::pair<std::uint32_t, CCell>>& Cells() const { return m_cells; }
    // The cell at column, of kind None where there is none.
    CCell CellAt(std::size_t column) const
    {
        // Most rows have no gaps, so the column usually gives the place directly.
        if (column < m_cells.size() && m_cells[column].first == column)
            return m_cells[column].second;
        const auto at = std::lower_bound(m_cells.begin(), m_cells.end(), column,
                                         [](const auto& cell, std::size_t c) { return cell.first < c; });
        return at != m_cells.end() && at->first == column ? at->second : CCell{};
    }

private:
    friend class CXlsxSheetHandler;
    friend class CXlsxSheet;
    std::size_t m_index = 0;
    std::vector<std::pair<std::uint32_t, CCell>> m_cells;
};
