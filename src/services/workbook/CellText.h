#pragma once

#include <array>
#include <string_view>

class CCell;

// Room for the text of any number: "%.2f" of the largest double has 309 digits before the point.
using CellTextBuffer = std::array<char, 400>;

// The text that the import sends for a cell's value: integers as "%d", numbers as "%.2f",
// texts as they are, a formula's cached result the same way, nothing for the rest.
// Numbers are written into buffer; the view lives as long as it and the workbook do.
std::string_view CellValueText(const CCell& cell, CellTextBuffer& buffer);
