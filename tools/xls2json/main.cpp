// xls2json FILE: prints, in UTF-8, the JSON text that importing FILE would upload for all
// of its data rows in one chunk, so that back-end developers can see what a workbook sends.
#include "platform/CodePage.h"
#include "platform/StandardOutput.h"
#include "services/workbook/FirstSheet.h"
#include "services/workbook/RowsToJson.h"
#include "services/workbook/Workbook.h"

#include <algorithm>
#include <cstdio>
#include <iostream>
#include <sstream>
#include <string>
#include <string_view>

namespace {

// The first row holds the headings, the next two are notes; data starts on the fourth.
constexpr std::size_t kFirstDataRow = 3;
// Converted a piece at a time, cut at line feeds, which never lie inside a character.
constexpr std::size_t kPieceSize = 1 << 16;

int Refuse(const char* path, const std::string& reason)
{
    std::cerr << "xls2json: " << path << ": " << reason << '\n';
    return 1;
}

void WriteUtf8(std::string_view ansi)
{
    while (!ansi.empty()) {
        std::size_t cut = std::min(ansi.size(), kPieceSize);
        const std::size_t lineEnd = ansi.find('\n', cut);
        cut = lineEnd == std::string_view::npos ? ansi.size() : lineEnd + 1;
        const std::string utf8 = CodePage::AnsiToUtf8(ansi.substr(0, cut));
        std::fwrite(utf8.data(), 1, utf8.size(), stdout);
        ansi.remove_prefix(cut);
    }
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::cerr << "usage: xls2json FILE.xls\n";
        return 2;
    }
    CWorkbook workbook;
    if (!workbook.Load(argv[1]))
        return Refuse(argv[1], "cannot be loaded: " + workbook.Error());
    const CSheet* sheet = FirstSheet(workbook);
    if (!sheet)
        return Refuse(argv[1], "no first sheet: "
                                   + (workbook.Error().empty() ? std::string("the workbook has no worksheet")
                                                               : workbook.Error()));
    std::ostringstream json;
    RowsToJson(json, sheet, kFirstDataRow, std::max(sheet->RowCount(), kFirstDataRow));
    StandardOutput::UseBinaryMode();
    WriteUtf8(json.view());
    return std::fflush(stdout) == 0 ? 0 : 1;
}
