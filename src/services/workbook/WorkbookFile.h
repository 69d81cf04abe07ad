#pragma once

#include <filesystem>
#include <memory>
#include <string>

class CSheetRows;
class CWorkbook;

// A workbook that the user picked for the import: Excel 97-2003 (.xls) or Office Open XML
// (.xlsx), told by the file's first bytes rather than its name.
class CWorkbookFile {
public:
    enum class Format { Xls, Xlsx, Unknown };
    // The format the file's first bytes show; Unknown when they show neither or it cannot be read.
    static Format DetectFormat(const std::filesystem::path& path);

    CWorkbookFile();
    CWorkbookFile(const CWorkbookFile&) = delete;
    CWorkbookFile& operator=(const CWorkbookFile&) = delete;
    ~CWorkbookFile();

    // False when the file cannot be read as a workbook of either format; Error() says why.
    bool Load(const std::filesystem::path& path);
    // Why it did not load, or why it has no first sheet.
    const std::string& Error() const { return m_error; }
    // The first sheet, or null when the workbook has none; it lives as long as this.
    const CSheetRows* FirstSheet() const { return m_sheet.get(); }

private:
    std::unique_ptr<CWorkbook> m_xls;
    std::shared_ptr<const CSheetRows> m_sheet;
    std::string m_error;
};

// For CWorkbookFile: the first sheet of the .xlsx workbook at path, which it keeps alive;
// false with error set when the workbook cannot be loaded (or this build reads no .xlsx).
// sheet is null, with error saying so, when the workbook has no worksheet.
bool LoadXlsxFirstSheet(const std::filesystem::path& path, std::shared_ptr<const CSheetRows>& sheet, std::string& error);
