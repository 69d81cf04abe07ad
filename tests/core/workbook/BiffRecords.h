#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

// Records of a BIFF8 workbook stream, written byte by byte for tests.
namespace Biff {

std::string U8(std::uint8_t value);
std::string U16(std::uint16_t value);
std::string U32(std::uint32_t value);
std::string F64(double value);
// A string's characters in 8-bit (Latin-1) or 16-bit form.
std::string Chars(std::u16string_view text, bool wide);

std::string Record(std::uint16_t type, std::string_view payload);

std::string Bof(std::uint16_t kind, std::uint16_t version = 0x0600);
std::string WorkbookBof();
std::string WorksheetBof();
std::string Eof();
std::string Dimensions(std::uint32_t rows, std::uint16_t columns);
std::string Number(std::uint16_t row, std::uint16_t column, double value);
std::string Rk(std::uint16_t row, std::uint16_t column, std::uint32_t rk);
std::string MulRk(std::uint16_t row, std::uint16_t firstColumn, std::initializer_list<std::uint32_t> rks);
std::string BoolErr(std::uint16_t row, std::uint16_t column, std::uint8_t value, bool error);
std::string LabelSst(std::uint16_t row, std::uint16_t column, std::uint32_t index);
std::string Label(std::uint16_t row, std::uint16_t column, std::u16string_view text, bool wide);
std::string Blank(std::uint16_t row, std::uint16_t column);
std::string MulBlank(std::uint16_t row, std::uint16_t firstColumn, std::uint16_t lastColumn);
// A formula cell whose cached value is the number.
std::string FormulaNumber(std::uint16_t row, std::uint16_t column, double value);
// A formula cell whose cached value is of a special kind (0 text, 1 Boolean, 2 error,
// 3 empty text) with that value byte.
std::string FormulaSpecial(std::uint16_t row, std::uint16_t column, std::uint8_t kind, std::uint8_t value = 0);
std::string String(std::u16string_view text, bool wide);
std::string BoundSheet(std::uint32_t offset, std::u16string_view name, bool wide, std::uint8_t type = 0);

// RK encodings.
std::uint32_t RkInteger(std::int32_t value, bool divideBy100 = false);
std::uint32_t RkDouble(double value, bool divideBy100 = false);

} // namespace Biff
