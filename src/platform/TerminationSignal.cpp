/*
 * Turns SIGTERM, SIGINT and SIGHUP into a byte in a pipe, whose read end Watch hands to the event
 * loop.
 */
#include "platform/TerminationSignal.h"

#ifdef _WIN32

int TerminationSignal::Watch() { return -1; }

#else

#include <initializer_list>

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

namespace {

int g_pipe[2] = {-1, -1};

// Only what is safe in a signal handler: one byte into the pipe.
void OnSignal(int)
{
    const char wake = 1;
    [[maybe_unused]] const ssize_t written = write(g_pipe[1], &wake, 1);
}

} // namespace

int TerminationSignal::Watch()
{
    if (g_pipe[0] >= 0)
        return g_pipe[0];
    // Non-blocking, so a full pipe cannot stall the handler; it must exist before the handlers are
    // installed.
    if (pipe2(g_pipe, O_CLOEXEC | O_NONBLOCK) != 0)
        return -1;
    struct sigaction action = {};
    action.sa_handler = OnSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int signal : {SIGTERM, SIGINT, SIGHUP})
        sigaction(signal, &action, nullptr);
    return g_pipe[0];
}

#endif
