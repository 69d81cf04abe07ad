#pragma once

#include "services/print/PrintJob.h"
#include "services/print/PrintResult.h"
#include "services/print/PrintWorker.h"

#include <functional>
#include <stop_token>
#include <string>
#include <string_view>

// Asks the user for printers (the printer settings dialog); true when they saved a choice.
using AskForPrinterFunction = std::function<bool()>;

// Downloads the job's PDF into a fresh file of the temporary PDF folder and returns what
// hands it to the printer in the job's turn, as PrintPdfFile does but without waiting for
// the printer to finish; or what answers that the download failed (no file, or an empty
// one) or that it cannot be printed (a text past its limit, a file that is no PDF). The
// file is gone again once the step has gone.
PrintWorker::PrintStep FetchPrintJob(const PrintJob& job, const AskForPrinterFunction& askForPrinter,
                                     std::stop_token stop = {});

// Fetches the job and prints it at once, waiting for the printer to finish.
PrintOutcome ProcessPrintJob(const PrintJob& job, const AskForPrinterFunction& askForPrinter,
                             std::stop_token stop = {});

// Prints the PDF file at path on the printer configured for printerKind, on pages of
// width x height times three points, as the configuration's print settings say. While no
// printer is set for the kind it asks with askForPrinter, until one is set or the user
// declines. True once the job is printed; false when the kind is none of the three, no
// printer was chosen, or printing failed.
bool PrintPdfFile(const std::string& path, std::string_view printerKind, int width, int height,
                  const AskForPrinterFunction& askForPrinter, std::stop_token stop = {});
