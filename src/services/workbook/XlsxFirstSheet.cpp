#include "services/workbook/WorkbookFile.h"
#include "services/workbook/XlsxRowsToJson.h"
#include "services/workbook/XlsxWorkbook.h"

namespace {

class CXlsxSheetRows : public CSheetRows {
public:
    explicit CXlsxSheetRows(std::unique_ptr<CXlsxWorkbook> workbook) : m_workbook(std::move(workbook)) {}
    std::size_t RowCount() const override { return m_workbook->FirstSheet()->RowCount(); }
    void WriteJson(std::ostream& stream, std::size_t first, std::size_t end) override
    {
        RowsToJson(stream, m_workbook->FirstSheet(), first, end);
    }

private:
    std::unique_ptr<CXlsxWorkbook> m_workbook;
};

} // namespace

bool LoadXlsxFirstSheet(const std::filesystem::path& path, std::unique_ptr<CSheetRows>& sheet, std::string& error)
{
    auto workbook = std::make_unique<CXlsxWorkbook>();
    if (!workbook->Load(path)) {
        error = workbook->Error();
        return false;
    }
    if (workbook->FirstSheet())
        sheet = std::make_unique<CXlsxSheetRows>(std::move(workbook));
    else
        error = "the workbook has no worksheet";
    return true;
}
