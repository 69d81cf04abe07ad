#pragma once

#include "services/workbook/Cell.h"
#include "services/workbook/CellStore.h"
#include "services/workbook/RkNumber.h"
#include "services/workbook/SheetRows.h"
#include "services/workbook/TextTable.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

// One worksheet of a loaded workbook: its used size and its cells. Blanks are not kept, so
// memory follows the cells that hold something.
class CSheet final : public CSheetRows {
public:
    explicit CSheet(const CTextTable& sharedStrings) : m_shared(&sharedStrings) {}

    // Last used row and column plus one, as the sheet's dimensions give them (widened to
    // take in any cell that lies outside them).
    std::size_t RowCount() const override { return m_rowCount; }
    std::size_t ColumnCount() const override { return m_columnCount; }
    // The cell at row and column (of kind None where there is no value), or nothing
    // beyond the last row (65535) or column (255) a workbook can have.
    std::optional<CCell> GetCell(std::size_t row, std::size_t column) const
    {
        if (row >= kMaxRows || column >= kMaxColumns)
            return std::nullopt;
        return CellAt(row, column);
    }
    // The same for a row and column known to lie within those a workbook can have, for
    // readers of many cells.
    CCell CellAt(std::size_t row, std::size_t column) const
    {
        const std::size_t index = m_cells.Find(row, column);
        return index == CCellStore::kNone ? CCell{} : Expand(index);
    }

    // The cells of one row below kMaxRows, for readers of many of them.
    class CRow {
    public:
        // The cell at column (below kMaxColumns), of kind None where there is no value.
        CCell CellAt(std::size_t column) const
        {
            const std::size_t index = m_sheet.m_cells.FindInRow(m_cells, column);
            return index == CCellStore::kNone ? CCell{} : m_sheet.Expand(index);
        }

    private:
        friend class CSheet;
        CRow(const CSheet& sheet, std::size_t row) : m_sheet(sheet), m_cells(sheet.m_cells.RowCells(row)) {}

        const CSheet& m_sheet;
        CCellStore::Row m_cells;
    };
    CRow Row(std::size_t row) const { return {*this, row}; }

    void RowCells(std::size_t row, std::span<const std::size_t> columns, std::span<CCell> cells) const override
    {
        const CRow cellsOfRow = Row(row);
        for (std::size_t i = 0; i < columns.size(); ++i)
            cells[i] = cellsOfRow.CellAt(columns[i]);
    }

private:
    friend class CSheetReader;

    // A stored cell's flags: its kind, the kind of a formula's result, whether its text is
    // the sheet's own (kept by index) or shared (kept by position in the shared texts),
    // whether its number is kept as the workbook's RK value.
    static constexpr std::uint8_t kLocalText = 0x40;
    static constexpr std::uint8_t kRkValue = 0x80;
    // While the sheet is read, a shared text is kept by its index, flagged with the bit
    // that no text otherwise has; the reader then puts its position and width in place.
    static constexpr std::uint8_t kSharedIndex = 0x80;
    static std::uint8_t Flags(CellKind kind, CellKind resultKind = CellKind::None, std::uint8_t more = 0)
    {
        return static_cast<std::uint8_t>(static_cast<unsigned>(kind) | static_cast<unsigned>(resultKind) << 3 | more);
    }

    CCell Expand(std::size_t index) const
    {
        const std::uint8_t flags = m_cells.Flags(index);
        const std::uint32_t value = m_cells.Value(index);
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

    const CTextTable* m_shared;
    CTextTable m_local;
    CCellStore m_cells;
    std::vector<double> m_numbers;
    std::size_t m_rowCount = 0;
    std::size_t m_columnCount = 0;
};
