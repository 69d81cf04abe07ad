#pragma once

#include <stop_token>
#include <string>

// Printing a PDF file on a named printer through Ghostscript. On Windows Ghostscript
// renders it on the printer itself (its mswinpr2 device); here it renders a PDF of the
// page size, which lp hands to CUPS with that page size.
namespace PdfPrinter {

// The Ghostscript program when the settings name none: on Windows programName in the
// application folder appPath, here "gs" from PATH.
std::string DefaultGhostscript(const std::string& appPath, const std::string& programName);

// Prints pdfPath on printer on pages of widthPoints x heightPoints (1/72 inch), waiting
// for each program. True once the printer has the job; false when a program cannot start,
// fails or runs too long, when the printer refuses the job, or when stop is requested.
bool Print(const std::string& ghostscript, const std::string& pdfPath, const std::string& printer,
           long long widthPoints, long long heightPoints, std::stop_token stop = {});

// The parameters of the Windows Ghostscript console program for Print.
std::string WindowsGhostscriptParameters(long long widthPoints, long long heightPoints, const std::string& printer,
                                         const std::string& pdfPath);

} // namespace PdfPrinter
