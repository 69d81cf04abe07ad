#include "services/workbook/CellText.h"

#include "services/workbook/Cell.h"

#include <charconv>

std::string_view CellValueText(const CCell& cell, CellTextBuffer& buffer)
{
    switch (cell.Kind()) {
    case CellKind::Integer: {
        const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), cell.Integer());
        return {buffer.data(), static_cast<std::size_t>(result.ptr - buffer.data())};
    }
    case CellKind::Number: {
        const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), cell.Number(),
                                          std::chars_format::fixed, 2);
        return {buffer.data(), static_cast<std::size_t>(result.ptr - buffer.data())};
    }
    case CellKind::Text8:
    case CellKind::Text16:
        return cell.Text();
    case CellKind::Formula:
        return CellValueText(cell.FormulaResult(), buffer);
    case CellKind::None:
        break;
    }
    return {};
}
