#pragma once

#include "platform/PdfPrinter.h"

#include <chrono>
#include <string_view>

// "ghostscript", in any case, for Ghostscript before CUPS; anything else for CUPS alone.
PdfPrinter::Engine PrintEngineFromText(std::string_view text);

// Whole seconds from 1 to a day, as written; anything else gives the usual two minutes.
std::chrono::seconds JobTimeLimitFromText(std::string_view text);

// How documents are printed, as the configuration says now: [Print] Engine, JobTimeLimit
// and GhostscriptProgram.
PdfPrinter::Settings ConfiguredPrintSettings();
