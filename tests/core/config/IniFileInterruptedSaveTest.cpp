#include "IniFileFixture.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <string>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// A save that dies part way, by a kill or by a full disk, must leave the old file whole.
class IniFileInterruptedSave : public IniFileBulkSave {};

TEST_F(IniFileInterruptedSave, KilledWriterLeavesOldOrNewFileWhole)
{
    const std::string before = FileWith('a');
    const std::string after = FileWith('b');
    TestFolder::Write(m_file, before);
    for (int round = 0; round < 10; ++round) {
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            m_ini.Load();
            for (int i = 0; i < 200; ++i) {
                m_ini.SetValue("Bulk", "Data", std::string(kValueSize, i % 2 ? 'a' : 'b'));
                m_ini.Save();
            }
            _exit(0);
        }
        // Kill it the moment some file in the folder is only partly written.
        bool ended = false;
        while (!ended && !SomeFileIsPartlyWritten(before.size()))
            ended = waitpid(child, nullptr, WNOHANG) == child;
        if (!ended) {
            kill(child, SIGKILL);
            waitpid(child, nullptr, 0);
        }
        const std::string now = TestFolder::Read(m_file);
        ASSERT_TRUE(now == before || now == after) << "round " << round << ": a file of " << now.size() << " bytes";
    }
}

TEST_F(IniFileInterruptedSave, FailedWriteKeepsOldFileAndLeavesNoLeftovers)
{
    const std::string before = "[RunTimeInfo]\r\nUserName=alice\r\n";
    TestFolder::Write(m_file, before);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Files of this process may not grow past 64 KiB: writes beyond fail as on a full disk.
        rlimit limit{};
        getrlimit(RLIMIT_FSIZE, &limit);
        limit.rlim_cur = 64 * 1024;
        setrlimit(RLIMIT_FSIZE, &limit);
        signal(SIGXFSZ, SIG_IGN);
        m_ini.Load();
        m_ini.SetValue("RunTimeInfo", "UserName", std::string(kValueSize, 'x'));
        _exit(m_ini.Save() ? 1 : 0);
    }
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "Save reported success";
    EXPECT_EQ(TestFolder::Read(m_file), before);
    EXPECT_EQ(m_folder.Names(), std::vector<std::string>{"VelmoConfig.cfg"});
}

} // namespace
