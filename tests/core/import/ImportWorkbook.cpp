#include "ImportWorkbook.h"

#include "BiffRecords.h"
#include "TestWorkbook.h"

#include "platform/CodePage.h"

#include <algorithm>

namespace {

std::string Cell(std::size_t row, std::size_t column, const std::string& utf8)
{
    const std::u16string text = CodePage::Utf8ToUtf16(utf8);
    const bool wide = std::any_of(text.begin(), text.end(), [](char16_t c) { return c > 0xFF; });
    return Biff::Label(static_cast<std::uint16_t>(row), static_cast<std::uint16_t>(column), text, wide);
}

std::string RowRecords(std::size_t row, const SheetRow& cells)
{
    std::string records;
    for (std::size_t column = 0; column < cells.size(); ++column)
        records += Cell(row, column, cells[column]);
    return records;
}

} // namespace

std::string ImportWorkbook(const SheetRow& headings, const std::vector<SheetRow>& rows)
{
    std::string records = RowRecords(0, headings) + RowRecords(1, {"说明"}) + RowRecords(2, {"示例"});
    for (std::size_t i = 0; i < rows.size(); ++i)
        records += RowRecords(3 + i, rows[i]);
    const std::string stream = BuildWorkbookStream(
        {}, {{u"Sheet1", false, records}, {u"Other", false, RowRecords(3, {"not imported"})}});
    return BuildWorkbookFile(stream).bytes;
}

std::string WorkbookWithoutSheets() { return BuildWorkbookFile(BuildWorkbookStream({}, {})).bytes; }

std::vector<SheetRow> NumberedRows(std::size_t first, std::size_t last)
{
    std::vector<SheetRow> rows;
    for (std::size_t i = first; i <= last; ++i)
        rows.push_back({std::to_string(i), "name " + std::to_string(i)});
    return rows;
}

std::string NumberedWorkbook(std::size_t count) { return ImportWorkbook({"no", "name"}, NumberedRows(1, count)); }
