#pragma once

// How the import writes a range of rows of any kind of sheet as JSON text, for the
// RowsToJson of each kind. Rows gives the sheet's rows: Columns(), HasRow(row) (false past
// the last row the sheet's format can have) and Row(row) with CellAt(column).
#include "services/workbook/Cell.h"
#include "services/workbook/CellText.h"
#include "services/workbook/JsonTextWriter.h"

#include <algorithm>
#include <charconv>
#include <optional>
#include <ostream>
#include <string_view>
#include <vector>

namespace SheetJson {

inline constexpr std::string_view kRowNumber = "rownum";

struct Member {
    std::string_view name;
    // Where the value comes from: a column, or the row number when there is none.
    std::optional<std::size_t> column;
};

inline std::string_view HeadingText(const CCell& heading)
{
    if (heading.Kind() != CellKind::Text8 && heading.Kind() != CellKind::Text16)
        return {};
    return heading.Text();
}

// The members are the same for every row: a later column of the same heading takes over
// the value in the first one's place, and a column headed "rownum" that of the row number.
template <typename Rows>
std::vector<Member> PlanMembers(const Rows& rows)
{
    std::vector<Member> members{{kRowNumber, std::nullopt}};
    const std::size_t columns = rows.Columns();
    const auto& headings = rows.Row(0);
    for (std::size_t column = 0; column < columns; ++column) {
        const std::string_view name = HeadingText(headings.CellAt(column));
        if (name.empty())
            continue;
        const auto same = std::find_if(members.begin(), members.end(), [name](const Member& m) {
            return m.name == name;
        });
        if (same != members.end())
            same->column = column;
        else
            members.push_back({name, column});
    }
    return members;
}

inline std::string_view RowNumberText(std::size_t row, CellTextBuffer& buffer)
{
    const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), row + 1);
    return {buffer.data(), static_cast<std::size_t>(result.ptr - buffer.data())};
}

template <typename Rows>
void WriteRows(std::ostream& stream, const Rows& rows, std::size_t first, std::size_t end)
{
    const std::vector<Member> members = PlanMembers(rows);
    std::vector<std::string_view> names;
    for (const Member& member : members)
        names.push_back(member.name);
    // A row's values are all made before it is written, each number in its own buffer.
    std::vector<CellTextBuffer> buffers(members.size());
    std::vector<std::string_view> values(members.size());
    CJsonTextWriter writer;
    writer.BeginArray();
    const CJsonTextWriter::CObjectLayout layout = writer.ObjectLayout(names);
    // Past the last row a workbook can have there are no cells, and only the row number.
    const std::string_view rowNumberName = kRowNumber;
    const CJsonTextWriter::CObjectLayout beyondCells = writer.ObjectLayout({&rowNumberName, 1});
    for (std::size_t row = first; row < end; ++row) {
        if (!rows.HasRow(row)) {
            const std::string_view rowNumber = RowNumberText(row, buffers[0]);
            writer.Object(beyondCells, {&rowNumber, 1});
            continue;
        }
        const auto& cells = rows.Row(row);
        for (std::size_t i = 0; i < members.size(); ++i)
            values[i] = members[i].column ? CellValueText(cells.CellAt(*members[i].column), buffers[i])
                                          : RowNumberText(row, buffers[i]);
        writer.Object(layout, values);
    }
    writer.EndArray();
    writer.WriteTo(stream);
    stream.flush();
}

} // namespace SheetJson
