#include "platform/PdfPrinter.h"

#include "platform/ChildProcess.h"
#include "platform/RemovedAtEnd.h"
#include "platform/WindowsArgument.h"

#include <chrono>

#ifndef _WIN32
#include <fcntl.h>
#include <unistd.h>
#endif

namespace PdfPrinter {

namespace {

// Generous: a stuck program must not hold up the print queue for ever, but a large
// document on a slow machine must still print.
constexpr std::chrono::minutes kRenderTimeLimit{5};
#ifndef _WIN32
constexpr std::chrono::minutes kQueueTimeLimit{1};
#endif

} // namespace

std::string WindowsGhostscriptParameters(long long widthPoints, long long heightPoints, const std::string& printer,
                                         const std::string& pdfPath)
{
    return "-dSAFER -dFIXEDMEDIA -dDEVICEWIDTHPOINTS=" + std::to_string(widthPoints)
        + " -dDEVICEHEIGHTPOINTS=" + std::to_string(heightPoints)
        + " -dNoCancel -dNOPAUSE -dBATCH -q -sDEVICE=mswinpr2  -sOutputFile="
        + QuoteWindowsArgument("%printer%" + printer) + " " + QuoteWindowsArgument(pdfPath);
}

#ifdef _WIN32

std::string DefaultGhostscript(const std::string& appPath, const std::string& programName)
{
    return appPath + programName;
}

bool Print(const std::string& ghostscript, const std::string& pdfPath, const std::string& printer,
           long long widthPoints, long long heightPoints, std::stop_token stop)
{
    const std::string parameters = WindowsGhostscriptParameters(widthPoints, heightPoints, printer, pdfPath);
    return ChildProcess::RunCommandLine(ghostscript, parameters, kRenderTimeLimit, stop).Succeeded();
}

#else

namespace {

// Ghostscript reads "%" in an output file name as a page-number placeholder.
std::string GhostscriptOutputFile(const std::string& path)
{
    std::string escaped;
    for (const char c : path) {
        if (c == '%')
            escaped += '%';
        escaped += c;
    }
    return escaped;
}

// Makes path as a new, empty file of this user's: never through a link planted under its
// name, which Ghostscript would follow and overwrite the file it points to.
bool CreateExclusively(const std::string& path)
{
    const int file = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (file < 0)
        return false;
    close(file);
    return true;
}

} // namespace

std::string DefaultGhostscript(const std::string&, const std::string&)
{
    return "gs";
}

bool Print(const std::string& ghostscript, const std::string& pdfPath, const std::string& printer,
           long long widthPoints, long long heightPoints, std::stop_token stop)
{
    const std::string width = std::to_string(widthPoints);
    const std::string height = std::to_string(heightPoints);
    const std::string rendered = pdfPath + ".pdf";
    if (!CreateExclusively(rendered))
        return false;
    const RemovedAtEnd renderedGoes(rendered);

    const ChildProcess::Result render = ChildProcess::Run(ghostscript,
        {"-dSAFER", "-dFIXEDMEDIA", "-dDEVICEWIDTHPOINTS=" + width, "-dDEVICEHEIGHTPOINTS=" + height, "-dNoCancel",
         "-dNOPAUSE", "-dBATCH", "-q", "-sDEVICE=pdfwrite", "-sOutputFile=" + GhostscriptOutputFile(rendered), pdfPath},
        kRenderTimeLimit, stop);
    if (!render.Succeeded())
        return false;
    // lp has sent the whole file to CUPS when it ends, so the file may go then.
    // media alone comes out a point short (CUPS rounds it through other units); PageSize
    // keeps the points as given.
    const std::string size = "Custom." + width + "x" + height;
    const ChildProcess::Result queue = ChildProcess::Run("lp",
        {"-d", printer, "-o", "media=" + size, "-o", "PageSize=" + size, rendered}, kQueueTimeLimit, stop);
    return queue.Succeeded();
}

#endif

} // namespace PdfPrinter
