#pragma once

#include <cstddef>
#include <ostream>

class CSheet;

// Writes rows first..end-1 (end excluded) of sheet as a JSON array with one object per
// row: "rownum" (the row number a spreadsheet shows) and then one member per column that
// has a text heading in the first row, named after it, all values as strings. Headings
// are used whether the workbook stores them in 8-bit or 16-bit form. The whole text is
// built first and then written and flushed. False, with nothing written, without a sheet.
bool RowsToJson(std::ostream& stream, const CSheet* sheet, std::size_t first, std::size_t end);
