#pragma once

#include <chrono>
#include <functional>
#include <stop_token>
#include <string>

// Printing a PDF file on a named printer. On Windows Ghostscript renders it on the printer
// itself (its mswinpr2 device). Here the file goes to CUPS in this process, with the page
// size, and is followed there until it is printed; or Ghostscript first renders a PDF of
// the page size, for printers whose filters need that.
namespace PdfPrinter {

enum class Engine {
    Cups,
    Ghostscript,
};

struct Settings {
    std::string ghostscript; // the Ghostscript program
    Engine engine = Engine::Cups;
    // How long a job may take in CUPS, from its sending until it is printed.
    std::chrono::seconds jobTimeLimit{120};
};

// The Ghostscript program when the settings name none: on Windows programName in the
// application folder appPath, here "gs" from PATH.
std::string DefaultGhostscript(const std::string& appPath, const std::string& programName);

// A print handed to the printer: waits for it to be done and tells whether it was (as
// Print); stop as there. A print that goes before it was waited for to its end is
// cancelled.
using Pending = std::function<bool(std::stop_token stop)>;

// Hands pdfPath to printer as Print does and returns at once once the printer has it (here
// once CUPS has taken the job, on Windows once Ghostscript is done), so that the next
// document can be handed on while this one prints.
Pending Start(const Settings& settings, const std::string& pdfPath, const std::string& printer, long long widthPoints,
              long long heightPoints, std::stop_token stop = {});

// Prints pdfPath on printer on pages of widthPoints x heightPoints (1/72 inch), waiting
// until the job is done. True once it is: here once CUPS reports it completed, on Windows
// once Ghostscript has handed it to the printer. False when a program cannot start, fails
// or runs too long, when the printer refuses, aborts or stops the job, when the job is not
// done within the settings' time limit (it is cancelled then), or when stop is requested.
bool Print(const Settings& settings, const std::string& pdfPath, const std::string& printer, long long widthPoints,
           long long heightPoints, std::stop_token stop = {});

// The parameters of the Windows Ghostscript console program for Print.
std::string WindowsGhostscriptParameters(long long widthPoints, long long heightPoints, const std::string& printer,
                                         const std::string& pdfPath);

} // namespace PdfPrinter
