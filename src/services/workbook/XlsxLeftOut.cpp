#include "services/workbook/WorkbookFile.h"

// Built without the .xlsx reader (VELMO_WITH_XLSX=OFF): such a workbook cannot be loaded.
bool LoadXlsxFirstSheet(const std::filesystem::path&, std::shared_ptr<const CSheetRows>&, std::string& error)
{
    error = "this build reads no .xlsx workbooks";
    return false;
}
