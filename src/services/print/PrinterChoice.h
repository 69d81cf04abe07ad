#pragma once

#include <string>
#include <string_view>
#include <vector>

// Which entry of a sorted printer list a configured printer name selects: the first entry
// that begins with the name, compared without regard to case, searching from the second
// entry on and then the first; -1 when none does. Names are UTF-8.
int FindPrinterEntry(const std::vector<std::string>& entries, std::string_view configured);

// The printer list as the settings dialog shows it: sorted without regard to case.
void SortPrinterNames(std::vector<std::string>& names);
