#include "services/workbook/RowsToJson.h"

#include "services/workbook/CellText.h"
#include "services/workbook/JsonTextWriter.h"
#include "services/workbook/Sheet.h"

#include <algorithm>
#include <charconv>
#include <optional>
#include <string_view>
#include <vector>

namespace {

constexpr std::string_view kRowNumber = "rownum";

struct Member {
    std::string_view name;
    // Where the value comes from: a column, or the row number when there is none.
    std::optional<std::size_t> column;
};

std::string_view HeadingText(const CSheet& sheet, std::size_t column)
{
    const std::optional<CCell> heading = sheet.GetCell(0, column);
    if (!heading || (heading->Kind() != CellKind::Text8 && heading->Kind() != CellKind::Text16))
        return {};
    return heading->Text();
}

// The members are the same for every row: a later column of the same heading takes over
// the value in the first one's place, and a column headed "rownum" that of the row number.
std::vector<Member> PlanMembers(const CSheet& sheet)
{
    std::vector<Member> members{{kRowNumber, std::nullopt}};
    const std::size_t columns = std::min(sheet.ColumnCount(), CSheet::kMaxColumns);
    for (std::size_t column = 0; column < columns; ++column) {
        const std::string_view name = HeadingText(sheet, column);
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

std::string_view RowNumberText(std::size_t row, CellTextBuffer& buffer)
{
    const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), row + 1);
    return {buffer.data(), static_cast<std::size_t>(result.ptr - buffer.data())};
}

} // namespace

bool RowsToJson(std::ostream& stream, const CSheet* sheet, std::size_t first, std::size_t end)
{
    if (!sheet)
        return false;
    const std::vector<Member> members = PlanMembers(*sheet);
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
        if (row >= CSheet::kMaxRows) {
            const std::string_view rowNumber = RowNumberText(row, buffers[0]);
            writer.Object(beyondCells, {&rowNumber, 1});
            continue;
        }
        const CSheet::CRow cells = sheet->Row(row);
        for (std::size_t i = 0; i < members.size(); ++i)
            values[i] = members[i].column ? CellValueText(cells.CellAt(*members[i].column), buffers[i])
                                          : RowNumberText(row, buffers[i]);
        writer.Object(layout, values);
    }
    writer.EndArray();
    writer.WriteTo(stream);
    stream.flush();
    return true;
}
