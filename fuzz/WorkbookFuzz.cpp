// Feeds arbitrary bytes to the workbook reader as a workbook file, reads every sheet and
// turns some of its rows into JSON text. Any crash, hang or runaway memory is a fault.
#include "services/workbook/RowsToJson.h"
#include "services/workbook/Workbook.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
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

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    CWorkbook workbook;
    if (!workbook.LoadFromMemory(std::string(reinterpret_cast<const char*>(data), size)))
        return 0;
    for (std::size_t index = 0; index < workbook.SheetCount(); ++index) {
        const CSheet* sheet = SheetAt(workbook, index);
        if (!sheet)
            continue;
        const std::size_t rows = sheet->RowCount();
        std::ostringstream json;
        RowsToJson(json, sheet, 0, std::min(rows, kRowsAtEachEnd));
        RowsToJson(json, sheet, rows > kRowsAtEachEnd ? rows - kRowsAtEachEnd : 0, rows + 2);
    }
    return 0;
}
