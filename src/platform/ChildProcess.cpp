/*
 * Runs a program until it ends, its time limit passes or a stop is requested, and reports which
 * came first. Each platform starts the program inside something that can be killed as a whole, a
 * job on Windows and a process group elsewhere, then waits on the process and on a stop signal
 * together. A stop callback raises that signal from whichever thread requests the stop. By the
 * time a call returns, the process it started has ended.
 */
#include "platform/ChildProcess.h"

#include <algorithm>

#ifdef _WIN32
#include "platform/CodePage.h"
#include "platform/WindowsArgument.h"

#include <windows.h>
#else
#include <cerrno>
#include <csignal>
#include <cstdint>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/eventfd.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;
#endif

namespace ChildProcess {

#ifdef _WIN32

namespace {

// Closes its handle at the end of the scope. Null stands for no handle, which is what the calls
// used here return on failure.
class Handle {
public:
    explicit Handle(HANDLE handle = nullptr) : m_handle(handle) {}
    ~Handle()
    {
        if (m_handle)
            CloseHandle(m_handle);
    }
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    HANDLE Get() const { return m_handle; }

private:
    HANDLE m_handle;
};

// Everything the program starts stays in its job, which dies with the last handle to it.
HANDLE CreateKillingJob()
{
    HANDLE job = CreateJobObjectA(nullptr, nullptr);
    if (!job)
        return nullptr;
    JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
    limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
    if (!SetInformationJobObject(job, JobObjectExtendedLimitInformation, &limits, sizeof limits)) {
        CloseHandle(job);
        return nullptr;
    }
    return job;
}

DWORD WaitTime(std::chrono::milliseconds timeLimit)
{
    // INFINITE would mean no limit at all, so longer times are cut to one below it; a negative
    // time becomes 0.
    return static_cast<DWORD>(std::clamp<long long>(timeLimit.count(), 0, INFINITE - 1));
}

} // namespace

Result RunCommandLine(const std::string& program, const std::string& parameters,
                      std::chrono::milliseconds timeLimit, std::stop_token stop)
{
    // The client's texts are code page 936 whatever the system's own code page is. Without
    // an application name the system finds the program as a command interpreter would,
    // PATH included, but never runs one.
    std::u16string commandLine = CodePage::AnsiToUtf16(QuoteWindowsArgument(program) + " " + parameters);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION started{};
    // The program starts suspended so that it cannot run, or start others, before it is in the
    // job. It inherits no handles.
    if (!CreateProcessW(nullptr, reinterpret_cast<wchar_t*>(commandLine.data()), nullptr, nullptr, FALSE,
                        CREATE_NO_WINDOW | CREATE_SUSPENDED, nullptr, nullptr, &startup, &started))
        return {};
    const Handle process(started.hProcess);
    const Handle thread(started.hThread);
    const Handle job(CreateKillingJob());
    if (!job.Get() || !AssignProcessToJobObject(job.Get(), process.Get())) {
        // The process may not be in the job at this point, so it is ended directly.
        TerminateProcess(process.Get(), 1);
        WaitForSingleObject(process.Get(), INFINITE);
        return {};
    }
    ResumeThread(thread.Get());

    const Handle stopped(CreateEventA(nullptr, TRUE, FALSE, nullptr));
    if (!stopped.Get()) {
        TerminateJobObject(job.Get(), 1);
        WaitForSingleObject(process.Get(), INFINITE);
        return {};
    }
    // With a stop already requested, the callback runs right here and the wait below returns at
    // once. It is declared after the event and so destroyed first; its destructor waits for a
    // callback running on another thread, which therefore never sees a closed handle.
    std::stop_callback onStop(stop, [event = stopped.Get()] { SetEvent(event); });
    const HANDLE waitFor[] = {process.Get(), stopped.Get()};
    const DWORD woken = WaitForMultipleObjects(2, waitFor, FALSE, WaitTime(timeLimit));
    // When both handles are signalled the lower index wins, so a program that has ended reports
    // its exit code even if a stop came too. Closing the job on return ends whatever the program
    // left running.
    if (woken == WAIT_OBJECT_0) {
        DWORD code = 0;
        GetExitCodeProcess(process.Get(), &code);
        return {Ending::Exited, static_cast<int>(code)};
    }
    // Termination is only begun by this call; the wait after it makes sure the process is gone
    // before returning.
    TerminateJobObject(job.Get(), 1);
    WaitForSingleObject(process.Get(), INFINITE);
    if (woken == WAIT_OBJECT_0 + 1)
        return {Ending::Stopped, -1};
    return {woken == WAIT_TIMEOUT ? Ending::TimedOut : Ending::NotStarted, -1};
}

Result Run(const std::string& program, const std::vector<std::string>& arguments,
           std::chrono::milliseconds timeLimit, std::stop_token stop)
{
    std::string parameters;
    // Quoting each argument separately keeps blanks inside an argument apart from the blanks that
    // join them.
    for (const std::string& argument : arguments) {
        if (!parameters.empty())
            parameters += ' ';
        parameters += QuoteWindowsArgument(argument);
    }
    return RunCommandLine(program, parameters, timeLimit, stop);
}

#else

namespace {

// Closes its descriptor at the end of the scope; a negative number, the result of a failed call,
// is left alone.
class Descriptor {
public:
    explicit Descriptor(int fd) : m_fd(fd) {}
    ~Descriptor()
    {
        if (m_fd >= 0)
            close(m_fd);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int Get() const { return m_fd; }

private:
    int m_fd;
};

// The child runs in a process group of its own, with default signal handling and no
// descriptor of ours but the error output.
pid_t Spawn(const std::string& program, const std::vector<std::string>& arguments)
{
    std::vector<std::string> words;
    words.reserve(arguments.size() + 1);
    words.push_back(program);
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    // The pointers are taken only now that words is complete, since adding strings could move
    // them. The list must end with a null pointer.
    for (std::string& word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Reading from the null device gives end of file at once, so the program cannot wait for
    // input.
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addclosefrom_np(&actions, STDERR_FILENO + 1);

    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t noSignals;
    sigemptyset(&noSignals);
    sigset_t everySignal;
    sigfillset(&everySignal);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    // Group 0 means a new group whose number is the child's own pid; Kill relies on that.
    posix_spawnattr_setpgroup(&attributes, 0);
    posix_spawnattr_setsigmask(&attributes, &noSignals);
    // Signals that this process ignores would otherwise stay ignored in the child.
    posix_spawnattr_setsigdefault(&attributes, &everySignal);

    pid_t pid = -1;
    // Searches PATH for a bare name. Failure comes back as an error number rather than through
    // errno.
    const int failed = posix_spawnp(&pid, program.c_str(), &actions, &attributes, argv.data(), environ);
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    return failed ? -1 : pid;
}

// Readable once the process has ended. Through syscall: the C library's own declaration
// lacks C linkage in some versions.
int OpenProcessDescriptor(pid_t pid)
{
    return static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
}

Result Reap(pid_t pid)
{
    int status = 0;
    // A signal can interrupt the wait, which is then repeated. Once collected, the pid may be
    // given to another process, so it must not be used afterwards.
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (WIFEXITED(status))
        return {Ending::Exited, WEXITSTATUS(status)};
    return {Ending::Signalled, WTERMSIG(status)};
}

Result Kill(pid_t pid, Ending why)
{
    // The negative pid addresses the whole group. The signal goes out before Reap, while the pid
    // still belongs to this child.
    kill(-pid, SIGKILL);
    Reap(pid);
    return {why, -1};
}

} // namespace

Result Run(const std::string& program, const std::vector<std::string>& arguments,
           std::chrono::milliseconds timeLimit, std::stop_token stop)
{
    const pid_t pid = Spawn(program, arguments);
    if (pid < 0)
        return {};

    const Descriptor ended(OpenProcessDescriptor(pid));
    const Descriptor stopped(eventfd(0, EFD_CLOEXEC));
    // The program is already running here, so it has to be killed and collected even though the
    // caller is told it did not start.
    if (ended.Get() < 0 || stopped.Get() < 0)
        return Kill(pid, Ending::NotStarted);
    // The write makes the eventfd readable, and it stays so because nothing reads it. The callback
    // is destroyed before the descriptor closes, so it cannot write to a reused number.
    std::stop_callback onStop(stop, [fd = stopped.Get()] {
        const std::uint64_t one = 1;
        [[maybe_unused]] const ssize_t written = write(fd, &one, sizeof one);
    });

    const auto deadline = std::chrono::steady_clock::now() + timeLimit;
    for (;;) {
        // Rounding up keeps the limit from ending early: with 0.4 ms left this waits 1 ms instead
        // of timing out.
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            return Kill(pid, Ending::TimedOut);
        pollfd watched[] = {{ended.Get(), POLLIN, 0}, {stopped.Get(), POLLIN, 0}};
        // poll takes its time as an int, so long limits are waited out in slices: 150 seconds
        // become about 60, 60 and 30.
        const int ready = poll(watched, 2, static_cast<int>(std::min<long long>(left.count(), 60'000)));
        // After an interrupting signal both revents are still zero, and the loop goes round with
        // the time that is left.
        if (ready < 0 && errno != EINTR)
            return Kill(pid, Ending::NotStarted);
        // Checked before the stop, so a program that has already ended reports its own result.
        if (watched[0].revents)
            return Reap(pid);
        if (watched[1].revents)
            return Kill(pid, Ending::Stopped);
    }
}

#endif

} // namespace ChildProcess
