#include "ArgumentWords.h"
#include "platform/ChildProcess.h"

#include "TestFolder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

namespace {

using namespace std::chrono_literals;
using ChildProcess::Ending;

struct RunCase {
    const char* name;
    std::string program;
    std::vector<std::string> arguments;
    Ending ending;
    int code;
};

class ChildProcessEnding : public ::testing::TestWithParam<RunCase> {};

TEST_P(ChildProcessEnding, IsReported)
{
    const RunCase& c = GetParam();
    const ChildProcess::Result result = ChildProcess::Run(c.program, c.arguments, 60s);
    EXPECT_EQ(result.ending, c.ending);
    if (c.ending == Ending::Exited || c.ending == Ending::Signalled)
        EXPECT_EQ(result.code, c.code);
    EXPECT_EQ(result.Succeeded(), c.ending == Ending::Exited && c.code == 0);
}

INSTANTIATE_TEST_SUITE_P(Programs, ChildProcessEnding,
    ::testing::Values(
        RunCase{"FoundInPath", "true", {}, Ending::Exited, 0},
        RunCase{"Fails", "false", {}, Ending::Exited, 1},
        RunCase{"ExitCode", "/bin/sh", {"-c", "exit 7"}, Ending::Exited, 7},
        RunCase{"Signal", "/bin/sh", {"-c", "kill -TERM $$"}, Ending::Signalled, SIGTERM},
        RunCase{"MissingPath", "/nonexistent/velmo-gs", {}, Ending::NotStarted, 0},
        RunCase{"MissingInPath", "velmo-no-such-program", {}, Ending::NotStarted, 0},
        RunCase{"NotAProgram", "/etc/hostname", {}, Ending::NotStarted, 0},
        RunCase{"Empty", "", {}, Ending::NotStarted, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// A process that is gone, or a zombie nobody we know has reaped yet.
bool Gone(pid_t pid)
{
    if (kill(pid, 0) != 0)
        return true;
    std::ifstream status("/proc/" + std::to_string(pid) + "/stat");
    std::string pidText, name, state;
    status >> pidText >> name >> state;
    return state == "Z";
}

pid_t WaitForPid(const std::string& file)
{
    for (int i = 0; i < 3000 && TestFolder::Read(file).find('\n') == std::string::npos; ++i)
        std::this_thread::sleep_for(10ms);
    return static_cast<pid_t>(std::stoi("0" + TestFolder::Read(file)));
}

class ChildProcessTest : public ::testing::Test {
protected:
    TestFolder m_folder;
};

TEST_F(ChildProcessTest, ArgumentsArriveAsGivenWithoutAShell)
{
    const std::string out = m_folder.File("arguments");
    const std::vector<std::string>& words = kArgumentWords;
    std::vector<std::string> arguments = {"-c", "for a in \"$@\"; do printf '[%s]\\n' \"$a\"; done > \"$0\"", out};
    arguments.insert(arguments.end(), words.begin(), words.end());

    ASSERT_TRUE(ChildProcess::Run("/bin/sh", arguments, 60s).Succeeded());
    std::string expected;
    for (const std::string& word : words)
        expected += "[" + word + "]\n";
    EXPECT_EQ(TestFolder::Read(out), expected);
}

TEST_F(ChildProcessTest, OnlyTheStandardDescriptorsAreInherited)
{
    const int open = ::open("/dev/null", O_RDONLY); // deliberately without close-on-exec
    ASSERT_GE(open, 0);
    const std::string out = m_folder.File("descriptors");
    const ChildProcess::Result result = ChildProcess::Run("/bin/sh", {"-c", "ls /proc/$$/fd > \"$0\"", out}, 60s);
    close(open);
    ASSERT_TRUE(result.Succeeded());
    // The shell's own three, and the one its redirection opened for ls.
    EXPECT_EQ(TestFolder::Read(out).find(std::to_string(open) + "\n"), std::string::npos) << TestFolder::Read(out);
}

TEST_F(ChildProcessTest, TimeLimitKillsTheProgramAndWhatItStarted)
{
    const std::string pids = m_folder.File("pids");
    const auto start = std::chrono::steady_clock::now();
    const ChildProcess::Result result = ChildProcess::Run(
        "/bin/sh", {"-c", "sleep 60 & echo $$ $! > \"$0\"; wait", pids}, 300ms);
    EXPECT_EQ(result.ending, Ending::TimedOut);
    EXPECT_FALSE(result.Succeeded());
    EXPECT_LT(std::chrono::steady_clock::now() - start, 30s);

    std::ifstream listed(pids);
    pid_t shell = 0, sleeper = 0;
    listed >> shell >> sleeper;
    ASSERT_GT(shell, 0);
    ASSERT_GT(sleeper, 0);
    EXPECT_TRUE(Gone(shell));
    for (int i = 0; i < 500 && !Gone(sleeper); ++i)
        std::this_thread::sleep_for(10ms); // the signal reaches it asynchronously
    EXPECT_TRUE(Gone(sleeper));
}

TEST_F(ChildProcessTest, StopKillsTheProgram)
{
    const std::string pidFile = m_folder.File("pid");
    std::stop_source stop;
    std::jthread stopper([&] {
        WaitForPid(pidFile);
        stop.request_stop();
    });
    const ChildProcess::Result result =
        ChildProcess::Run("/bin/sh", {"-c", "echo $$ > \"$0\"; exec sleep 60", pidFile}, 60s, stop.get_token());
    EXPECT_EQ(result.ending, Ending::Stopped);
    EXPECT_TRUE(Gone(WaitForPid(pidFile)));
}

TEST_F(ChildProcessTest, StopRequestedBeforehandEndsAtOnce)
{
    std::stop_source stop;
    stop.request_stop();
    EXPECT_EQ(ChildProcess::Run("sleep", {"60"}, 60s, stop.get_token()).ending, Ending::Stopped);
}

} // namespace
