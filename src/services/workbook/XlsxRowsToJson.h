#pragma once

#include <cstddef>
#include <ostream>

class CXlsxSheet;

// Rows first..end-1 of an .xlsx sheet as the import sends them: the same text, member for
// member, as the RowsToJson of an .xls sheet holding the same cells. False, with nothing
// written, without a sheet. Throws std::runtime_error when the sheet can no longer be read.
bool RowsToJson(std::ostream& stream, CXlsxSheet* sheet, std::size_t first, std::size_t end);
