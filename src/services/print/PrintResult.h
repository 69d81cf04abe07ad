#pragma once

#include <string>
#include <string_view>

// How a print job ended, as the page is told.
enum class PrintOutcome {
    Printed,
    PrintFailed,
    DownloadFailed,
};

// The call of the page's printLabelCallback that reports outcome for the job with tag
// (UTF-8, as the script is).
std::string PrintResultScript(std::string_view tag, PrintOutcome outcome);
