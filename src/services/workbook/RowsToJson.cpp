#include "services/workbook/RowsToJson.h"

#include "services/workbook/CellText.h"
#include "services/workbook/JsonTextWriter.h"
#include "services/workbook/Sheet.h"

#include <algorithm>
#include <charconv>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace {

constexpr std::string_view kRowNumber = "rownum";

struct Member {
    std::string_view name;
    std::string prepared;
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
    std::vector<Member> members{{kRowNumber, {}, std::nullopt}};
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
            members.push_back({name, {}, column});
    }
    for (Member& member : members)
        member.prepared = CJsonTextWriter::MemberName(member.name);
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
    CellTextBuffer buffer;
    CJsonTextWriter writer;
    writer.BeginArray();
    for (std::size_t row = first; row < end; ++row) {
        writer.BeginObject();
        // Past the last row a workbook can have there are no cells to take values from.
        const bool cellsExist = row < CSheet::kMaxRows;
        for (const Member& member : members) {
            if (member.column && cellsExist)
                writer.PreparedMember(member.prepared, CellValueText(sheet->CellAt(row, *member.column), buffer));
            else if (member.name == kRowNumber)
                writer.PreparedMember(member.prepared, RowNumberText(row, buffer));
        }
        writer.EndObject();
    }
    writer.EndArray();
    writer.WriteTo(stream);
    stream.flush();
    return true;
}
