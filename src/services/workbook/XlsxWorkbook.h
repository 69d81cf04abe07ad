#pragma once

#include "services/workbook/SheetRows.h"
#include "services/workbook/TextTable.h"
#include "services/workbook/XlsxText.h"
#include "services/workbook/XlsxRow.h"
#include "services/workbook/ZipPackage.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <utility>

class CXlsxSheetReader;

// The first worksheet of an .xlsx workbook, read as a stream of rows: only the shared
// strings, the first row (the headings) and the row being read are held, however long the
// sheet. Rows are best asked for in ascending order; asking for an earlier one reads the
// sheet again from its start. The size is the sheet's dimension, as the older format's
// is; only a sheet without one is read through first to count its rows. Damage beyond the
// first row is found as the rows are read.
class CXlsxSheet final : public CSheetRows {
public:

    CXlsxSheet(CZipPackage& package, std::uint64_t entry, const CTextTable* sharedStrings);
    CXlsxSheet(const CXlsxSheet&) = delete;
    CXlsxSheet& operator=(const CXlsxSheet&) = delete;
    ~CXlsxSheet();

    // Finds the sheet's size and its first row. False, with Error() saying why, when the
    // sheet cannot be read as far as that.
    bool Open();
    const std::string& Error() const { return m_error; }

    // Last used row and column plus one, as the sheet's dimension gives them (widened to
    // take in any row or cell beyond).
    std::size_t RowCount() const override { return m_rowCount; }
    std::size_t ColumnCount() const override { return m_columnCount; }
    std::size_t RowLimit() const override { return XlsxText::kMaxRows; }
    std::size_t ColumnLimit() const override { return XlsxText::kMaxColumns; }
    void RowCells(std::size_t row, std::span<const std::size_t> columns, std::span<CCell> cells) const override;
    // The cells of row index (none for a row the sheet does not have). Valid until the next
    // call. Throws std::runtime_error when the sheet can no longer be read, or when asked
    // for the last row and rows with cells follow it (they would not be imported).
    const CXlsxRow& Row(std::size_t index) const;

private:
    void Restart() const;
    void KeepHeadings(const CXlsxRow& row);
    void ThrowIfFailed() const;

    CZipPackage& m_package;
    std::uint64_t m_entry;
    const CTextTable* m_shared;
    // Where the reading has got to: asking for a row moves it on.
    mutable std::unique_ptr<CXlsxSheetReader> m_reader;
    mutable const CXlsxRow* m_current = nullptr;
    CXlsxRow m_headings;
    std::string m_headingTexts;
    CXlsxRow m_empty;
    // The last row, kept while the rest of the sheet is read to its end.
    mutable CXlsxRow m_last;
    mutable std::deque<std::string> m_lastTexts;
    mutable std::size_t m_lastAsked = 0;
    std::size_t m_rowCount = 0;
    std::size_t m_columnCount = 0;
    std::string m_error;
};

// An .xlsx workbook (Office Open XML), read from its zip package in place. Loading finds
// the first sheet in the workbook's order (by the workbook part and its relationships, not
// by a file name), reads the shared strings and the sheet as far as its first row.
class CXlsxWorkbook {
public:
    struct Limits {
        CZipPackage::Limits zip;
        std::size_t sharedStrings = std::size_t{1} << 24;
    };

    CXlsxWorkbook() = default;
    CXlsxWorkbook(const CXlsxWorkbook&) = delete;
    CXlsxWorkbook& operator=(const CXlsxWorkbook&) = delete;
    ~CXlsxWorkbook();

    bool Load(const std::filesystem::path& path) { return Load(path, Limits{}); }
    bool Load(const std::filesystem::path& path, const Limits& limits);
    bool LoadFromMemory(std::string bytes) { return LoadFromMemory(std::move(bytes), Limits{}); }
    bool LoadFromMemory(std::string bytes, const Limits& limits);
    const std::string& Error() const { return m_error; }

    // The first worksheet, once loaded; null when the workbook has none.
    CXlsxSheet* FirstSheet() { return m_sheet.get(); }

private:
    bool ReadPackage(const Limits& limits);
    bool Fail(std::string reason);

    CZipPackage m_package;
    CTextTable m_shared;
    std::unique_ptr<CXlsxSheet> m_sheet;
    std::string m_error;
};
