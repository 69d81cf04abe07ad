// One reading of a workbook, by one reader, measured in this process:
//   workbook_bench read FILE          our reader, every cell of the first sheet
//   workbook_bench json FILE [ROWS]   our reader and the JSON text of all data rows, in
//                                     chunks of ROWS rows as an import sends them (0 or
//                                     none: one chunk)
//   workbook_bench freexl FILE        FreeXL, every cell of the first sheet
// Prints one line: reader, rows, wall seconds, processor seconds, peak memory.
#include "services/workbook/FirstSheet.h"
#include "services/workbook/RowsToJson.h"
#include "services/workbook/Workbook.h"

#include "DiscardBuffer.h"

#include <freexl.h>
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ostream>
#include <string>

namespace {

constexpr std::size_t kFirstDataRow = 3;

double ProcessorSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec)
        + static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

long PeakKilobytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// The first sheet of the file, read into workbook; null when the file or the sheet cannot be read.
const CSheet* LoadFirstSheet(CWorkbook& workbook, const char* path)
{
    return workbook.Load(path) ? FirstSheet(workbook) : nullptr;
}

// Returns the rows read and a checksum that keeps the reading from being optimised away.
bool ReadOurs(const char* path, std::size_t& rows, double& checksum)
{
    CWorkbook workbook;
    const CSheet* sheet = LoadFirstSheet(workbook, path);
    if (!sheet)
        return false;
    rows = sheet->RowCount();
    for (std::size_t row = 0; row < rows; ++row)
        for (std::size_t column = 0; column < sheet->ColumnCount(); ++column) {
            const CCell cell = sheet->GetCell(row, column).value_or(CCell());
            checksum += cell.Integer() + cell.Number() + static_cast<double>(cell.Text().size());
        }
    return true;
}

bool ConvertOurs(const char* path, std::size_t rowsPerChunk, std::size_t& rows, double& checksum)
{
    CWorkbook workbook;
    const CSheet* sheet = LoadFirstSheet(workbook, path);
    if (!sheet)
        return false;
    rows = sheet->RowCount();
    const std::size_t end = std::max(rows, kFirstDataRow);
    const std::size_t step = rowsPerChunk == 0 ? end : rowsPerChunk;
    CDiscardBuffer discard;
    std::ostream stream(&discard);
    for (std::size_t first = kFirstDataRow; first < end; first += step)
        RowsToJson(stream, sheet, first, std::min(end, first + step));
    checksum = static_cast<double>(discard.Bytes());
    return true;
}

bool ReadFreeXl(const char* path, std::size_t& rows, double& checksum)
{
    const void* handle = nullptr;
    if (freexl_open(path, &handle) != FREEXL_OK)
        return false;
    unsigned int rowCount = 0;
    unsigned short columnCount = 0;
    if (freexl_select_active_worksheet(handle, 0) != FREEXL_OK
        || freexl_worksheet_dimensions(handle, &rowCount, &columnCount) != FREEXL_OK) {
        freexl_close(handle);
        return false;
    }
    for (unsigned int row = 0; row < rowCount; ++row)
        for (unsigned short column = 0; column < columnCount; ++column) {
            FreeXL_CellValue value;
            if (freexl_get_cell_value(handle, row, column, &value) != FREEXL_OK)
                continue;
            switch (value.type) {
            case FREEXL_CELL_INT:
                checksum += value.value.int_value;
                break;
            case FREEXL_CELL_DOUBLE:
                checksum += value.value.double_value;
                break;
            case FREEXL_CELL_TEXT:
            case FREEXL_CELL_SST_TEXT:
            case FREEXL_CELL_DATE:
            case FREEXL_CELL_DATETIME:
            case FREEXL_CELL_TIME:
                checksum += static_cast<double>(std::strlen(value.value.text_value));
                break;
            default:
                break;
            }
        }
    rows = rowCount;
    freexl_close(handle);
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: workbook_bench read|json|freexl FILE [ROWS_PER_CHUNK]\n");
        return 2;
    }
    const std::string mode = argv[1];
    const char* path = argv[2];
    const std::size_t rowsPerChunk = argc > 3 ? std::strtoul(argv[3], nullptr, 10) : 0;
    std::size_t rows = 0;
    double checksum = 0.0;
    const double cpuStart = ProcessorSeconds();
    const auto start = std::chrono::steady_clock::now();
    bool done = false;
    if (mode == "read")
        done = ReadOurs(path, rows, checksum);
    else if (mode == "json")
        done = ConvertOurs(path, rowsPerChunk, rows, checksum);
    else if (mode == "freexl")
        done = ReadFreeXl(path, rows, checksum);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const double cpu = ProcessorSeconds() - cpuStart;
    if (!done) {
        std::fprintf(stderr, "workbook_bench: %s cannot read %s\n", mode.c_str(), path);
        return 1;
    }
    std::printf("rows=%zu seconds=%.4f cpu=%.4f peak_kb=%ld checksum=%.0f\n", rows, seconds, cpu, PeakKilobytes(),
                checksum);
    return 0;
}
