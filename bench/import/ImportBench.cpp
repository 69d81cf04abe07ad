// One spreadsheet import as the client runs it, measured in this process: the workbook
// loaded, its first sheet found, and its data rows posted chunk after chunk (JSON text,
// UTF-8, percent-encoded form field "data", over one connection, the next chunk converted
// while one uploads) to URL.
//   import_bench URL FILE ROWS_PER_CHUNK
// Prints one line: rows of the sheet, wall seconds, processor seconds, peak memory, peak
// memory once the workbook was loaded, chunks the server accepted.
#include "services/import/ImportRequest.h"
#include "services/workbook/FirstSheet.h"
#include "services/workbook/Workbook.h"

#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>

namespace {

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

} // namespace

int main(int argc, char** argv)
{
    if (argc != 4) {
        std::fprintf(stderr, "usage: import_bench URL FILE ROWS_PER_CHUNK\n");
        return 2;
    }
    const char* url = argv[1];
    const char* path = argv[2];
    const int rowsPerChunk = std::atoi(argv[3]);
    const double cpuStart = ProcessorSeconds();
    const auto start = std::chrono::steady_clock::now();

    CWorkbook workbook;
    const CSheet* sheet = workbook.Load(path) ? FirstSheet(workbook) : nullptr;
    if (!sheet) {
        std::fprintf(stderr, "import_bench: cannot read %s: %s\n", path, workbook.Error().c_str());
        return 1;
    }
    const long loadedKilobytes = PeakKilobytes();
    std::size_t accepted = 0;
    CImportRequest::Hooks hooks;
    hooks.tellUnreachable = [url] { std::fprintf(stderr, "import_bench: %s cannot be reached\n", url); };
    hooks.chunkAccepted = [&accepted](std::size_t, std::size_t) { ++accepted; };
    CImportRequest request(url, rowsPerChunk);
    request.UploadSheet(*sheet, hooks);

    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const double cpu = ProcessorSeconds() - cpuStart;
    if (request.GetStatus() != CImportRequest::kAllAccepted) {
        std::fprintf(stderr, "import_bench: the import failed with status %d: %s\n", request.GetStatus(),
                     request.GetMessage().c_str());
        return 1;
    }
    std::printf("rows=%zu seconds=%.4f cpu=%.4f peak_kb=%ld loaded_kb=%ld chunks=%zu\n", sheet->RowCount(), seconds,
                cpu, PeakKilobytes(), loadedKilobytes, accepted);
    return 0;
}
