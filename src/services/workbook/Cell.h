#pragma once

#include <cstdint>
#include <string_view>

// What a cell holds, as the workbook's records give it: NUMBER and non-integer RK values
// are numbers, integer RK values and BOOLERR are integers, shared and inline strings are
// texts of the width they are stored in, and FORMULA cells carry their cached result.
enum class CellKind : std::uint8_t { None, Integer, Number, Text8, Text16, Formula };

// One cell's value. Texts are UTF-8 whatever width the workbook stored
// them in, and are views into the workbook, valid while it lives.
class CCell {
public:
    CCell() = default;
    CCell(CellKind kind, CellKind resultKind, std::int32_t integer, double number, std::string_view text)
        : m_kind(kind), m_resultKind(resultKind), m_integer(integer), m_number(number), m_text(text)
    {
    }

    CellKind Kind() const { return m_kind; }
    std::int32_t Integer() const { return m_integer; }
    double Number() const { return m_number; }
    std::string_view Text() const { return m_text; }
    // The value a formula cell last computed (a Boolean or an error code as an integer);
    // a cell of kind None for any other cell.
    CCell FormulaResult() const
    {
        if (m_kind != CellKind::Formula)
            return {};
        return {m_resultKind, CellKind::None, m_integer, m_number, m_text};
    }

private:
    CellKind m_kind = CellKind::None;
    CellKind m_resultKind = CellKind::None;
    std::int32_t m_integer = 0;
    double m_number = 0.0;
    std::string_view m_text;
};
