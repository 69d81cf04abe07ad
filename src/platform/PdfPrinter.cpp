#include "platform/PdfPrinter.h"

#include "platform/ChildProcess.h"
#include "platform/RemovedAtEnd.h"
#include "platform/WindowsArgument.h"

#include <chrono>
#include <filesystem>
#include <memory>

#ifndef _WIN32
#include "platform/CupsJob.h"

#include <fcntl.h>
#include <unistd.h>
#endif

namespace PdfPrinter {

namespace {

// Generous: a stuck program must not hold up the print queue for ever, but a large
// document on a slow machine must still print.
constexpr std::chrono::minutes kRenderTimeLimit{5};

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

Pending Start(const Settings& settings, const std::string& pdfPath, const std::string& printer, long long widthPoints,
              long long heightPoints, std::stop_token stop)
{
    const std::string parameters = WindowsGhostscriptParameters(widthPoints, heightPoints, printer, pdfPath);
    const bool printed = ChildProcess::RunCommandLine(settings.ghostscript, parameters, kRenderTimeLimit, stop).Succeeded();
    return [printed](std::stop_token) { return printed; };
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

// Sends the PDF at path to CUPS on pages of the given size in points, the page's content
// fitted to them.
Pending SendToCups(const std::string& path, const std::string& printer, const std::string& width,
                   const std::string& height, std::chrono::seconds timeLimit, std::stop_token stop)
{
    // media alone comes out a point short (CUPS rounds it through other units); PageSize
    // keeps the points as given.
    const std::string size = "Custom." + width + "x" + height;
    const std::string title = std::filesystem::path(path).filename().string();
    std::shared_ptr<CupsJob::Sent> sent = CupsJob::Send(
        path, printer, title, {{"media", size}, {"PageSize", size}, {"fit-to-page", "true"}}, timeLimit, stop);
    return [sent](std::stop_token followStop) { return sent && sent->Follow(followStop); };
}

Pending Failed()
{
    return [](std::stop_token) { return false; };
}

} // namespace

std::string DefaultGhostscript(const std::string&, const std::string&)
{
    return "gs";
}

Pending Start(const Settings& settings, const std::string& pdfPath, const std::string& printer, long long widthPoints,
              long long heightPoints, std::stop_token stop)
{
    const std::string width = std::to_string(widthPoints);
    const std::string height = std::to_string(heightPoints);
    if (settings.engine == Engine::Cups)
        return SendToCups(pdfPath, printer, width, height, settings.jobTimeLimit, stop);

    const std::string rendered = pdfPath + ".pdf";
    if (!CreateExclusively(rendered))
        return Failed();
    const RemovedAtEnd renderedGoes(rendered);
    const ChildProcess::Result render = ChildProcess::Run(settings.ghostscript,
        {"-dSAFER", "-dFIXEDMEDIA", "-dDEVICEWIDTHPOINTS=" + width, "-dDEVICEHEIGHTPOINTS=" + height, "-dNoCancel",
         "-dNOPAUSE", "-dBATCH", "-q", "-sDEVICE=pdfwrite", "-sOutputFile=" + GhostscriptOutputFile(rendered), pdfPath},
        kRenderTimeLimit, stop);
    if (!render.Succeeded())
        return Failed();
    return SendToCups(rendered, printer, width, height, settings.jobTimeLimit, stop);
}

#endif

bool Print(const Settings& settings, const std::string& pdfPath, const std::string& printer, long long widthPoints,
           long long heightPoints, std::stop_token stop)
{
    return Start(settings, pdfPath, printer, widthPoints, heightPoints, stop)(stop);
}

} // namespace PdfPrinter
