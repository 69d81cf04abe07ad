#include "services/workbook/Sheet.h"

#include <algorithm>

namespace {

std::uint32_t Key(std::uint16_t row, std::uint8_t column) { return static_cast<std::uint32_t>(row) << 8 | column; }

} // namespace

std::string_view CSheet::TextOf(const StoredCell& stored) const
{
    const CTextTable& table = stored.LocalText() ? m_local : *m_shared;
    return table.Text(stored.value);
}

CCell CSheet::Expand(const StoredCell& stored) const
{
    const CellKind kind = stored.Kind();
    const CellKind resultKind = stored.ResultKind();
    switch (kind == CellKind::Formula ? resultKind : kind) {
    case CellKind::Integer:
        return {kind, resultKind, static_cast<std::int32_t>(stored.value), 0.0, {}};
    case CellKind::Number:
        return {kind, resultKind, 0, m_numbers[stored.value], {}};
    case CellKind::Text8:
    case CellKind::Text16:
        return {kind, resultKind, 0, 0.0, TextOf(stored)};
    default:
        return {kind, resultKind, 0, 0.0, {}};
    }
}

std::optional<CCell> CSheet::GetCell(std::size_t row, std::size_t column) const
{
    if (row >= kMaxRows || column >= kMaxColumns)
        return std::nullopt;
    if (row + 1 >= m_rowStarts.size())
        return CCell{};
    const StoredCell* first = m_cells.data() + m_rowStarts[row];
    const StoredCell* last = m_cells.data() + m_rowStarts[row + 1];
    if (first == last)
        return CCell{};
    // Most rows have no gaps, so the column usually gives the place directly.
    const std::size_t offset = column - first->column;
    if (column >= first->column && offset < static_cast<std::size_t>(last - first)
        && first[offset].column == column)
        return Expand(first[offset]);
    const StoredCell* found = std::lower_bound(first, last, column, [](const StoredCell& cell, std::size_t c) {
        return cell.column < c;
    });
    if (found != last && found->column == column)
        return Expand(*found);
    return CCell{};
}

void CSheet::Index()
{
    const auto before = [](const StoredCell& a, const StoredCell& b) {
        return Key(a.row, a.column) < Key(b.row, b.column);
    };
    const auto notBefore = [&before](const StoredCell& a, const StoredCell& b) { return !before(a, b); };
    if (std::adjacent_find(m_cells.begin(), m_cells.end(), notBefore) != m_cells.end()) {
        std::stable_sort(m_cells.begin(), m_cells.end(), before);
        // Of cells at one place the last one written counts.
        std::vector<StoredCell> unique;
        unique.reserve(m_cells.size());
        for (const StoredCell& cell : m_cells) {
            if (!unique.empty() && Key(unique.back().row, unique.back().column) == Key(cell.row, cell.column))
                unique.back() = cell;
            else
                unique.push_back(cell);
        }
        m_cells = std::move(unique);
    }
    const std::size_t rows = m_cells.empty() ? 0 : std::size_t{m_cells.back().row} + 1;
    m_rowStarts.assign(rows + 1, 0);
    std::size_t at = 0;
    for (std::size_t row = 0; row <= rows; ++row) {
        while (at < m_cells.size() && m_cells[at].row < row)
            ++at;
        m_rowStarts[row] = static_cast<std::uint32_t>(at);
    }
}
