/*
 * Turns an .xlsx package into one sheet whose rows can be asked for by index. ReadPackage follows
 * the relationships from the package to the workbook part, fills the shared string table, and then
 * opens the first worksheet, which is given pointers to both the package and that table.
 * CXlsxSheet::Open settles the size and keeps the headings; after that Row moves a forward-only
 * reader on as rows are asked for. Loading reports failure by false and Error(), while Row throws.
 * Row is const but changes the reading position, so two threads cannot share a sheet without a
 * lock.
 */
#include "services/workbook/XlsxWorkbook.h"

#include "services/workbook/PackageParts.h"
#include "services/workbook/XlsxSheetReader.h"
#include "services/workbook/XlsxText.h"
#include "services/workbook/XmlReader.h"

#include <algorithm>
#include <cstdlib>
#include <stdexcept>

namespace {

// The relationship id of the first sheet that the workbook part lists.
class CWorkbookHandler : public CXmlHandler {
public:
    // Every listed sheet that has an id is kept, in document order, so that ReadPackage can pass
    // over the ones that are not worksheets.
    std::vector<std::string> sheetIds;

    // The attribute is matched by local name, so "r:id" is found as "id" whatever the prefix,
    // while "sheetId" is not taken for it.
    void StartElement(std::string_view name, const char** attributes) override
    {
        if (name == "sheets")
            m_inSheets = true;
        else if (m_inSheets && name == "sheet")
            if (const char* id = FindAttribute(attributes, "id"))
                sheetIds.emplace_back(id);
    }
    void EndElement(std::string_view name) override
    {
        if (name == "sheets")
            m_inSheets = false;
    }
    void Characters(std::string_view) override {}

private:
    bool m_inSheets = false;
};

// Each "si" item, its text runs put together (phonetic runs left out), in its order.
class CSharedStringsHandler : public CXmlHandler {
public:
    CSharedStringsHandler(CTextTable& table, std::size_t limit) : m_table(table), m_limit(limit) {}
    // The reader needs its handler when it is made, so the handler gets the reader afterwards.
    // This must happen before reading starts, as Fail is called through the pointer.
    void SetReader(CXmlReader* reader) { m_reader = reader; }

    void StartElement(std::string_view name, const char** attributes) override
    {
        if (name == "si") {
            m_inItem = true;
            m_raw.clear();
        } else if (name == "rPh") {
            ++m_phonetic;
        } else if (name == "t" && m_inItem && m_phonetic == 0) {
            m_collecting = true;
        } else if (name == "sst") {
            // The count the part gives, for room only: it may be wrong.
            if (const char* count = FindAttribute(attributes, "uniqueCount"))
                m_table.Reserve(std::min<std::size_t>(std::strtoull(count, nullptr, 10), 1 << 20));
        }
    }
    void EndElement(std::string_view name) override
    {
        if (name == "t") {
            m_collecting = false;
        } else if (name == "rPh") {
            --m_phonetic;
        } else if (name == "si" && m_inItem) {
            m_inItem = false;
            // Checked before adding, so a limit of 3 lets three items in and fails at the end of
            // the fourth.
            if (m_table.Count() >= m_limit)
                return m_reader->Fail("more shared strings than a workbook may have");
            m_text.clear();
            // Unescaping waits until the item is complete, because the parser may deliver text in
            // pieces and cut an escape such as "_x000D_" in two.
            XlsxText::AppendUnescaped(m_raw, m_text);
            // An item without text is added too: cells refer to shared strings by position, and
            // leaving one out would shift all that follow. The flag is true when some character is
            // U+0100 or above.
            m_table.AddUtf8(m_text, !XlsxText::IsLatin1(m_text));
            if (!m_table.Ok())
                m_reader->Fail("the shared strings are too large");
        }
    }
    void Characters(std::string_view text) override
    {
        if (!m_collecting)
            return;
        // Measured over all runs of the item and before unescaping, so "_x000D_" counts as seven
        // bytes here though it becomes one character.
        if (m_raw.size() + text.size() > XlsxText::kMaxTextBytes)
            return m_reader->Fail("a shared string is longer than a cell can hold");
        m_raw.append(text);
    }

private:
    CTextTable& m_table;
    std::size_t m_limit;
    CXmlReader* m_reader = nullptr;
    std::string m_raw;
    std::string m_text;
    // How many "rPh" elements are open; text is collected only at zero.
    int m_phonetic = 0;
    bool m_inItem = false;
    bool m_collecting = false;
};

// The first match wins. The pointer leads into the vector passed in, so it is good only while that
// vector lives unchanged.
const PackageRelationship* FindRelationship(const std::vector<PackageRelationship>& relationships,
                                            std::string_view kind)
{
    for (const PackageRelationship& relationship : relationships)
        if (RelationshipKind(relationship.type) == kind)
            return &relationship;
    return nullptr;
}

} // namespace

