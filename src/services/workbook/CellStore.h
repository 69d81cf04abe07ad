#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// The cells of a sheet in six bytes each (a 32-bit value, the column and a byte of flags),
// in order of row and column, with an index of where each row starts. Workbooks write
// their cells in that order, so rows need not be stored; cells that come out of order are
// put in place at the end.
class CCellStore {
public:
    static constexpr std::size_t kNone = static_cast<std::size_t>(-1);

    void Reserve(std::size_t cells);
    void Append(std::uint16_t row, std::uint8_t column, std::uint8_t flags, std::uint32_t value)
    {
        // Most cells come right after the one before, in its row.
        if (m_ordered && row == m_lastRow && column > m_lastColumn) {
            m_lastColumn = column;
            m_values.push_back(value);
            m_meta.push_back(static_cast<std::uint16_t>(column | flags << 8));
            return;
        }
        AppendElsewhere(row, column, flags, value);
    }
    // Sorts cells that came out of order (of two at one place the later counts) and closes
    // the row index. Nothing may be appended after.
    void Finish();

    std::size_t Size() const { return m_values.size(); }
    std::uint8_t Column(std::size_t index) const { return static_cast<std::uint8_t>(m_meta[index] & 0xFF); }
    std::uint8_t Flags(std::size_t index) const { return static_cast<std::uint8_t>(m_meta[index] >> 8); }
    std::uint32_t Value(std::size_t index) const { return m_values[index]; }
    void Set(std::size_t index, std::uint8_t flags, std::uint32_t value)
    {
        m_values[index] = value;
        m_meta[index] = static_cast<std::uint16_t>((m_meta[index] & 0xFF) | flags << 8);
    }
    // The cells of a row: indices first up to last, and the column of the first.
    struct Row {
        std::size_t first = 0;
        std::size_t last = 0;
        std::size_t firstColumn = 0;
    };
    Row RowCells(std::size_t row) const
    {
        if (row + 1 >= m_rowStarts.size() || m_rowStarts[row] == m_rowStarts[row + 1])
            return {};
        return {m_rowStarts[row], m_rowStarts[row + 1], Column(m_rowStarts[row])};
    }
    // Index of the cell at column in the row, or kNone.
    std::size_t FindInRow(const Row& cells, std::size_t column) const
    {
        // Most rows have no gaps, so the column usually gives the place directly.
        const std::size_t guess = cells.first + (column - cells.firstColumn);
        if (column >= cells.firstColumn && guess < cells.last && Column(guess) == column)
            return guess;
        return cells.first == cells.last ? kNone : Search(cells.first, cells.last, column);
    }
    // Index of the cell at row and column, or kNone.
    std::size_t Find(std::size_t row, std::size_t column) const { return FindInRow(RowCells(row), column); }

private:
    void AppendElsewhere(std::uint16_t row, std::uint8_t column, std::uint8_t flags, std::uint32_t value);
    void KeepRows();
    std::size_t Search(std::size_t first, std::size_t last, std::size_t column) const;

    std::vector<std::uint32_t> m_values;
    std::vector<std::uint16_t> m_meta; // column | flags << 8
    // m_rowStarts[r]: index of the first cell of row r or a later row.
    std::vector<std::uint32_t> m_rowStarts;
    // Each cell's row, kept only once cells have come out of order.
    std::vector<std::uint16_t> m_rows;
    bool m_ordered = true;
    int m_lastRow = -1;
    int m_lastColumn = -1;
};
