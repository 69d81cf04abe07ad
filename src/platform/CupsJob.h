#pragma once

#include <chrono>
#include <stop_token>
#include <string>
#include <utility>
#include <vector>

// One print job handed to CUPS in this process through libcups, and followed there until
// it ends. Not on Windows.
namespace CupsJob {

using Options = std::vector<std::pair<std::string, std::string>>;

// Sends the file at path to printer ("name" or "name/instance") as one job titled title,
// with the printer's own options (those of the scheduler and the user's lpoptions) and
// options over them, then follows it. True once CUPS reports it completed; false when it
// cannot be sent, when CUPS aborts, cancels or stops it, or when timeLimit passes from its
// sending, or stop is requested, before it completes: a job left in CUPS then is
// cancelled there, so that it never prints later unannounced. The scheduler is the one
// that CUPS_SERVER or the client configuration names now.
bool PrintAndFollow(const std::string& path, const std::string& printer, const std::string& title,
                    const Options& options, std::chrono::milliseconds timeLimit, std::stop_token stop);

} // namespace CupsJob
