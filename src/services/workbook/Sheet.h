#pragma once

#include "services/workbook/Cell.h"
#include "services/workbook/TextTable.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

// One worksheet of a loaded workbook: its used size and its cells. Cells are kept sorted
// by row and column, without blanks, so memory follows the cells that hold something.
class CSheet {
public:
    static constexpr std::size_t kMaxRows = 65536;
    static constexpr std::size_t kMaxColumns = 256;

    explicit CSheet(const CTextTable& sharedStrings) : m_shared(&sharedStrings) {}

    // Last used row and column plus one, as the sheet's dimensions give them (widened to
    // take in any cell that lies outside them).
    std::size_t RowCount() const { return m_rowCount; }
    std::size_t ColumnCount() const { return m_columnCount; }
    // The cell at row and column (of kind None where there is no value), or nothing
    // beyond the last row (65535) or column (255) a workbook can have.
    std::optional<CCell> GetCell(std::size_t row, std::size_t column) const;

private:
    friend class CSheetReader;

    // Eight bytes a cell: numbers, which need all eight, are kept apart and referred to.
    struct StoredCell {
        std::uint32_t value; // an integer, or the index of a number or text
        std::uint16_t row;
        std::uint8_t column;
        std::uint8_t flags; // kind, the kind of a formula's result, whether the text is the sheet's own

        static std::uint8_t Flags(CellKind kind, CellKind resultKind, bool localText)
        {
            return static_cast<std::uint8_t>(static_cast<unsigned>(kind) | static_cast<unsigned>(resultKind) << 3
                                             | (localText ? 0x40u : 0u));
        }
        CellKind Kind() const { return static_cast<CellKind>(flags & 0x07); }
        CellKind ResultKind() const { return static_cast<CellKind>((flags >> 3) & 0x07); }
        bool LocalText() const { return (flags & 0x40) != 0; }
    };

    CCell Expand(const StoredCell& stored) const;
    std::string_view TextOf(const StoredCell& stored) const;
    // Sorts the cells (the last of two at one place wins) and indexes the rows.
    void Index();

    const CTextTable* m_shared;
    CTextTable m_local;
    std::vector<StoredCell> m_cells;
    std::vector<double> m_numbers;
    std::vector<std::uint32_t> m_rowStarts;
    std::size_t m_rowCount = 0;
    std::size_t m_columnCount = 0;
};
