#pragma once

#include <chrono>
#include <memory>
#include <stop_token>
#include <string>
#include <utility>
#include <vector>

// Print jobs handed to CUPS in this process through libcups, and followed there until they
// end. Not on Windows.
namespace CupsJob {

using Options = std::vector<std::pair<std::string, std::string>>;

// A job that CUPS has taken. A job that goes before Follow has seen it end is cancelled
// in CUPS, so that it never prints later unannounced.
class Sent {
public:
    virtual ~Sent() = default;

    // Waits for the job's end. True once CUPS reports it completed; false when CUPS aborts,
    // cancels or stops it, or when the time limit passes from its sending, or stop is
    // requested, before it completes: the job is cancelled then.
    virtual bool Follow(std::stop_token stop) = 0;
};

// Sends the file at path to printer ("name" or "name/instance") as one job titled title,
// with options over the printer's own (those of the scheduler and the user's lpoptions,
// which stand wherever options are silent), to be done within timeLimit. Empty when CUPS
// cannot be reached or does not take the job. The scheduler is the one that CUPS_SERVER or
// the client configuration names now. The file may go once this returns.
std::unique_ptr<Sent> Send(const std::string& path, const std::string& printer, const std::string& title,
                           const Options& options, std::chrono::milliseconds timeLimit, std::stop_token stop);

} // namespace CupsJob
