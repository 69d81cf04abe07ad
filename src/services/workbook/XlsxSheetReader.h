#pragma once

#include "services/workbook/XlsxRow.h"

#include <cstddef>
#include <memory>
#include <string>

class CTextTable;
class CZipPackage;

// The rows of one worksheet part of an .xlsx package, read in order one at a time: the
// part is inflated and parsed as it goes, so only the current row is ever held. Rows must
// come in ascending order, as the format has them; cells within a row may come in any
// order (of two at one place the later counts). Rows and cells without "r" follow the
// one before.
class CXlsxSheetReader {
public:
    CXlsxSheetReader(CZipPackage& package, std::uint64_t entry, const CTextTable* sharedStrings);
    CXlsxSheetReader(const CXlsxSheetReader&) = delete;
    CXlsxSheetReader& operator=(const CXlsxSheetReader&) = delete;
    ~CXlsxSheetReader();

    // The next row that has a "row" element, or null at the end of the sheet or when it
    // cannot be read (Failed() and Error() say so).
    const CXlsxRow* Next();
    bool Failed() const;
    const std::string& Error() const;
    // The last row and column plus one that the sheet's dimension gives, once the rows
    // have begun (0 when it gives none).
    std::size_t DimensionRows() const;
    std::size_t DimensionColumns() const;

private:
    struct State;
    std::unique_ptr<State> m_state;
};
