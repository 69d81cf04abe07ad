// Feeds arbitrary bytes to the .xlsx reader as a workbook, then turns some rows of its
// first sheet into JSON text, which must be a JSON array of row objects. Any crash, hang
// or runaway memory is a fault.
#include "services/workbook/RowsToJson.h"
#include "services/workbook/XlsxWorkbook.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <stdexcept>
#include <string>

namespace {

// Rows turned into JSON at each end of the sheet: enough to reach every kind of cell
// without spending the run on sheets that claim a million rows.
constexpr std::size_t kRowsAtEachEnd = 32;

void CheckRows(CXlsxSheet* sheet, std::size_t first, std::size_t end)
{
    std::ostringstream json;
    if (!RowsToJson(json, sheet, first, end))
        std::abort();
    const nlohmann::json rows = nlohmann::json::parse(json.str(), nullptr, false);
    if (!rows.is_array() || rows.size() != (end > first ? end - first : 0))
        std::abort();
    for (const nlohmann::json& row : rows)
        if (!row.is_object() || !row.contains("rownum") || !row["rownum"].is_string())
            std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // Smaller limits than the client's, so that a run is not spent inflating.
    CXlsxWorkbook::Limits limits;
    limits.zip.totalBytes = std::uint64_t{64} << 20;
    CXlsxWorkbook workbook;
    if (!workbook.LoadFromMemory(std::string(reinterpret_cast<const char*>(data), size), limits))
        return 0;
    CXlsxSheet* sheet = workbook.FirstSheet();
    if (!sheet)
        return 0;
    const std::size_t rows = sheet->RowCount();
    // Damage past the first row is raised as the rows are read, and ends the import there.
    try {
        CheckRows(sheet, 0, std::min(rows, kRowsAtEachEnd));
        CheckRows(sheet, rows > kRowsAtEachEnd ? rows - kRowsAtEachEnd : 0, rows + 2);
        CheckRows(sheet, 3, std::min(rows, kRowsAtEachEnd));
    } catch (const std::runtime_error&) {
    }
    return 0;
}
