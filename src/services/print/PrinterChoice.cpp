/*
 * Matches a configured printer name against a list and sorts such lists. Both compare folded
 * copies, so the names handed back or sorted keep their own spelling.
 */
#include "services/print/PrinterChoice.h"

#include <algorithm>

namespace {

// Case folds ASCII letters only; their bytes never occur inside a multi-byte UTF-8
// character.
std::string FoldCase(std::string_view text)
{
    std::string folded(text);
    for (char& c : folded) {
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
    return folded;
}

bool BeginsWith(const std::string& entry, const std::string& foldedPrefix)
{
    // Starting rfind at 0 lets it match only at the very beginning.
    return FoldCase(entry).rfind(foldedPrefix, 0) == 0;
}

} // namespace

int FindPrinterEntry(const std::vector<std::string>& entries, std::string_view configured)
{
    const std::string prefix = FoldCase(configured);
    const int count = static_cast<int>(entries.size());
    for (int step = 1; step <= count; ++step) {
        // With three entries the steps visit 1, 2 and 0; a single entry gives 0. An empty list
        // skips the loop, so there is no division by zero.
        const int index = step % count;
        if (BeginsWith(entries[static_cast<std::size_t>(index)], prefix))
            return index;
    }
    return -1;
}

void SortPrinterNames(std::vector<std::string>& names)
{
    std::stable_sort(names.begin(), names.end(),
                     [](const std::string& a, const std::string& b) { return FoldCase(a) < FoldCase(b); });
}