CXlsxSheet::CXlsxSheet(CZipPackage& package, std::uint64_t entry, const CTextTable* sharedStrings)
    : m_package(package), m_entry(entry), m_shared(sharedStrings)
{
}

// Defined here, where CXlsxSheetReader is a complete type; the header only declares it, and the
// unique_ptr could not delete it there.
CXlsxSheet::~CXlsxSheet() = default;

// Starts a new reader and leaves m_current at the first row the sheet holds, which need not be row
// 0, or null when there is none.
void CXlsxSheet::Restart() const
{
    m_reader = std::make_unique<CXlsxSheetReader>(m_package, m_entry, m_shared);
    m_current = m_reader->Next();
}

// Rebuilds the first row's cells over text the sheet owns, since the reader moves on. All texts
// are joined before any view is taken, because appending could move the buffer: "Id" and "Name"
// become "IdName", with views at offset 0 for 2 bytes and offset 2 for 4.
void CXlsxSheet::KeepHeadings(const CXlsxRow& row)
{
    m_headings = row;
    m_headingTexts.clear();
    for (const auto& [column, cell] : row.Cells())
        m_headingTexts += cell.Text();
    std::size_t offset = 0;
    for (auto& [column, cell] : m_headings.m_cells) {
        const std::string_view text(m_headingTexts.data() + offset, cell.Text().size());
        offset += text.size();
        cell = CCell(cell.Kind(), cell.FormulaResult().Kind(), cell.Integer(), cell.Number(), text);
    }
}

bool CXlsxSheet::Open()
{
    Restart();
    if (m_reader->Failed()) {
        m_error = m_reader->Error();
        return false;
    }
    // Must come before the counting loop below, which moves m_current past the first row. A sheet
    // that starts at a later row has no headings.
    if (m_current && m_current->Index() == 0)
        KeepHeadings(*m_current);
    // Last heading column plus one: headings in A and C end at index 2 and give 3.
    const std::size_t headingColumns = m_headings.Cells().empty() ? 0 : m_headings.Cells().back().first + 1;
    if (m_reader->DimensionRows() > 0) {
        // The dimension may be too small: if it says 10 rows but the first row found has index 11,
        // the count becomes 12.
        m_rowCount = std::max(m_reader->DimensionRows(), m_current ? m_current->Index() + 1 : 0);
        m_columnCount = std::max(m_reader->DimensionColumns(), headingColumns);
        return true;
    }
    // Without a dimension the rows are counted: the sheet is read through once first.
    std::size_t rows = 0;
    // Gaps count as rows: rows at index 0 and 4 give 5.
    for (; m_current; m_current = m_reader->Next())
        rows = m_current->Index() + 1;
    if (m_reader->Failed()) {
        m_error = m_reader->Error();
        return false;
    }
    m_rowCount = rows;
    m_columnCount = headingColumns;
    // The counting used the reader up, so reading starts again for the calls to Row.
    Restart();
    return true;
}

const CXlsxRow& CXlsxSheet::Row(std::size_t index) const
{
    // Answered from the kept copy, so asking for the headings again never moves the reader or
    // causes a restart.
    if (index == 0)
        return m_headings;
    if (index >= m_rowCount)
        return m_empty;
    // The reader cannot go back: after row 5, asking for row 3 starts from the top, while row 8
    // just reads on.
    if (!m_reader || index < m_lastAsked)
        Restart();
    m_lastAsked = index;
    while (m_current && m_current->Index() < index)
        m_current = m_reader->Next();
    // A null m_current may mean the end of the sheet or a failure, so the reader is asked before a
    // row is treated as empty.
    ThrowIfFailed();
    // Rows may be missing from the sheet. With rows 1 and 4 present, asking for 2 returns the
    // empty row and leaves m_current waiting at 4.
    const bool found = m_current && m_current->Index() == index;
    if (index + 1 < m_rowCount)
        return found ? *m_current : m_empty;
    // The last row: nothing may follow it that the import would leave out.
    m_last = found ? *m_current : m_empty;
    // A deque, because adding to its end leaves earlier strings where they are, so the views
    // already given to cells stay good.
    m_lastTexts.clear();
    for (auto& [column, cell] : m_last.m_cells) {
        m_lastTexts.emplace_back(cell.Text());
        cell = CCell(cell.Kind(), cell.FormulaResult().Kind(), cell.Integer(), cell.Number(), m_lastTexts.back());
    }
    // If the last row was found, reading starts after it; if not, m_current is already beyond it
    // or null. Later rows without cells are let through.
    for (m_current = found ? m_reader->Next() : m_current; m_current; m_current = m_reader->Next())
        if (!m_current->Cells().empty())
            throw std::runtime_error("the sheet has rows beyond its dimension, from row "
                                     + std::to_string(m_current->Index() + 1));
    ThrowIfFailed();
    return m_last;
}

