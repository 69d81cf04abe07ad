// A configuration file that is there but cannot be read again is never written over: a
// save from what was read at start would drop everything changed in it since.
#include "config/ConfigData.h"
#include "config/IniFile.h"

#include "TestFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

TEST(ConfigDataUnreadableFile, IsNotWrittenOver)
{
    TestFolder folder;
    const std::string file = folder.File("VelmoConfig.cfg");
    CConfigData::ResetInstance();
    CIniFile::ResetInstance();
    CIniFile::GetInstance().SetFileName(file);
    TestFolder::Write(file, "[ServerUrlInfo]\r\nServerUrl=old.example\r\n[RunTimeInfo]\r\nUserName=alice\r\n");
    ASSERT_TRUE(CIniFile::GetInstance().Load());
    CConfigData::LoadFromFile();
    // A link to itself: there, and unreadable to anyone, root included.
    std::filesystem::remove(file);
    std::filesystem::create_symlink("VelmoConfig.cfg", file);

    EXPECT_FALSE(CConfigData::SavePrinters("LABEL", "BILL", "A4"));
    EXPECT_FALSE(CConfigData::SaveServerUrl("new.example"));
    EXPECT_FALSE(CConfigData::SaveLogin("bob", "S1"));

    EXPECT_TRUE(std::filesystem::is_symlink(file));
    EXPECT_EQ(std::filesystem::read_symlink(file), "VelmoConfig.cfg");
    EXPECT_EQ(folder.Names(), std::vector<std::string>{"VelmoConfig.cfg"});
    // The choices still hold for this run.
    EXPECT_EQ(CConfigData::GetInstance()->GetLabelPrinter(), "LABEL");
    EXPECT_EQ(CConfigData::GetInstance()->GetServerUrl(), "new.example");
    EXPECT_EQ(CConfigData::GetInstance()->GetUserNameA(), "bob");
}

} // namespace
