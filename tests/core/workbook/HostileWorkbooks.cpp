/*
 * Makes small workbooks that ask for much more output than their own size. One declares many rows
 * under long headings, the other points many cells at a single shared text. Cells refer to texts
 * by index, so the order of the Add calls must match the indexes written in the records.
 */
#include "HostileWorkbooks.h"

#include "BiffRecords.h"
#include "SstWriter.h"
#include "TestWorkbook.h"

namespace {

std::string Workbook(const CSstWriter& strings, const std::string& records)
{
    return BuildWorkbookFile(BuildWorkbookStream(strings.Records(), {{u"Sheet1", false, records}})).bytes;
}

// Runs through the alphabet from first and wraps after z: four letters from y give "yzab".
std::u16string Letters(std::size_t count, char16_t first)
{
    std::u16string text(count, u'a');
    for (std::size_t i = 0; i < count; ++i)
        text[i] = static_cast<char16_t>(u'a' + (first - u'a' + i) % 26);
    return text;
}

} // namespace

std::string LongHeadingsWorkbook(std::size_t headings, std::size_t characters, std::uint32_t rows)
{
    // Only row 0 gets cells; the other rows exist just in the declared dimensions. Headings start
    // one letter apart, so column 26 repeats the text of column 0.
    CSstWriter strings;
    std::string records = Biff::Dimensions(rows, static_cast<std::uint16_t>(headings));
    for (std::size_t column = 0; column < headings; ++column) {
        strings.Add(Letters(characters, static_cast<char16_t>(u'a' + column)), false);
        records += Biff::LabelSst(0, static_cast<std::uint16_t>(column), static_cast<std::uint32_t>(column));
    }
    return Workbook(strings, records);
}

std::string RepeatedTextWorkbook(std::size_t smallRows, std::size_t largeRows, std::size_t columns,
                                 std::size_t characters)
{
    CSstWriter strings;
    strings.Add(u"no", false);
    std::string records = Biff::LabelSst(0, 0, 0);
    for (std::size_t column = 1; column <= columns; ++column) {
        const std::string name = "c" + std::to_string(column);
        strings.Add(std::u16string(name.begin(), name.end()), false);
        records += Biff::LabelSst(0, static_cast<std::uint16_t>(column), static_cast<std::uint32_t>(column));
    }
    // Index 0 is "no" and 1 to columns are the headings, so with 3 columns the long text is index
    // 4.
    const auto text = static_cast<std::uint32_t>(columns + 1);
    strings.Add(Letters(characters, u'a'), false);
    for (std::size_t i = 0; i < smallRows + largeRows; ++i) {
        const auto row = static_cast<std::uint16_t>(3 + i);
        records += Biff::Rk(row, 0, Biff::RkInteger(static_cast<std::int32_t>(i + 1)));
        // Small rows fail the condition at once and keep only their number in column 0.
        for (std::size_t column = 1; i >= smallRows && column <= columns; ++column)
            records += Biff::LabelSst(row, static_cast<std::uint16_t>(column), text);
    }
    return Workbook(strings, records);
}
