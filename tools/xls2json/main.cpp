// xls2json FILE: prints, in UTF-8, the JSON text that importing FILE (an .xls or .xlsx
// workbook, told by its first bytes) would upload for all of its data rows in one chunk, so that back-end developers can see what a workbook sends.
// A text longer than an import may send in one request is refused, as the import refuses it.
#include "platform/StandardOutput.h"
#include "services/import/ImportChunks.h"
#include "services/workbook/RowsToJson.h"
#include "services/workbook/SheetRows.h"
#include "services/workbook/WorkbookFile.h"

#include <algorithm>
#include <cstdio>
#include <iostream>
#include <stdexcept>
#include <string>
#include <string_view>

namespace {

int Refuse(const char* path, const std::string& reason)
{
    std::cerr << "xls2json: " << path << ": " << reason << '\n';
    return 1;
}

// Keeps the text, so that a refused one is not printed in part.
class TextSink final : public CJsonTextWriter::CSink {
public:
    void Take(std::string_view text) override { m_text += text; }
    const std::string& Text() const { return m_text; }

private:
    std::string m_text;
};

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::cerr << "usage: xls2json FILE.xls|FILE.xlsx\n";
        return 2;
    }
    CWorkbookFile workbook;
    if (!workbook.Load(argv[1]))
        return Refuse(argv[1], "cannot be loaded: " + workbook.Error());
    const CSheetRows* sheet = workbook.FirstSheet();
    if (!sheet)
        return Refuse(argv[1], "no first sheet: " + workbook.Error());
    const std::size_t first = CImportChunks::kFirstDataRow;
    TextSink json;
    bool fits = false;
    try {
        fits = CRowsJson(*sheet, CImportChunks::kMaxJsonBytes).Write(json, first, std::max(sheet->RowCount(), first));
    } catch (const std::runtime_error& error) {
        // An .xlsx is read as it goes: damage past its first row shows here.
        return Refuse(argv[1], std::string("cannot be read: ") + error.what());
    }
    if (!fits)
        return Refuse(argv[1], "the JSON text of its data rows would pass "
                                   + std::to_string(CImportChunks::kMaxJsonBytes / (1024 * 1024))
                                   + " MiB, more than an import sends in one request");
    StandardOutput::UseBinaryMode();
    const std::string_view text = json.Text();
    std::fwrite(text.data(), 1, text.size(), stdout);
    return std::fflush(stdout) == 0 ? 0 : 1;
}
