/*
 * Prints PDFs in three stages, so that a worker can run each at its own time: fetching returns a
 * step, the step starts the printing and returns an outcome function, and that function waits for
 * the printer and logs. A job that fails early goes through the same stages with its answer
 * already fixed. A JobRecord is copied from stage to stage and gathers what the log line needs.
 * ProcessPrintJob and PrintPdfFile run the stages straight through for callers that want the
 * result at once.
 */
#include "services/print/PdfPrinting.h"

#include "config/ConfigData.h"
#include "log/LoggedAddress.h"
#include "log/SupportLog.h"
#include "net/Net.h"
#include "net/TransferCancel.h"
#include "platform/PdfPrinter.h"
#include "platform/RemovedAtEnd.h"
#include "services/print/PrintSettings.h"
#include "services/print/PrintTempFile.h"
#include "services/print/PrinterKind.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string_view>
#include <system_error>

namespace {

// A page's units are three points each.
constexpr long long kPointsPerUnit = 3;

// A file that cannot be opened or holds fewer than five bytes fails the read and counts as no PDF.
bool StartsAsPdf(const std::string& path)
{
    constexpr std::string_view kPdfStart = "%PDF-";
    char start[kPdfStart.size()] = {};
    std::ifstream file(path, std::ios::binary);
    return file.read(start, sizeof start) && std::string_view(start, sizeof start) == kPdfStart;
}

using Clock = std::chrono::steady_clock;

// What the support log says of a job: where its document came from and what became of it,
// never its tag or the rest of its address.
struct JobRecord {
    std::string host;
    std::string kind;
    std::string printer;
    // Set when the record is made and kept by its copies, so the total time logged includes any
    // wait between the stages.
    Clock::time_point asked = Clock::now();
    Clock::duration download{};

    void Log(PrintOutcome outcome) const
    {
        using std::chrono::duration_cast;
        using std::chrono::milliseconds;
        // Indexed by the value of PrintOutcome, so the texts must stay in its order.
        static constexpr const char* kOutcomes[] = {"printed", "print failed", "download failed"};
        SupportLog::Write(outcome == PrintOutcome::Printed ? SupportLog::Level::Info : SupportLog::Level::Warning,
                          "print",
                          kind + " from " + host + " on " + (printer.empty() ? "no printer" : printer) + ": "
                              + kOutcomes[static_cast<int>(outcome)] + ", download "
                              + std::to_string(duration_cast<milliseconds>(download).count()) + " ms, in all "
                              + std::to_string(duration_cast<milliseconds>(Clock::now() - asked).count()) + " ms");
    }
};

// An outcome settled beforehand; it is logged when the function is called, not when it is made.
PrintWorker::Outcome Known(PrintOutcome outcome, const JobRecord& record)
{
    return [outcome, record](std::stop_token) {
        record.Log(outcome);
        return outcome;
    };
}

// Wraps a settled outcome once more, for a job that ends before there is anything to print.
PrintWorker::PrintStep Answer(PrintOutcome outcome, const JobRecord& record)
{
    return [outcome, record](std::stop_token) { return Known(outcome, record); };
}

// Hands the PDF at path to the printer configured for printerKind, as StartPdfFile says.
PrintWorker::Outcome StartPdfFile(const std::string& path, std::string_view printerKind, int width, int height,
                                  const AskForPrinterFunction& askForPrinter, std::stop_token stop, JobRecord record)
{
    const std::optional<PrinterKind> kind = PrinterKindFromText(printerKind);
    if (!kind)
        return Known(PrintOutcome::PrintFailed, record);
    std::string printer = ConfiguredPrinter(*kind);
    // The configuration is read again after each dialog, because a saved choice may still leave
    // this kind without a printer; then the user is asked again. A stop request ends the loop
    // before the next dialog.
    while (printer.empty()) {
        if (stop.stop_requested() || !askForPrinter || !askForPrinter())
            return Known(PrintOutcome::PrintFailed, record);
        printer = ConfiguredPrinter(*kind);
    }
    record.printer = printer;
    // kPointsPerUnit is long long, so the product is computed in that width and a large int cannot
    // overflow: a width of 70 gives 210 points.
    PdfPrinter::Pending pending = PdfPrinter::Start(ConfiguredPrintSettings(), path, printer, width * kPointsPerUnit,
                                                    height * kPointsPerUnit, stop);
    // Printing has been started by now; only the wait for its result is left to the caller, under
    // a stop token of its own.
    return [pending, record](std::stop_token waitStop) {
        const PrintOutcome outcome = pending(waitStop) ? PrintOutcome::Printed : PrintOutcome::PrintFailed;
        record.Log(outcome);
        return outcome;
    };
}

} // namespace

PrintWorker::PrintStep FetchPrintJob(const PrintJob& job, const AskForPrinterFunction& askForPrinter,
                                     std::stop_token stop)
{
    JobRecord record{LoggedHost(job.url), job.printerKind, {}};
    if (!job.withinLimits)
        return Answer(PrintOutcome::PrintFailed, record);
    std::error_code error;
    std::filesystem::create_directories(CConfigData::GetInstance()->GetTempPathA(), error);
    const std::string path = NewPrintTempPath();
    // Shared by every copy of the step returned below, so the file lasts until the last copy is
    // gone. On the early returns it goes at once.
    auto download = std::make_shared<const RemovedAtEnd>(path);

    // Stopping the worker ends a stalled download at once.
    CTransferCancel cancel;
    // Declared after cancel and so destroyed before it; the destructor waits for a callback
    // running on another thread, which therefore never reaches a dead cancel. If stop was
    // requested already, the callback runs here, before the download begins.
    const std::stop_callback cancelOnStop(stop, [&cancel] { cancel.Cancel(); });
    CNet net;
    net.SetLimits(Transfer::kPdf);
    net.SetCancel(&cancel);
    net.DownloadFile_Post(job.url.c_str(), path.c_str(), nullptr, nullptr);
    record.download = Clock::now() - record.asked;
    // The download is judged by the file it left: a missing one sets error, an empty one has size
    // 0.
    const std::uintmax_t size = std::filesystem::file_size(path, error);
    if (error || size == 0)
        return Answer(PrintOutcome::DownloadFailed, record);
    // Printers' filters and Ghostscript would run whatever they are given, PostScript
    // programs included.
    if (!StartsAsPdf(path))
        return Answer(PrintOutcome::PrintFailed, record);
    // The printer has its own copy once it has the job, so the download goes with the step.
    return [download, path, kind = job.printerKind, width = job.width, height = job.height, askForPrinter,
            record](std::stop_token printStop) {
        return StartPdfFile(path, kind, width, height, askForPrinter, printStop, record);
    };
}

PrintOutcome ProcessPrintJob(const PrintJob& job, const AskForPrinterFunction& askForPrinter, std::stop_token stop)
{
    // The three calls fetch, start and wait. The step is a temporary that lives to the end of the
    // full expression, so the downloaded file is still there while the printer is waited for.
    return FetchPrintJob(job, askForPrinter, stop)(stop)(stop);
}

bool PrintPdfFile(const std::string& path, std::string_view printerKind, int width, int height,
                  const AskForPrinterFunction& askForPrinter, std::stop_token stop)
{
    // Nothing is downloaded here, so the log line shows a download of 0 ms.
    const JobRecord record{"a local file", std::string(printerKind), {}};
    return StartPdfFile(path, printerKind, width, height, askForPrinter, stop, record)(stop) == PrintOutcome::Printed;
}
