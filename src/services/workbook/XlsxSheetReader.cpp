/*
 * Turns a worksheet's XML into rows, one for each call of Next. Next lets CXmlReader continue on
 * the zip entry; the reader calls CXlsxSheetHandler, which gathers a cell's characters in m_value,
 * converts them in EndCell, completes the row in EndRow and then pauses the reader. The handler's
 * single CXlsxRow is reused, so a row and its inline texts last only until the next row starts.
 * Bad input goes to the reader's Fail, and Next then ends the sheet with the error kept in State.
 */
#include "services/workbook/XlsxSheetReader.h"

#include "services/workbook/TextTable.h"
#include "services/workbook/XlsxText.h"
#include "services/workbook/XmlReader.h"
#include "services/workbook/ZipPackage.h"

#include <charconv>
#include <cmath>
#include <optional>

namespace {

// The error codes of the older format's BOOLERR records, which the import sends.
std::optional<std::int32_t> ErrorCode(std::string_view text)
{
    static constexpr std::pair<std::string_view, std::int32_t> kCodes[] = {
        {"#NULL!", 0x00}, {"#DIV/0!", 0x07}, {"#VALUE!", 0x0F}, {"#REF!", 0x17},
        {"#NAME?", 0x1D}, {"#NUM!", 0x24},   {"#N/A", 0x2A},    {"#GETTING_DATA", 0x2B}};
    for (const auto& [name, code] : kCodes)
        if (text == name)
            return code;
    return std::nullopt;
}

std::string_view Trimmed(std::string_view text)
{
    // Text of blanks alone gives an empty view, which EndCell treats like a missing value.
    const std::size_t first = text.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos)
        return {};
    return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

// The older format keeps whole numbers that fit 30 bits as integers (RK values); the import
// writes those as integers and every other number with two decimals. Minus zero is the
// integer 0 there too.
bool IsRkInteger(double value)
{
    // The upper bound is exclusive: 536870911 passes, while 536870912 stays a floating-point
    // number. The range check also makes the caller's cast to int32 well defined.
    return value >= -536870912.0 && value < 536870912.0 && std::trunc(value) == value;
}

// Days from 1899-12-30 (the start of the sheets' day count), and the time as part of a day.
std::optional<double> DateSerial(std::string_view text)
{
    int year = 0;
    unsigned month = 0;
    unsigned day = 0;
    const char* at = text.data();
    const char* end = text.data() + text.size();
    // Takes exactly the given number of digits: from_chars must stop at the expected place, so
    // "1-" is no month and "2024-1-05" is refused.
    auto number = [&](auto& value, std::size_t digits) {
        const char* stop = at + digits;
        if (stop > end)
            return false;
        const auto result = std::from_chars(at, stop, value);
        if (result.ptr != stop)
            return false;
        at = stop;
        return true;
    };
    auto skip = [&](char c) {
        if (at >= end || *at != c)
            return false;
        ++at;
        return true;
    };
    if (!number(year, 4) || !skip('-') || !number(month, 2) || !skip('-') || !number(day, 2))
        return std::nullopt;
    if (month < 1 || month > 12 || day < 1 || day > 31)
        return std::nullopt;
    // Civil days from 1970-01-01 (Howard Hinnant's algorithm).
    const int y = year - (month <= 2 ? 1 : 0);
    // Years are counted from March, so a leap day falls at the end of one. For 1970-01-01, y is
    // 1969, era 4, yoe 369, doy 306 and doe 135080; 4 * 146097 + 135080 - 719468 gives day 0.
    const int era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    const long long days = static_cast<long long>(era) * 146097 + static_cast<long long>(doe) - 719468;
    // 1970-01-01 is day 25569 of the sheets' count.
    double serial = static_cast<double>(days + 25569);
    if (at < end && *at == 'T') {
        ++at;
        unsigned hours = 0, minutes = 0;
        double seconds = 0;
        if (!number(hours, 2) || !skip(':') || !number(minutes, 2))
            return std::nullopt;
        // Seconds are optional and may have a fraction: "T12:00" adds 43200 / 86400 = 0.5 to the
        // day.
        if (skip(':')) {
            const auto result = std::from_chars(at, end, seconds);
            if (result.ec != std::errc{})
                return std::nullopt;
            at = result.ptr;
        }
        serial += (hours * 3600.0 + minutes * 60.0 + seconds) / 86400.0;
    }
    if (at < end && *at == 'Z')
        ++at;
    // Anything left over, such as a zone offset "+01:00", makes the whole value invalid.
    if (at != end)
        return std::nullopt;
    return serial;
}

} // namespace

