/*
 * Turns a range of sheet rows into a JSON array of objects. The constructor reads the first row
 * once and fixes the members, the columns to fetch and the ready-made text around the values.
 * Write then fetches a row's cells, makes their texts and gives them to a CJsonTextWriter, which
 * passes blocks on to the sink. The size limit is tested twice: against a lower bound before
 * anything is written, and against the bytes written as the rows go by.
 */
#include "services/workbook/RowsToJson.h"

#include "services/workbook/CellText.h"
#include "services/workbook/SheetRows.h"

#include <algorithm>
#include <charconv>

namespace {

constexpr std::string_view kRowNumber = "rownum";
// The objects are elements of the one array.
constexpr std::size_t kObjectDepth = 1;

// Headings of other kinds give an empty name, which leaves their column out. The members keep the
// returned view after the heading cells are gone, so the text has to live in the sheet.
std::string_view HeadingText(const CCell& heading)
{
    if (heading.Kind() != CellKind::Text8 && heading.Kind() != CellKind::Text16)
        return {};
    return heading.Text();
}

// Rows count from 0 here and from 1 in the text: row 0 gives "1". The view points into buffer and
// holds until that is written again.
std::string_view RowNumberText(std::size_t row, CellTextBuffer& buffer)
{
    const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), row + 1);
    return {buffer.data(), static_cast<std::size_t>(result.ptr - buffer.data())};
}

class StreamSink final : public CJsonTextWriter::CSink {
public:
    explicit StreamSink(std::ostream& stream) : m_stream(stream) {}
    void Take(std::string_view text) override { m_stream.write(text.data(), static_cast<std::streamsize>(text.size())); }

private:
    std::ostream& m_stream;
};

} // namespace

// The members are the same for every row: a later column of the same heading takes over
// the value in the first one's place, and a column headed "rownum" that of the row number.
CRowsJson::CRowsJson(const CSheetRows& sheet, std::size_t maxBytes)
    : m_sheet(sheet), m_maxBytes(maxBytes), m_members{{kRowNumber, std::nullopt}},
      m_beyondCells(*CJsonTextWriter::ObjectLayout({&kRowNumber, 1}, kObjectDepth))
{
    const std::size_t columnCount = std::min(sheet.ColumnCount(), sheet.ColumnLimit());
    std::vector<std::size_t> allColumns(columnCount);
    for (std::size_t column = 0; column < columnCount; ++column)
        allColumns[column] = column;
    std::vector<CCell> headings(columnCount);
    sheet.RowCells(0, allColumns, headings);
    for (std::size_t column = 0; column < columnCount; ++column) {
        const std::string_view name = HeadingText(headings[column]);
        if (name.empty())
            continue;
        // Headings A, B, A give the members rownum, A (column 2) and B (column 1), so m_columns
        // becomes 2, 1: it follows the members and need not ascend.
        const auto same = std::find_if(m_members.begin(), m_members.end(), [name](const Member& m) {
            return m.name == name;
        });
        if (same != m_members.end())
            same->column = column;
        else
            m_members.push_back({name, column});
    }
    std::vector<std::string_view> names;
    for (const Member& member : m_members) {
        names.push_back(member.name);
        if (member.column)
            m_columns.push_back(*member.column);
    }
    m_layout = CJsonTextWriter::ObjectLayout(names, kObjectDepth, maxBytes);
}

// Splits the range at the row limit. With a limit of 100, first 98 and end 105, two rows have
// cells and five lie beyond.
std::size_t CRowsJson::LeastSize(std::size_t first, std::size_t end) const
{
    // An end before first counts as an empty range; without this the unsigned subtraction below
    // would wrap.
    end = std::max(first, end);
    const std::size_t rowsWithCells = std::min(end, m_sheet.RowLimit()) - std::min(first, m_sheet.RowLimit());
    const std::size_t rowsBeyond = end - first - rowsWithCells;
    if (rowsWithCells == 0)
        return rowsBeyond * m_beyondCells.EmptySize();
    // The largest value exceeds any limit that a layout can have failed, so Write returns before
    // it would use the empty m_layout.
    if (!m_layout)
        return std::numeric_limits<std::size_t>::max();
    return rowsWithCells * m_layout->EmptySize() + rowsBeyond * m_beyondCells.EmptySize();
}

bool CRowsJson::Write(CJsonTextWriter::CSink& sink, std::size_t first, std::size_t end) const
{
    end = std::max(first, end);
    // Rows that cannot fit are known before any of them is written.
    if (LeastSize(first, end) > m_maxBytes)
        return false;
    // A row's values are all made before it is written, each number in its own buffer.
    std::vector<CellTextBuffer> buffers(m_members.size());
    std::vector<std::string_view> values(m_members.size());
    std::vector<CCell> cells(m_columns.size());
    CJsonTextWriter writer(sink, m_maxBytes);
    writer.BeginArray();
    for (std::size_t row = first; row < end && !writer.Overflowed(); ++row) {
        if (row >= m_sheet.RowLimit()) {
            const std::string_view rowNumber = RowNumberText(row, buffers[0]);
            writer.Object(m_beyondCells, {&rowNumber, 1});
            continue;
        }
        m_sheet.RowCells(row, m_columns, cells);
        std::size_t cell = 0;
        // The cell index moves only for members that have a column, which keeps it in step with
        // m_columns; the row number takes no cell.
        for (std::size_t i = 0; i < m_members.size(); ++i)
            values[i] = m_members[i].column ? CellValueText(cells[cell++], buffers[i]) : RowNumberText(row, buffers[i]);
        writer.Object(*m_layout, values);
    }
    // Tested again after EndArray, since the closing text alone can pass the limit. The last block
    // is flushed only for a text that is complete.
    if (writer.Overflowed())
        return false;
    writer.EndArray();
    if (writer.Overflowed())
        return false;
    writer.Flush();
    return true;
}

bool RowsToJson(std::ostream& stream, const CSheetRows* sheet, std::size_t first, std::size_t end)
{
    if (!sheet)
        return false;
    StreamSink sink(stream);
    CRowsJson(*sheet).Write(sink, first, end);
    stream.flush();
    return true;
}
