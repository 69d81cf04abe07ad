#include "services/workbook/XlsxRowsToJson.h"

#include "services/workbook/SheetJsonWriter.h"
#include "services/workbook/XlsxWorkbook.h"

namespace {

// An .xlsx sheet is read a row at a time and has no limits of its own on rows and columns
// beyond the format's.
struct XlsxRows {
    CXlsxSheet& sheet;

    std::size_t Columns() const { return sheet.ColumnCount(); }
    bool HasRow(std::size_t) const { return true; }
    const CXlsxRow& Row(std::size_t row) const { return sheet.Row(row); }
};

} // namespace

bool RowsToJson(std::ostream& stream, CXlsxSheet* sheet, std::size_t first, std::size_t end)
{
    if (!sheet)
        return false;
    SheetJson::WriteRows(stream, XlsxRows{*sheet}, first, end);
    return true;
}