// Reads the sheet's XML, pausing the parser at the end of each row.
class CXlsxSheetHandler : public CXmlHandler {
public:
    explicit CXlsxSheetHandler(const CTextTable* shared) : m_shared(shared) {}

    void SetReader(CXmlReader* reader) { m_reader = reader; }
    CXlsxRow& Row() { return m_row; }
    std::size_t DimensionRows() const { return m_dimensionRows; }
    std::size_t DimensionColumns() const { return m_dimensionColumns; }

    void StartElement(std::string_view name, const char** attributes) override
    {
        // Before sheetData only the dimension matters; the cell and row names are not looked at
        // until then.
        if (!m_inSheetData) {
            if (name == "sheetData")
                m_inSheetData = true;
            else if (name == "dimension")
                ReadDimension(FindAttribute(attributes, "ref"));
            return;
        }
        if (name == "c")
            StartCell(attributes);
        else if (name == "row")
            StartRow(FindAttribute(attributes, "r"));
        else if (!m_inCell)
            return;
        else if (name == "v")
            m_collecting = true;
        else if (name == "f")
            m_formula = true;
        else if (name == "is")
            m_inInline = true;
        else if (name == "rPh")
            ++m_phonetic;
        else if (name == "t" && m_inInline && m_phonetic == 0)
            m_collecting = true;
    }

    void EndElement(std::string_view name) override
    {
        if (!m_inSheetData)
            return;
        if (name == "v" || name == "t") {
            m_collecting = false;
        } else if (name == "rPh") {
            --m_phonetic;
        } else if (name == "is") {
            m_inInline = false;
        } else if (name == "c") {
            EndCell();
        } else if (name == "row") {
            EndRow();
        } else if (name == "sheetData") {
            // Nothing after the cells is needed, so parsing ends here and the rest of the part is
            // not read.
            m_reader->Finish();
        }
    }

    // The parser may deliver one text in several pieces, and a rich text has a "t" for each run;
    // appending joins them, so runs "ab" and "cd" give "abcd". The limit is checked before
    // appending, so m_value never grows past it.
    void Characters(std::string_view text) override
    {
        if (!m_collecting)
            return;
        if (m_value.size() + text.size() > XlsxText::kMaxTextBytes)
            return m_reader->Fail("a cell's text is longer than a cell can hold");
        m_value.append(text);
    }

private:
    // Number is also the type of a cell without a "t" attribute; Unknown makes the sheet fail.
    enum class Type { Number, Shared, Inline, FormulaText, Boolean, Error, Date, Unknown };
    static Type TypeOf(std::string_view type)
    {
        static constexpr std::pair<std::string_view, Type> kTypes[] = {
            {"n", Type::Number}, {"s", Type::Shared},   {"inlineStr", Type::Inline}, {"str", Type::FormulaText},
            {"b", Type::Boolean}, {"e", Type::Error}, {"d", Type::Date}};
        for (const auto& [name, value] : kTypes)
            if (type == name)
                return value;
        return Type::Unknown;
    }

    // A cell's text while its row is read: where it lies in the row's texts.
    struct PendingText {
        // An index into m_row.m_cells in order of arrival, valid only until the row is sorted.
        std::size_t cell;
        std::size_t offset;
        std::size_t length;
    };

    void ReadDimension(const char* ref)
    {
        if (!ref)
            return;
        std::string_view range(ref);
        const std::size_t colon = range.find(':');
        // The corner after the colon is the last cell: "A1:C10" gives 10 rows and 3 columns. A
        // single reference such as "A1" serves as its own corner, and an unreadable one leaves the
        // sizes unchanged.
        const auto last = XlsxText::ParseCellReference(colon == std::string_view::npos ? range : range.substr(colon + 1));
        if (last) {
            m_dimensionRows = last->row + 1;
            m_dimensionColumns = last->column + 1;
        }
    }

