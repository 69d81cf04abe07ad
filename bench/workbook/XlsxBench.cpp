// One import-style conversion of a workbook of either format, measured in this process:
//   xlsx_bench FILE [ROWS]   loads FILE (.xls or .xlsx, told by its first bytes) and makes
//                            the JSON text of all data rows, in chunks of ROWS rows as an
//                            import sends them (0 or none: one chunk)
// Prints one line: rows, wall seconds, processor seconds, peak memory, JSON bytes.
#include "services/workbook/RowsToJson.h"
#include "services/workbook/SheetRows.h"
#include "services/workbook/WorkbookFile.h"

#include "DiscardBuffer.h"

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ostream>
#include <string>

namespace {

constexpr std::size_t kFirstDataRow = 3;

rusage Usage()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: xlsx_bench FILE [ROWS]\n");
        return 2;
    }
    const std::size_t chunk = argc > 2 ? std::strtoull(argv[2], nullptr, 10) : 0;
    const auto started = std::chrono::steady_clock::now();
    CWorkbookFile workbook;
    if (!workbook.Load(argv[1]) || !workbook.FirstSheet()) {
        std::fprintf(stderr, "xlsx_bench: %s: %s\n", argv[1], workbook.Error().c_str());
        return 1;
    }
    const CSheetRows& sheet = *workbook.FirstSheet();
    const std::size_t end = std::max(sheet.RowCount(), kFirstDataRow);
    CDiscardBuffer discard;
    std::ostream out(&discard);
    const std::size_t step = chunk == 0 ? end : chunk;
    for (std::size_t first = kFirstDataRow; first < end; first += step)
        RowsToJson(out, &sheet, first, std::min(first + step, end));
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    const rusage usage = Usage();
    const double cpu = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec)
        + static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    std::printf("rows=%zu seconds=%.4f cpu=%.4f peak_kb=%ld bytes=%zu\n", end - kFirstDataRow, seconds, cpu,
                usage.ru_maxrss, discard.Bytes());
    return 0;
}
