// xls2json FILE: prints, in UTF-8, the JSON text that importing FILE would upload for all
// of its data rows in one chunk, so that back-end developers can see what a workbook sends.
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

int Refuse(const char* path, const std::string& reason)
{
    std::cerr << "xls2json: " << path << ": " << reason << '\n';
    return 1;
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
    const std::string_view text = json.view();
    std::fwrite(text.data(), 1, text.size(), stdout);
    return std::fflush(stdout) == 0 ? 0 : 1;
}
