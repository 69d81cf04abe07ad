#pragma once

#include <cstddef>
#include <filesystem>
#include <memory>
#include <ostream>
#include <string>

// The rows of a workbook's first sheet as the import uses them, whatever the workbook's format.
class CSheetRows {
public:
    virtual ~CSheetRows() = default;
    // Last used row plus one.
    virtual std::size_t RowCount() const = 0;
    // Rows first..end-1 as JSON text (RowsToJson). Throws std::runtime_error when the
    // sheet can no longer be read.
    virtual void WriteJson(std::ostream& stream, std::size_t first, std::size_t end) = 0;
};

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
    const std::string& Error() const { return m_error; }
    // The first sheet, or null when the workbook has none.
    CSheetRows* FirstSheet() { return m_sheet.get(); }

private:
    struct Xls;
    std::unique_ptr<Xls> m_xls;
    std::unique_ptr<CSheetRows> m_sheet;
    std::string m_error;
};

// The first sheet of the .xlsx workbook at path, for CWorkbookFile: false with error set
// when it cannot be loaded (or this build reads no .xlsx); sheet is null when it has none.
bool LoadXlsxFirstSheet(const std::filesystem::path& path, std::unique_ptr<CSheetRows>& sheet, std::string& error);
