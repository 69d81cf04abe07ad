#pragma once

#include <string>

class CCell;

// Appends the text that the import sends for a cell's value: integers as "%d", numbers as
// "%.2f", texts as they are, a formula's cached result the same way, nothing for the rest.
void AppendCellText(std::string& out, const CCell& cell);
