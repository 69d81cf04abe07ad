// The configuration file is replaced whole (written beside it, flushed, moved over it with
// write-through) and carries the hidden attribute after every save.
#include "IniFileFixture.h"

#include "ChildProgram.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

class WindowsIniFileSave : public IniFileBulkSave {};

TEST_F(WindowsIniFileSave, KilledWriterLeavesOldOrNewFileWhole)
{
    const std::string before = FileWith('a');
    const std::string after = FileWith('b');
    TestFolder::Write(m_file, before);
    int killedWhileWriting = 0;
    for (int round = 0; round < 10; ++round) {
        StartedChild writer({"save-ini", "\"" + m_file + "\""});
        ASSERT_TRUE(writer.Started());
        // Kill it the moment some file in the folder is only partly written.
        bool ended = false;
        while (!ended && !SomeFileIsPartlyWritten(before.size()))
            ended = writer.Wait(0);
        if (!ended) {
            writer.Kill();
            ++killedWhileWriting;
        }
        const std::string now = TestFolder::Read(m_file);
        ASSERT_TRUE(now == before || now == after) << "round " << round << ": a file of " << now.size() << " bytes";
    }
    EXPECT_GT(killedWhileWriting, 0);
}

TEST_F(WindowsIniFileSave, SavedFileIsHiddenAndNothingElse)
{
    TestFolder::Write(m_file, "[RunTimeInfo]\r\nUserName=alice\r\n");
    ASSERT_TRUE(SetFileAttributesA(m_file.c_str(), FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_ARCHIVE));
    ASSERT_TRUE(m_ini.Load());
    m_ini.SetValue("RunTimeInfo", "UserName", "bob");
    ASSERT_TRUE(m_ini.Save());
    EXPECT_EQ(AttributesOf(m_file), static_cast<DWORD>(FILE_ATTRIBUTE_HIDDEN));
    EXPECT_EQ(TestFolder::Read(m_file), "[RunTimeInfo]\r\nUserName=bob\r\n");

    ASSERT_TRUE(m_ini.Save()); // a hidden file is replaced as well
    EXPECT_EQ(AttributesOf(m_file), static_cast<DWORD>(FILE_ATTRIBUTE_HIDDEN));
    EXPECT_EQ(m_folder.Names(), std::vector<std::string>{"VelmoConfig.cfg"});
}

} // namespace
