#pragma once

#include <chrono>
#include <stop_token>
#include <string>
#include <vector>

// Outside programs that the client starts and waits for. Arguments go to the program as
// a list; no shell ever reads them.
namespace ChildProcess {

enum class Ending {
    NotStarted, // no such program, or it could not be started or watched (then killed)
    Exited,     // ended by itself; code is its exit status
    Signalled,  // ended by a signal; code is the signal's number
    TimedOut,   // still running at the time limit, so killed
    Stopped,    // the caller asked to stop, so killed
};

struct Result {
    Ending ending = Ending::NotStarted;
    int code = -1;

    bool Succeeded() const { return ending == Ending::Exited && code == 0; }
};

// Runs program (a path, or a name looked up in PATH) with arguments and waits until it
// ends. It reads nothing, its output is dropped, its error output is the client's. When
// timeLimit passes or stop is requested first, the program (with anything it started) is
// killed; either way nothing of it outlives this call.
Result Run(const std::string& program, const std::vector<std::string>& arguments,
           std::chrono::milliseconds timeLimit, std::stop_token stop = {});

#ifdef _WIN32
// Windows programs receive one command line: the quoted program followed by parameters,
// exactly as given.
Result RunCommandLine(const std::string& program, const std::string& parameters,
                      std::chrono::milliseconds timeLimit, std::stop_token stop = {});
#endif

} // namespace ChildProcess
