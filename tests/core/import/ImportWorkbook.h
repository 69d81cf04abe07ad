#pragma once

#include <string>
#include <vector>

// Workbooks laid out as the import expects them: headings in the first row, two rows of
// notes, then the data rows; a second sheet that must not be read. Texts are UTF-8; a
// text with characters beyond Latin-1 is stored in 16-bit form.
using SheetRow = std::vector<std::string>;

// The bytes of an .xls file whose first sheet holds headings and rows (every cell a text).
std::string ImportWorkbook(const SheetRow& headings, const std::vector<SheetRow>& rows);

// A workbook that is readable but has no worksheet at all.
std::string WorkbookWithoutSheets();

// count data rows under the headings "no" and "name": row i holds "i" and "name i"
// (counting from 1).
std::string NumberedWorkbook(std::size_t count);
// The rows of NumberedWorkbook from first to last (counting from 1).
std::vector<SheetRow> NumberedRows(std::size_t first, std::size_t last);
