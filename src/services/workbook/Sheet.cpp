/*
 * Rebuilds full cells from a compact store that keeps a flags byte and a 32-bit value for each.
 */
#include "services/workbook/Sheet.h"

#include "services/workbook/RkNumber.h"

CCell CSheet::Expand(std::size_t index) const
{
    const std::uint8_t flags = m_cells.Flags(index);
    const std::uint32_t value = m_cells.Value(index);
    // The low three bits hold the kind and the next three a formula's result kind, which then
    // decides how the value is read: as the integer itself, an RK number, or an index into the
    // numbers or texts.
    const auto kind = static_cast<CellKind>(flags & 0x07);
    const auto resultKind = static_cast<CellKind>((flags >> 3) & 0x07);
    switch (kind == CellKind::Formula ? resultKind : kind) {
    case CellKind::Integer:
        return {kind, resultKind, static_cast<std::int32_t>(value), 0.0, {}};
    case CellKind::Number:
        return {kind, resultKind, 0, (flags & kRkValue) ? RkNumber::Decode(value).number : m_numbers[value], {}};
    case CellKind::Text8:
    case CellKind::Text16:
        return {kind, resultKind, 0, 0.0, (flags & kLocalText) ? m_local.Text(value) : m_shared->TextAt(value)};
    default:
        return {kind, resultKind, 0, 0.0, {}};
    }
}

std::optional<CCell> CSheet::GetCell(std::size_t row, std::size_t column) const
{
    if (row >= kMaxRows || column >= kMaxColumns)
        return std::nullopt;
    const std::size_t index = m_cells.Find(row, column);
    // A position in range without a stored cell gives a default cell, not nothing.
    return index == CCellStore::kNone ? CCell{} : Expand(index);
}
