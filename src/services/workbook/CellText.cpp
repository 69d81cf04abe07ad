#include "services/workbook/CellText.h"

#include "services/workbook/Cell.h"

#include <charconv>

namespace {

// "%.2f" of the largest double has 309 digits before the point.
constexpr std::size_t kNumberTextSize = 400;

} // namespace

void AppendCellText(std::string& out, const CCell& cell)
{
    char buffer[kNumberTextSize];
    switch (cell.Kind()) {
    case CellKind::Integer: {
        const auto result = std::to_chars(buffer, buffer + sizeof buffer, cell.Integer());
        out.append(buffer, result.ptr);
        break;
    }
    case CellKind::Number: {
        const auto result = std::to_chars(buffer, buffer + sizeof buffer, cell.Number(), std::chars_format::fixed, 2);
        out.append(buffer, result.ptr);
        break;
    }
    case CellKind::Text8:
    case CellKind::Text16:
        out.append(cell.Text());
        break;
    case CellKind::Formula:
        AppendCellText(out, cell.FormulaResult());
        break;
    case CellKind::None:
        break;
    }
}
