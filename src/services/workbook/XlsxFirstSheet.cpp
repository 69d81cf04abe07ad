/*
 * Loads an .xlsx workbook and returns its first sheet through a shared_ptr that shares ownership
 * of the whole workbook, so the sheet cannot outlive it.
 */
#include "services/workbook/WorkbookFile.h"
#include "services/workbook/XlsxWorkbook.h"

bool LoadXlsxFirstSheet(const std::filesystem::path& path, std::shared_ptr<const CSheetRows>& sheet, std::string& error)
{
    auto workbook = std::make_shared<CXlsxWorkbook>();
    if (!workbook->Load(path)) {
        error = workbook->Error();
        return false;
    }
    if (CXlsxSheet* first = workbook->FirstSheet())
        sheet = std::shared_ptr<const CSheetRows>(workbook, first);
    else
        error = "the workbook has no worksheet";
    return true;
}