    void StartRow(const char* r)
    {
        // Without "r" the row follows the one before: after r="3", m_nextRow is 3, which is row 4
        // counted from one.
        std::size_t index = m_nextRow;
        if (r) {
            const auto number = XlsxText::ParseRowNumber(r);
            if (!number)
                return m_reader->Fail("a row number out of range: " + std::string(r));
            index = *number;
        }
        // Repeated rows are refused as well as earlier ones, while gaps are allowed; callers see a
        // gap as a jump in Index().
        if (index < m_nextRow)
            return m_reader->Fail("rows out of order at row " + std::to_string(index + 1));
        // ParseRowNumber has already limited explicit numbers, so this catches a row without "r"
        // after the last possible one.
        if (index >= XlsxText::kMaxRows)
            return m_reader->Fail("more rows than a sheet can have");
        m_row.m_index = index;
        // Clearing the cells together with m_texts matters: the old cells hold views into that
        // buffer.
        m_row.m_cells.clear();
        m_texts.clear();
        m_pending.clear();
        m_nextColumn = 0;
        m_ordered = true;
        m_inRow = true;
    }

    void StartCell(const char** attributes)
    {
        if (!m_inRow)
            StartRow(nullptr);
        // A cell's own attributes have no prefix; one look at each finds both.
        const char* r = nullptr;
        const char* type = nullptr;
        for (const char** attribute = attributes; *attribute; attribute += 2) {
            const char* name = attribute[0];
            if (name[0] == 'r' && name[1] == '\0')
                r = attribute[1];
            else if (name[0] == 't' && name[1] == '\0')
                type = attribute[1];
        }
        std::size_t column = m_nextColumn;
        if (r) {
            const auto reference = XlsxText::ParseCellReference(r);
            if (!reference)
                return m_reader->Fail("a cell reference out of range: " + std::string(r));
            // Only the column is taken from the reference; the row's index was settled by
            // StartRow.
            column = reference->column;
        }
        if (column >= XlsxText::kMaxColumns)
            return m_reader->Fail("more columns than a sheet can have");
        // An equal column counts as disorder too, because only the sorting path in EndRow removes
        // duplicates.
        if (!m_row.m_cells.empty() && column <= m_row.m_cells.back().first)
            m_ordered = false;
        m_type = type ? TypeOf(type) : Type::Number;
        if (m_type == Type::Unknown)
            return m_reader->Fail("a cell of the unknown type " + std::string(type));
        m_column = column;
        m_nextColumn = column + 1;
        m_inCell = true;
        m_formula = false;
        m_inInline = false;
        m_phonetic = 0;
        // Flags and text are reset for each cell, so a formula or phonetic depth cannot carry over
        // into the next.
        m_value.clear();
    }

    // Stores the cell with an empty text and notes where its characters lie in m_texts. That
    // string may reallocate as later cells append to it, so views taken now could dangle; EndRow
    // fills them in once the row is complete.
    void AddText(CellKind kind, CellKind resultKind, std::string_view raw)
    {
        const std::size_t offset = m_texts.size();
        // Unescaping waits until the whole value is collected, so an escape split between two
        // Characters calls is still recognised.
        XlsxText::AppendUnescaped(raw, m_texts);
        const std::string_view text(m_texts.data() + offset, m_texts.size() - offset);
        const bool wide = !XlsxText::IsLatin1(text);
        // The kind tells whether the characters fit Latin-1, but the bytes in m_texts are UTF-8
        // either way: "é" is Text8 although it takes two bytes, and "€" is Text16.
        const CellKind width = wide ? CellKind::Text16 : CellKind::Text8;
        m_pending.push_back({m_row.m_cells.size(), offset, m_texts.size() - offset});
        if (kind == CellKind::Formula)
            m_row.m_cells.push_back({static_cast<std::uint32_t>(m_column), CCell(kind, width, 0, 0.0, {})});
        else
            m_row.m_cells.push_back({static_cast<std::uint32_t>(m_column), CCell(width, resultKind, 0, 0.0, {})});
    }

