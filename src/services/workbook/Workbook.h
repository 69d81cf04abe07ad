#pragma once

#include "services/workbook/ByteSource.h"
#include "services/workbook/CompoundFile.h"
#include "services/workbook/CompoundStream.h"
#include "services/workbook/Sheet.h"
#include "services/workbook/TextTable.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// An Excel 97-2003 workbook (BIFF8 in a compound file). Loading reads the workbook's
// global part (its worksheets and shared strings); a worksheet is read when it is first
// asked for. A loaded workbook keeps its file open. Not for use by several threads.
class CWorkbook {
public:
    CWorkbook() = default;
    CWorkbook(const CWorkbook&) = delete;
    CWorkbook& operator=(const CWorkbook&) = delete;

    // False when the file cannot be opened or is not a readable BIFF8 workbook; Error() says why.
    bool Load(const std::filesystem::path& path);
    bool LoadFromMemory(std::string bytes);
    const std::string& Error() const { return m_error; }

    std::size_t SheetCount() const { return m_sheets.size(); }
    // The name of the worksheet at index when the workbook stores it in 8-bit form (its
    // Latin-1 bytes), and nothing when it is stored in 16-bit form or there is no such sheet.
    std::optional<std::string_view> GetSheetName8(std::size_t index) const;
    // The name when it is stored in 16-bit form, and nothing otherwise.
    std::optional<std::u16string_view> GetSheetName16(std::size_t index) const;
    // The worksheet of that name, or null when there is none or it cannot be read.
    const CSheet* GetSheet(std::string_view name8);
    const CSheet* GetSheet(std::u16string_view name16);

private:
    struct SheetEntry {
        std::uint64_t offset = 0;
        bool wide = false;
        std::string name8;
        std::u16string name16;
        std::unique_ptr<CSheet> sheet;
        bool unreadable = false;
    };

    bool Fail(const std::string& reason);
    bool Open();
    bool ReadGlobals();
    bool AddSheet(const unsigned char* data, std::size_t size);
    const CSheet* Sheet(SheetEntry* entry);

    CByteSource m_source;
    CCompoundFile m_file;
    CCompoundStream m_stream;
    CTextTable m_shared;
    std::vector<SheetEntry> m_sheets;
    std::string m_error;
};
