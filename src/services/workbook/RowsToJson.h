#pragma once

#include "services/workbook/JsonTextWriter.h"

#include <cstddef>
#include <limits>
#include <optional>
#include <ostream>
#include <string_view>
#include <vector>

class CSheetRows;

// The JSON text of a sheet's rows, a range of them at a time: an array with one object per
// row, "rownum" (the row number a spreadsheet shows) and then one member per column that
// has a text heading in the first row, named after it, all values as strings. Headings
// are used whether the workbook stores them in 8-bit or 16-bit form. The members are
// found once, from the headings; the sheet must outlive this.
class CRowsJson {
public:
    // A text of more than maxBytes is never made whole: writing it stops short.
    explicit CRowsJson(const CSheetRows& sheet, std::size_t maxBytes = std::numeric_limits<std::size_t>::max());

    // Writes rows first..end-1 (end excluded) to sink, a block at a time. False once the
    // text would be longer than maxBytes: the sink then has only a part of it.
    bool Write(CJsonTextWriter::CSink& sink, std::size_t first, std::size_t end) const;

    // The fewest bytes the text of rows first..end-1 can take: that of their objects with
    // every value empty (the most a size can be when the headings alone pass maxBytes).
    std::size_t LeastSize(std::size_t first, std::size_t end) const;

private:
    struct Member {
        std::string_view name;
        // Where the value comes from: a column, or the row number when there is none.
        std::optional<std::size_t> column;
    };

    const CSheetRows& m_sheet;
    std::size_t m_maxBytes;
    std::vector<Member> m_members;
    // The columns of the members that have one, in the members' order.
    std::vector<std::size_t> m_columns;
    // Nothing when the headings alone make an object longer than maxBytes.
    std::optional<CJsonTextWriter::CObjectLayout> m_layout;
    // Past the last row a workbook can have there are no cells, and only the row number.
    CJsonTextWriter::CObjectLayout m_beyondCells;
};

// Writes rows first..end-1 of sheet as CRowsJson does to stream, and flushes it. False,
// with nothing written, without a sheet.
bool RowsToJson(std::ostream& stream, const CSheetRows* sheet, std::size_t first, std::size_t end);