    void Add(CellKind kind, CellKind resultKind, std::int32_t integer, double number)
    {
        m_row.m_cells.push_back({static_cast<std::uint32_t>(m_column), CCell(kind, resultKind, integer, number, {})});
    }

    // Converts m_value by the cell's type. A plain cell without a value is mostly left out of the
    // row, whereas a Boolean or number formula without one is kept, with a result of kind None.
    void EndCell()
    {
        m_inCell = false;
        m_collecting = false;
        // Texts keep their blanks; numbers and indices may have some around them.
        const bool text = m_type == Type::Inline || m_type == Type::FormulaText;
        const std::string_view value = text ? std::string_view(m_value) : Trimmed(m_value);
        const CellKind kind = m_formula ? CellKind::Formula : CellKind::None;
        // What a plain cell is, or what a formula last computed.
        auto put = [&](CellKind plain, std::int32_t integer, double number) {
            if (m_formula)
                Add(CellKind::Formula, plain, integer, number);
            else
                Add(plain, CellKind::None, integer, number);
        };
        if (m_type == Type::Shared) {
            std::uint32_t index = 0;
            const auto result = std::from_chars(value.data(), value.data() + value.size(), index);
            if (value.empty() && !m_formula)
                return;
            // The whole value must be an index inside the table: "12x" fails, as does index 5 in a
            // table of 5 strings.
            if (result.ec != std::errc{} || result.ptr != value.data() + value.size() || !m_shared
                || index >= m_shared->Count())
                return m_reader->Fail("a shared string that the workbook does not have: " + std::string(value));
            const CellKind width = m_shared->IsWide(index) ? CellKind::Text16 : CellKind::Text8;
            // The view points straight into the shared table, so these cells need no PendingText.
            m_row.m_cells.push_back({static_cast<std::uint32_t>(m_column),
                                     m_formula ? CCell(CellKind::Formula, width, 0, 0.0, m_shared->Text(index))
                                               : CCell(width, CellKind::None, 0, 0.0, m_shared->Text(index))});
        } else if (text) {
            // An empty "str" cell without a formula is dropped, but an empty inline string stays
            // as an empty text.
            if (m_type == Type::FormulaText && !m_formula && value.empty())
                return;
            AddText(kind, CellKind::None, value);
        } else if (m_type == Type::Boolean) {
            if (value.empty())
                return m_formula ? put(CellKind::None, 0, 0.0) : void();
            if (value != "0" && value != "1" && value != "true" && value != "false")
                return m_reader->Fail("a Boolean cell that holds " + std::string(value));
            put(CellKind::Integer, value == "1" || value == "true" ? 1 : 0, 0.0);
        } else if (m_type == Type::Error) {
            const auto code = ErrorCode(value);
            // An error name outside the table does not fail the sheet; the cell or the formula's
            // result gets the kind None.
            put(code ? CellKind::Integer : CellKind::None, code.value_or(0), 0.0);
        } else {
            if (value.empty())
                return m_formula ? put(CellKind::None, 0, 0.0) : void();
            std::optional<double> number;
            if (m_type == Type::Date) {
                number = DateSerial(value);
            } else {
                double parsed = 0;
                const auto result = std::from_chars(value.data(), value.data() + value.size(), parsed);
                // from_chars also accepts "inf" and "nan", which isfinite turns away; the pointer
                // check refuses trailing characters, as in "1.5kg".
                if (result.ec == std::errc{} && result.ptr == value.data() + value.size() && std::isfinite(parsed))
                    number = parsed;
            }
            if (!number)
                return m_reader->Fail("a number cell that holds " + std::string(value));
            // A formula's result is a floating-point number in the older format too.
            if (!m_formula && IsRkInteger(*number))
                put(CellKind::Integer, static_cast<std::int32_t>(*number), 0.0);
            else
                put(CellKind::Number, 0, *number);
        }
    }

