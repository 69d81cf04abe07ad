/*
 * Stores cells as parallel value and meta arrays, with the rows given by where each one starts.
 * While cells arrive in ascending row and column order only m_rowStarts is kept; the first one out
 * of order switches to a row number per cell. Finish, called once after the last cell, sorts if
 * needed and closes the row starts.
 */
#include "services/workbook/CellStore.h"

#include <algorithm>
#include <numeric>

void CCellStore::Reserve(std::size_t cells)
{
    m_values.reserve(cells);
    m_meta.reserve(cells);
}

// Expands the row starts into one row number per cell: starts 0, 2, 2 with three cells give rows
// 0, 0, 2.
void CCellStore::KeepRows()
{
    m_ordered = false;
    m_rows.resize(m_values.size());
    for (std::size_t row = 0; row < m_rowStarts.size(); ++row) {
        const std::size_t end = row + 1 < m_rowStarts.size() ? m_rowStarts[row + 1] : m_values.size();
        std::fill(m_rows.begin() + m_rowStarts[row], m_rows.begin() + end, static_cast<std::uint16_t>(row));
    }
}

void CCellStore::AppendElsewhere(std::uint16_t row, std::uint8_t column, std::uint8_t flags, std::uint32_t value)
{
    if (m_ordered) {
        if (row > m_lastRow) {
            // Skipped rows get the same start as the new one and so are empty: going from row 0
            // with two cells to row 3 gives starts 0, 2, 2, 2.
            m_rowStarts.resize(std::size_t{row} + 1, static_cast<std::uint32_t>(m_values.size()));
            // An equal column counts as out of order too, so that a repeated cell reaches the sort
            // in Finish, which drops the older one.
            m_lastRow = row;
        } else if (row < m_lastRow || column <= m_lastColumn) {
            KeepRows();
        }
        m_lastColumn = column;
    }
    // Tested again because KeepRows may just have cleared m_ordered; this cell then needs its row
    // number as well.
    if (!m_ordered)
        m_rows.push_back(row);
    m_values.push_back(value);
    // The column is the low byte and the flags the high one: column 5 with flags 2 gives 0x0205.
    m_meta.push_back(static_cast<std::uint16_t>(column | flags << 8));
}

void CCellStore::Finish()
{
    if (!m_ordered) {
        std::vector<std::uint32_t> order(m_values.size());
        std::iota(order.begin(), order.end(), 0u);
        const auto key = [this](std::uint32_t i) { return static_cast<std::uint32_t>(m_rows[i]) << 8 | Column(i); };
        // Stability keeps cells of equal key in the order written, so the last of a run is the
        // newest.
        std::stable_sort(order.begin(), order.end(), [&key](std::uint32_t a, std::uint32_t b) { return key(a) < key(b); });
        std::vector<std::uint32_t> values;
        std::vector<std::uint16_t> meta;
        std::vector<std::uint16_t> rows;
        for (std::size_t at = 0; at < order.size(); ++at) {
            // Of cells at one place, the one written last counts.
            if (at + 1 < order.size() && key(order[at]) == key(order[at + 1]))
                continue;
            values.push_back(m_values[order[at]]);
            meta.push_back(m_meta[order[at]]);
            rows.push_back(m_rows[order[at]]);
        }
        m_values = std::move(values);
        m_meta = std::move(meta);
        m_rowStarts.assign(rows.empty() ? 0 : std::size_t{rows.back()} + 1, 0);
        std::size_t at = 0;
        for (std::size_t row = 0; row < m_rowStarts.size(); ++row) {
            while (at < rows.size() && rows[at] < row)
                ++at;
            // Each row starts at its first cell, or at the next row's when it has none.
            m_rowStarts[row] = static_cast<std::uint32_t>(at);
        }
        m_rows = {};
        m_ordered = true;
    }
    // A closing entry, so that the last row also ends where the following start lies.
    m_rowStarts.push_back(static_cast<std::uint32_t>(m_values.size()));
}

// Finds the first cell in [first, last) whose column is not below the one sought; the columns
// there must ascend.
std::size_t CCellStore::Search(std::size_t first, std::size_t last, std::size_t column) const
{
    std::size_t low = first;
    std::size_t high = last;
    while (low < high) {
        const std::size_t middle = low + (high - low) / 2;
        if (Column(middle) < column)
            low = middle + 1;
        else
            high = middle;
    }
    // The bound is tested first, as low may equal last, which is outside the range.
    return low < last && Column(low) == column ? low : kNone;
}
