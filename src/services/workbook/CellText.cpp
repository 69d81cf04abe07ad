#include "services/workbook/CellText.h"

#include "services/workbook/Cell.h"

#include <charconv>
#include <cmath>

namespace {

std::string_view View(CellTextBuffer& buffer, const char* end)
{
    return {buffer.data(), static_cast<std::size_t>(end - buffer.data())};
}

// "%.2f" the quick way, for numbers whose hundredths the product value * 100 settles
// however it was rounded: below 1e12 its error is under 1e-4, so only a fraction within
// 1e-3 of one half is left to the exact formatting. False for those and for the rest.
bool FormatHundredths(double value, CellTextBuffer& buffer, const char*& end)
{
    const double scaled = std::fabs(value) * 100.0;
    if (!(scaled < 1e12))
        return false;
    // Truncation is the floor of a number that is not negative.
    const auto whole = static_cast<long long>(scaled);
    const double fraction = scaled - static_cast<double>(whole);
    if (std::fabs(fraction - 0.5) < 1e-3)
        return false;
    const long long hundredths = fraction > 0.5 ? whole + 1 : whole;
    char* out = buffer.data();
    // printf keeps the sign of a negative number that rounds to zero.
    if (std::signbit(value))
        *out++ = '-';
    out = std::to_chars(out, buffer.data() + buffer.size(), hundredths / 100).ptr;
    *out++ = '.';
    *out++ = static_cast<char>('0' + hundredths % 100 / 10);
    *out++ = static_cast<char>('0' + hundredths % 10);
    end = out;
    return true;
}

// Whole numbers beyond that, up to 2^63, are written as the integers they are: printf
// gives their exact digits and ".00".
bool FormatWhole(double value, CellTextBuffer& buffer, const char*& end)
{
    const double magnitude = std::fabs(value);
    if (!(magnitude < 0x1p63) || std::trunc(magnitude) != magnitude)
        return false;
    char* out = buffer.data();
    if (std::signbit(value))
        *out++ = '-';
    out = std::to_chars(out, buffer.data() + buffer.size(), static_cast<long long>(magnitude)).ptr;
    *out++ = '.';
    *out++ = '0';
    *out++ = '0';
    end = out;
    return true;
}

} // namespace

std::string_view CellValueText(const CCell& cell, CellTextBuffer& buffer)
{
    switch (cell.Kind()) {
    case CellKind::Integer:
        return View(buffer, std::to_chars(buffer.data(), buffer.data() + buffer.size(), cell.Integer()).ptr);
    case CellKind::Number: {
        const char* end = nullptr;
        if (!FormatHundredths(cell.Number(), buffer, end) && !FormatWhole(cell.Number(), buffer, end))
            end = std::to_chars(buffer.data(), buffer.data() + buffer.size(), cell.Number(), std::chars_format::fixed, 2)
                      .ptr;
        return View(buffer, end);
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