    void EndRow()
    {
        if (!m_inRow)
            return;
        m_inRow = false;
        m_nextRow = m_row.m_index + 1;
        // m_texts no longer grows, so views into it are now stable. This has to precede the sort,
        // which would move the cells away from the indices in m_pending.
        for (const PendingText& text : m_pending) {
            CCell& cell = m_row.m_cells[text.cell].second;
            const std::string_view view(m_texts.data() + text.offset, text.length);
            // AddText put the width into a formula's result kind or a plain cell's own kind; it is
            // carried over as only the text changes.
            cell = cell.Kind() == CellKind::Formula
                ? CCell(CellKind::Formula, cell.FormulaResult().Kind(), 0, 0.0, view)
                : CCell(cell.Kind(), CellKind::None, 0, 0.0, view);
        }
        if (!m_ordered) {
            auto& cells = m_row.m_cells;
            // The stable sort keeps cells of one column in document order, which lets the loop
            // below replace the earlier with the later: B, A, B becomes A and the second B.
            std::stable_sort(cells.begin(), cells.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
            // Of two cells at one place the later counts.
            std::vector<std::pair<std::uint32_t, CCell>> kept;
            for (const auto& cell : cells) {
                if (!kept.empty() && kept.back().first == cell.first)
                    kept.back() = cell;
                else
                    kept.push_back(cell);
            }
            cells = std::move(kept);
        }
        // Pausing makes Continue return to Next, which hands out this row before StartRow can
        // reuse it.
        m_reader->Pause();
    }

    const CTextTable* m_shared;
    CXmlReader* m_reader = nullptr;
    CXlsxRow m_row;
    std::string m_texts;
    // The inline and formula texts of the current row that still need their views.
    std::vector<PendingText> m_pending;
    std::string m_value;
    Type m_type = Type::Number;
    // The lowest index the next row may have, and its index when it has no "r".
    std::size_t m_nextRow = 0;
    std::size_t m_nextColumn = 0;
    std::size_t m_column = 0;
    std::size_t m_dimensionRows = 0;
    std::size_t m_dimensionColumns = 0;
    // The depth of open "rPh" elements; their "t" is a reading aid and not part of the cell's
    // text.
    int m_phonetic = 0;
    bool m_inSheetData = false;
    bool m_inRow = false;
    bool m_inCell = false;
    bool m_inInline = false;
    bool m_formula = false;
    bool m_collecting = false;
    bool m_ordered = true;
};

struct CXlsxSheetReader::State {
    // The reader is built on the handler, so the handler must be declared first; SetReader then
    // gives the handler its way back to pause, finish or fail.
    State(const CTextTable* shared) : handler(shared), reader(handler) { handler.SetReader(&reader); }

    CZipEntryReader entry;
    CXlsxSheetHandler handler;
    CXmlReader reader;
    std::string error;
    bool done = false;
};

CXlsxSheetReader::CXlsxSheetReader(CZipPackage& package, std::uint64_t entry, const CTextTable* sharedStrings)
    : m_state(std::make_unique<State>(sharedStrings))
{
    // A constructor returns nothing, so a failed open is kept here: done makes the first Next
    // return null, and Failed() tells it from an empty sheet.
    if (!m_state->entry.Open(package, entry)) {
        m_state->error = m_state->entry.Error();
        m_state->done = true;
    }
}

CXlsxSheetReader::~CXlsxSheetReader() = default;

const CXlsxRow* CXlsxSheetReader::Next()
{
    if (m_state->done)
        return nullptr;
    switch (m_state->reader.Continue(m_state->entry)) {
    case CXmlReader::Step::Paused:
        return &m_state->handler.Row();
    case CXmlReader::Step::Finished:
        break;
    case CXmlReader::Step::Failed:
        m_state->error = m_state->reader.Error();
        break;
    }
    // Both the end and a failure are final: later calls return null without touching the reader
    // again.
    m_state->done = true;
    return nullptr;
}

bool CXlsxSheetReader::Failed() const { return !m_state->error.empty(); }
const std::string& CXlsxSheetReader::Error() const { return m_state->error; }
std::size_t CXlsxSheetReader::DimensionRows() const { return m_state->handler.DimensionRows(); }
std::size_t CXlsxSheetReader::DimensionColumns() const { return m_state->handler.DimensionColumns(); }
