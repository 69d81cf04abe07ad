// Feeds arbitrary bytes to the workbook reader as a workbook file, reads every sheet and
// turns some of its rows into JSON text, which must be a JSON array of row objects. Any
// crash, hang or runaway memory is a fault.
#include "services/workbook/RowsToJson.h"
#include "services/workbook/Workbook.h"

#include "FuzzFile.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>

namespace {

// Rows turned into JSON at each end of a sheet: enough to reach every cell kind without
// spending the run on sheets that claim 65,536 rows.
constexpr std::size_t kRowsAtEachEnd = 32;

const CSheet* SheetAt(CWorkbook& workbook, std::size_t index)
{
    if (const auto name8 = workbook.GetSheetName8(index))
        return workbook.GetSheet(*name8);
    if (const auto name16 = workbook.GetSheetName16(index))
        return workbook.GetSheet(*name16);
    return nullptr;
}

// The text goes to the server as it is; it must read as a JSON array of objects (in valid
// UTF-8, which the parser checks), one per row asked for that the sheet has, each with its
// row number.
void CheckRows(const CSheet* sheet, std::size_t first, std::size_t end)
{
    std::ostringstream json;
    if (!RowsToJson(json, sheet, first, end))
        std::abort();
    const nlohmann::json rows = nlohmann::json::parse(json.str(), nullptr, false);
    if (!rows.is_array())
        std::abort();
    for (const nlohmann::json& row : rows)
        if (!row.is_object() || !row.contains("rownum") || !row["rownum"].is_string())
            std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string& path = FuzzFilePath("workbook.xls");
    WriteFuzzFile(path, data, size);
    CWorkbook workbook;
    if (!workbook.Load(path))
        return 0;
    for (std::size_t index = 0; index < workbook.SheetCount(); ++index) {
        const CSheet* sheet = SheetAt(workbook, index);
        if (!sheet)
            continue;
        const std::size_t rows = sheet->RowCount();
        CheckRows(sheet, 0, std::min(rows, kRowsAtEachEnd));
        CheckRows(sheet, rows > kRowsAtEachEnd ? rows - kRowsAtEachEnd : 0, rows + 2);
    }
    return 0;
}