// The caller must give cells at least as many elements as columns; cells[i] receives the cell at
// columns[i].
void CXlsxSheet::RowCells(std::size_t row, std::span<const std::size_t> columns, std::span<CCell> cells) const
{
    const CXlsxRow& cellsOfRow = Row(row);
    for (std::size_t i = 0; i < columns.size(); ++i)
        cells[i] = cellsOfRow.CellAt(columns[i]);
}

void CXlsxSheet::ThrowIfFailed() const
{
    if (m_reader->Failed())
        throw std::runtime_error("the sheet can no longer be read: " + m_reader->Error());
}

CXlsxWorkbook::~CXlsxWorkbook() = default;

// The reason is taken by value, so a message built from the sheet's error outlives the sheet
// dropped here. FirstSheet() is then null.
bool CXlsxWorkbook::Fail(std::string reason)
{
    m_error = std::move(reason);
    m_sheet.reset();
    return false;
}

bool CXlsxWorkbook::Load(const std::filesystem::path& path, const Limits& limits)
{
    if (!m_package.Open(path, limits.zip))
        return Fail(m_package.Error());
    return ReadPackage(limits);
}

bool CXlsxWorkbook::LoadFromMemory(std::string bytes, const Limits& limits)
{
    if (!m_package.OpenMemory(std::move(bytes), limits.zip))
        return Fail(m_package.Error());
    return ReadPackage(limits);
}

bool CXlsxWorkbook::ReadPackage(const Limits& limits)
{
    std::string error;
    const auto root = ReadRelationships(m_package, "", error);
    if (!root)
        return Fail(error);
    const PackageRelationship* document = FindRelationship(*root, "officeDocument");
    // A package that names no main document is tried at the usual path.
    const std::string workbookPart = document ? document->target : "xl/workbook.xml";
    const auto workbookEntry = m_package.Find(workbookPart);
    if (!workbookEntry)
        return Fail("no workbook part (" + workbookPart + ")");

    CWorkbookHandler workbook;
    {
        CZipEntryReader entry;
        if (!entry.Open(m_package, *workbookEntry))
            return Fail(entry.Error());
        CXmlReader reader(workbook);
        if (!reader.ReadAll(entry))
            return Fail("the workbook part cannot be read: " + reader.Error());
    }
    const auto relationships = ReadRelationships(m_package, workbookPart, error);
    if (!relationships)
        return Fail(error);

    // Read before the sheet is opened, since its cells look their texts up in this table. A
    // workbook without the relationship leaves the table empty, but a relationship to an absent
    // part fails the load.
    if (const PackageRelationship* strings = FindRelationship(*relationships, "sharedStrings")) {
        const auto stringsEntry = m_package.Find(strings->target);
        if (!stringsEntry)
            return Fail("no shared strings part (" + strings->target + ")");
        CZipEntryReader entry;
        if (!entry.Open(m_package, *stringsEntry))
            return Fail(entry.Error());
        CSharedStringsHandler handler(m_shared, limits.sharedStrings);
        CXmlReader reader(handler);
        handler.SetReader(&reader);
        if (!reader.ReadAll(entry))
            return Fail("the shared strings cannot be read: " + reader.Error());
    }

    // The first sheet in the workbook's order that is a worksheet (chart sheets have no cells).
    for (const std::string& id : workbook.sheetIds) {
        const auto relationship = std::find_if(relationships->begin(), relationships->end(),
                                               [&id](const PackageRelationship& r) { return r.id == id; });
        // An id that has no relationship is passed over like a sheet of another kind.
        if (relationship == relationships->end() || RelationshipKind(relationship->type) != "worksheet")
            continue;
        const auto sheetEntry = m_package.Find(relationship->target);
        if (!sheetEntry)
            return Fail("no worksheet part (" + relationship->target + ")");
        // The sheet refers to m_package and m_shared, which the class declares before m_sheet so
        // that they are destroyed after it.
        m_sheet = std::make_unique<CXlsxSheet>(m_package, *sheetEntry, &m_shared);
        // A damaged first worksheet fails the load; the next one is not tried in its place.
        if (!m_sheet->Open())
            return Fail("the first worksheet cannot be read: " + m_sheet->Error());
        return true;
    }
    // A workbook without a worksheet loads; it has no first sheet to import.
    return true;
}
