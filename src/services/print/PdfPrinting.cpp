#include "services/print/PdfPrinting.h"

#include "config/ConfigData.h"
#include "net/Net.h"
#include "net/TransferCancel.h"
#include "platform/PdfPrinter.h"
#include "platform/RemovedAtEnd.h"
#include "services/print/PrintSettings.h"
#include "services/print/PrintTempFile.h"
#include "services/print/PrinterKind.h"

#include <filesystem>
#include <fstream>
#include <memory>
#include <string_view>
#include <system_error>

namespace {

// A page's units are three points each.
constexpr long long kPointsPerUnit = 3;

bool StartsAsPdf(const std::string& path)
{
    constexpr std::string_view kPdfStart = "%PDF-";
    char start[kPdfStart.size()] = {};
    std::ifstream file(path, std::ios::binary);
    return file.read(start, sizeof start) && std::string_view(start, sizeof start) == kPdfStart;
}

PrintWorker::Outcome Known(PrintOutcome outcome)
{
    return [outcome](std::stop_token) { return outcome; };
}

PrintWorker::PrintStep Answer(PrintOutcome outcome)
{
    return [outcome](std::stop_token) { return Known(outcome); };
}

// Hands the PDF at path to the printer configured for printerKind, as StartPdfFile says.
PrintWorker::Outcome StartPdfFile(const std::string& path, std::string_view printerKind, int width, int height,
                                  const AskForPrinterFunction& askForPrinter, std::stop_token stop)
{
    const std::optional<PrinterKind> kind = PrinterKindFromText(printerKind);
    if (!kind)
        return Known(PrintOutcome::PrintFailed);
    std::string printer = ConfiguredPrinter(*kind);
    while (printer.empty()) {
        if (stop.stop_requested() || !askForPrinter || !askForPrinter())
            return Known(PrintOutcome::PrintFailed);
        printer = ConfiguredPrinter(*kind);
    }
    PdfPrinter::Pending pending = PdfPrinter::Start(ConfiguredPrintSettings(), path, printer, width * kPointsPerUnit,
                                                    height * kPointsPerUnit, stop);
    return [pending](std::stop_token waitStop) {
        return pending(waitStop) ? PrintOutcome::Printed : PrintOutcome::PrintFailed;
    };
}

} // namespace

PrintWorker::PrintStep FetchPrintJob(const PrintJob& job, const AskForPrinterFunction& askForPrinter,
                                     std::stop_token stop)
{
    if (!job.withinLimits)
        return Answer(PrintOutcome::PrintFailed);
    std::error_code error;
    std::filesystem::create_directories(CConfigData::GetInstance()->GetTempPathA(), error);
    const std::string path = NewPrintTempPath();
    auto download = std::make_shared<const RemovedAtEnd>(path);

    // Stopping the worker ends a stalled download at once.
    CTransferCancel cancel;
    const std::stop_callback cancelOnStop(stop, [&cancel] { cancel.Cancel(); });
    CNet net;
    net.SetLimits(Transfer::kPdf);
    net.SetCancel(&cancel);
    net.DownloadFile_Post(job.url.c_str(), path.c_str(), nullptr, nullptr);
    const std::uintmax_t size = std::filesystem::file_size(path, error);
    if (error || size == 0)
        return Answer(PrintOutcome::DownloadFailed);
    // Printers' filters and Ghostscript would run whatever they are given, PostScript
    // programs included.
    if (!StartsAsPdf(path))
        return Answer(PrintOutcome::PrintFailed);
    // The printer has its own copy once it has the job, so the download goes with the step.
    return [download, path, kind = job.printerKind, width = job.width, height = job.height,
            askForPrinter](std::stop_token printStop) {
        return StartPdfFile(path, kind, width, height, askForPrinter, printStop);
    };
}

PrintOutcome ProcessPrintJob(const PrintJob& job, const AskForPrinterFunction& askForPrinter, std::stop_token stop)
{
    return FetchPrintJob(job, askForPrinter, stop)(stop)(stop);
}

bool PrintPdfFile(const std::string& path, std::string_view printerKind, int width, int height,
                  const AskForPrinterFunction& askForPrinter, std::stop_token stop)
{
    return StartPdfFile(path, printerKind, width, height, askForPrinter, stop)(stop) == PrintOutcome::Printed;
}
