#include "services/print/PdfPrinting.h"

#include "config/ConfigData.h"
#include "net/Net.h"
#include "net/TransferCancel.h"
#include "platform/PdfPrinter.h"
#include "platform/RemovedAtEnd.h"
#include "services/print/PrintTempFile.h"
#include "services/print/PrinterKind.h"

#include <filesystem>
#include <fstream>
#include <string_view>
#include <system_error>

namespace {

// Ghostscript renders a page of the page's size in points.
constexpr long long kPointsPerUnit = 3;

std::string GhostscriptProgram()
{
    const CConfigData* config = CConfigData::GetInstance();
    const std::string configured = config->GetGhostscriptProgram();
    if (!configured.empty())
        return configured;
    return PdfPrinter::DefaultGhostscript(config->GetAppPath(), config->GetGhostScriptPath());
}

bool StartsAsPdf(const std::string& path)
{
    constexpr std::string_view kPdfStart = "%PDF-";
    char start[kPdfStart.size()] = {};
    std::ifstream file(path, std::ios::binary);
    return file.read(start, sizeof start) && std::string_view(start, sizeof start) == kPdfStart;
}

} // namespace

PrintOutcome ProcessPrintJob(const PrintJob& job, const AskForPrinterFunction& askForPrinter, std::stop_token stop)
{
    if (!job.withinLimits)
        return PrintOutcome::PrintFailed;
    std::error_code error;
    std::filesystem::create_directories(CConfigData::GetInstance()->GetTempPathA(), error);
    const std::string path = NewPrintTempPath();
    const RemovedAtEnd downloadGoes(path);

    // Stopping the worker ends a stalled download at once.
    CTransferCancel cancel;
    const std::stop_callback cancelOnStop(stop, [&cancel] { cancel.Cancel(); });
    CNet net;
    net.SetLimits(Transfer::kPdf);
    net.SetCancel(&cancel);
    net.DownloadFile_Post(job.url.c_str(), path.c_str(), nullptr, nullptr);
    const std::uintmax_t size = std::filesystem::file_size(path, error);
    if (error || size == 0)
        return PrintOutcome::DownloadFailed;
    // Ghostscript would run whatever it is given, PostScript programs included.
    if (!StartsAsPdf(path))
        return PrintOutcome::PrintFailed;
    return PrintPdfFile(path, job.printerKind, job.width, job.height, askForPrinter, stop) ? PrintOutcome::Printed
                                                                                          : PrintOutcome::PrintFailed;
}

bool PrintPdfFile(const std::string& path, std::string_view printerKind, int width, int height,
                  const AskForPrinterFunction& askForPrinter, std::stop_token stop)
{
    const std::optional<PrinterKind> kind = PrinterKindFromText(printerKind);
    if (!kind)
        return false;
    std::string printer = ConfiguredPrinter(*kind);
    while (printer.empty()) {
        if (stop.stop_requested() || !askForPrinter || !askForPrinter())
            return false;
        printer = ConfiguredPrinter(*kind);
    }
    return PdfPrinter::Print(GhostscriptProgram(), path, printer, width * kPointsPerUnit, height * kPointsPerUnit, stop);
}
