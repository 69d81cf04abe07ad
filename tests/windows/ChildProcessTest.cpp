// Outside programs started with CreateProcess and an argument string, waited for, and
// killed with everything they started when the time limit passes or the caller stops.
#include "platform/ChildProcess.h"

#include "ArgumentWords.h"
#include "ChildProgram.h"
#include "TestFolder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;
using ChildProcess::Ending;

// Marks a case that runs the helper; the test body puts the real path in its place.
const std::string kHelper = "<helper>";

struct RunCase {
    const char* name;
    std::string program; // kHelper: the test helper
    std::vector<std::string> arguments;
    Ending ending;
    // Compared only when the ending is Exited; the 0 in the NotStarted rows is a filler.
    int code;
};

class WindowsChildProcessEnding : public ::testing::TestWithParam<RunCase> {};

TEST_P(WindowsChildProcessEnding, IsReported)
{
    const RunCase& c = GetParam();
    const ChildProcess::Result result = ChildProcess::Run(c.program == kHelper ? ChildProgramPath() : c.program,
                                                          c.arguments, 60s);
    EXPECT_EQ(result.ending, c.ending);
    if (c.ending == Ending::Exited)
        EXPECT_EQ(result.code, c.code);
    // Both conditions count: code 7 is an ordinary exit but no success, and a program that never
    // started is none either, whatever its code.
    EXPECT_EQ(result.Succeeded(), c.ending == Ending::Exited && c.code == 0);
}

INSTANTIATE_TEST_SUITE_P(Programs, WindowsChildProcessEnding,
    ::testing::Values(
        RunCase{"Succeeds", kHelper, {"exit", "0"}, Ending::Exited, 0},
        RunCase{"ExitCode", kHelper, {"exit", "7"}, Ending::Exited, 7},
        RunCase{"FoundInPath", "hostname.exe", {}, Ending::Exited, 0},
        RunCase{"MissingPath", "C:\\nonexistent\\velmo-gs.exe", {}, Ending::NotStarted, 0},
        RunCase{"MissingInPath", "velmo-no-such-program.exe", {}, Ending::NotStarted, 0},
        RunCase{"Empty", "", {}, Ending::NotStarted, 0}),
    [](const auto& info) { return std::string(info.param.name); });

class WindowsChildProcessTest : public ::testing::Test {
protected:
    TestFolder m_folder;
};

TEST_F(WindowsChildProcessTest, ArgumentsArriveAsGivenWithoutAShell)
{
    // Must exist before Run: the helper inherits the environment variable set here, and then
    // records its arguments instead of acting on them.
    const ArgumentRecording recording(m_folder.File("arguments"));
    ASSERT_TRUE(ChildProcess::Run(ChildProgramPath(), kArgumentWords, 60s).Succeeded());
    EXPECT_EQ(recording.Arguments(), kArgumentWords);
}

// Waits up to 30 seconds (3000 times 10 ms) for the line break, which the helper writes after the
// ids, so that no half-written number is read. Returns the first id, or 0 when nothing was
// written; second keeps its value when the file holds only one id.
DWORD ReadIds(const std::string& file, DWORD& second)
{
    for (int i = 0; i < 3000 && TestFolder::Read(file).find('\n') == std::string::npos; ++i)
        std::this_thread::sleep_for(10ms);
    std::ifstream listed(file);
    DWORD first = 0;
    listed >> first >> second;
    return first;
}

TEST_F(WindowsChildProcessTest, TimeLimitKillsTheProgramAndWhatItStarted)
{
    const std::string ids = m_folder.File("ids");
    const auto start = std::chrono::steady_clock::now();
    const ChildProcess::Result result = ChildProcess::Run(ChildProgramPath(), {"spawn-sleeper", ids}, 2s);
    EXPECT_EQ(result.ending, Ending::TimedOut);
    EXPECT_FALSE(result.Succeeded());
    // The helper waits for ever and its sleeper for a minute, so a return within 30 seconds shows
    // that the 2-second limit ended the run.
    EXPECT_LT(std::chrono::steady_clock::now() - start, 30s);

    DWORD sleeper = 0;
    const DWORD program = ReadIds(ids, sleeper);
    // Without these two checks an id of 0 would pass below: no process can be opened under it,
    // which Gone takes as ended.
    ASSERT_NE(program, 0u);
    ASSERT_NE(sleeper, 0u);
    // The program itself must have ended by the time Run returns; what it started is allowed a few
    // seconds more.
    EXPECT_TRUE(Gone(program));
    EXPECT_TRUE(GoneSoon(sleeper));
}

TEST_F(WindowsChildProcessTest, StopKillsTheProgram)
{
    const std::string idFile = m_folder.File("id");
    std::stop_source stop;
    // Run blocks this thread, so the stop has to come from another. It is requested once the
    // helper has written its id, which proves that it is running, or after 30 seconds at the
    // latest.
    std::jthread stopper([&] {
        for (int i = 0; i < 3000 && TestFolder::Read(idFile).find('\n') == std::string::npos; ++i)
            std::this_thread::sleep_for(10ms);
        stop.request_stop();
    });
    const ChildProcess::Result result =
        ChildProcess::Run(ChildProgramPath(), {"sleep", "60000", idFile}, 60s, stop.get_token());
    EXPECT_EQ(result.ending, Ending::Stopped);
    DWORD unused = 0;
    EXPECT_TRUE(Gone(ReadIds(idFile, unused)));
}

TEST_F(WindowsChildProcessTest, StopRequestedBeforehandEndsAtOnce)
{
    std::stop_source stop;
    // The token is already stopped when Run receives it, so no later request will arrive to wake
    // the wait.
    stop.request_stop();
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(ChildProcess::Run(ChildProgramPath(), {"sleep", "60000"}, 60s, stop.get_token()).ending, Ending::Stopped);
    EXPECT_LT(std::chrono::steady_clock::now() - start, 30s);
}

} // namespace
