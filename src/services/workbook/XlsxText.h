#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

// Texts and cell references as the sheets of an .xlsx workbook write them.
namespace XlsxText {

// The most rows and columns a sheet of the format can have.
constexpr std::size_t kMaxRows = 1048576;
constexpr std::size_t kMaxColumns = 16384;

// The most a text may take, in UTF-8: 65,535 characters of three bytes, as much as a
// cell of the older format can hold. A longer one makes the workbook unreadable.
constexpr std::size_t kMaxTextBytes = 65535 * 3;

// Appends text to out with the escapes "_xHHHH_" (a UTF-16 unit in hexadecimal) that
// writers use for characters XML cannot hold made into the characters they stand for; a
// surrogate pair becomes its one character, a lone surrogate U+FFFD.
void AppendUnescaped(std::string_view text, std::string& out);
// Whether the workbook's older format would store the text in 8-bit form: every
// character is below U+0100.
bool IsLatin1(std::string_view utf8);

struct CellReference {
    std::size_t row;    // from 0
    std::size_t column; // from 0
};
// "B3" gives row 2, column 1; nothing for what is not a reference within the sheet's
// 1,048,576 rows and 16,384 columns.
std::optional<CellReference> ParseCellReference(std::string_view text);
// The row number of a "row" element's "r" (from 1), as an index from 0; nothing when out of range.
std::optional<std::size_t> ParseRowNumber(std::string_view text);

} // namespace XlsxText
