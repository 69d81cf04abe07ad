// A save writes its own keys into the file as it is at the time of the save: what was
// changed in it since the client read it at start stays.
#include "config/ConfigData.h"
#include "config/IniFile.h"

#include "TestFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <ostream>
#include <string>

namespace {

// The file as the client read it at start.
const std::string kAtStart = "[ServerUrlInfo]\r\nServerUrl=old.example\r\nInterfaceName=cbs/interface.php\r\n"
                             "[RunTimeInfo]\r\nUserName=alice\r\nLabelPrinterName=L0\r\n"
                             "[Update]\r\nSignerPublicKey=/etc/velmo/old.pem\r\n";

// The same file after an edit by hand while the client ran: other values, spacing and line
// ends, a comment in GBK, a key and a section added, a key removed.
const std::string kEdited = "; \xC5\xE4\xD6\xC3 edited\n"
                            "[ServerUrlInfo]\n  ServerUrl = new.example \nInterfaceName=api/v2.php\n"
                            "[RunTimeInfo]\nUserName=\xD5\xC5\xC8\xFD\n"
                            "[Update]\nSignerPublicKey=/etc/velmo/new.pem\n"
                            "[Protocol]\nScrambleKey=K-added-later\n";

struct MergeCase {
    const char* name;
    std::function<bool()> save;
    std::string expectedFile;
};

void PrintTo(const MergeCase& c, std::ostream* out)
{
    *out << c.name;
}

class ConfigDataMerge : public ::testing::Test {
protected:
    void SetUp() override
    {
        CConfigData::ResetInstance();
        CIniFile::ResetInstance();
        CIniFile::GetInstance().SetFileName(m_file);
        TestFolder::Write(m_file, kAtStart);
        ASSERT_TRUE(CIniFile::GetInstance().Load());
        CConfigData::LoadFromFile();
    }

    TestFolder m_folder;
    std::string m_file = m_folder.File("VelmoConfig.cfg");
};

class ConfigDataMergeSave : public ConfigDataMerge, public ::testing::WithParamInterface<MergeCase> {};

TEST_P(ConfigDataMergeSave, KeepsWhatWasChangedSinceTheStart)
{
    TestFolder::Write(m_file, kEdited);
    EXPECT_TRUE(GetParam().save());
    EXPECT_EQ(TestFolder::Read(m_file), GetParam().expectedFile);
}

INSTANTIATE_TEST_SUITE_P(Saves, ConfigDataMergeSave,
    ::testing::Values(
        MergeCase{"Printers", [] { return CConfigData::SavePrinters("LABEL", "", "A4"); },
                  "; \xC5\xE4\xD6\xC3 edited\r\n"
                  "[ServerUrlInfo]\r\n  ServerUrl = new.example \r\nInterfaceName=api/v2.php\r\n"
                  "[RunTimeInfo]\r\nUserName=\xD5\xC5\xC8\xFD\r\nLabelPrinterName=LABEL\r\nBillPrinterName\r\nDocPrinterName=A4\r\n"
                  "[Update]\r\nSignerPublicKey=/etc/velmo/new.pem\r\n"
                  "[Protocol]\r\nScrambleKey=K-added-later\r\n"},
        // The interface name the client started with does not undo the one edited since.
        MergeCase{"Login", [] { return CConfigData::SaveLogin("bob", "S1"); },
                  "; \xC5\xE4\xD6\xC3 edited\r\n"
                  "[ServerUrlInfo]\r\n  ServerUrl = new.example \r\nInterfaceName=api/v2.php\r\n"
                  "[RunTimeInfo]\r\nUserName=bob\r\n"
                  "[Update]\r\nSignerPublicKey=/etc/velmo/new.pem\r\n"
                  "[Protocol]\r\nScrambleKey=K-added-later\r\n"},
        MergeCase{"ServerUrl", [] { return CConfigData::SaveServerUrl("chosen.example:81"); },
                  "; \xC5\xE4\xD6\xC3 edited\r\n"
                  "[ServerUrlInfo]\r\nServerUrl=chosen.example:81\r\nInterfaceName=api/v2.php\r\n"
                  "[RunTimeInfo]\r\nUserName=\xD5\xC5\xC8\xFD\r\n"
                  "[Update]\r\nSignerPublicKey=/etc/velmo/new.pem\r\n"
                  "[Protocol]\r\nScrambleKey=K-added-later\r\n"}),
    [](const auto& info) { return std::string(info.param.name); });

// A login fills in the interface name where the file has none, as a first login does.
TEST_F(ConfigDataMerge, LoginFillsInAMissingInterfaceName)
{
    TestFolder::Write(m_file, "[ServerUrlInfo]\r\nServerUrl=new.example\r\nInterfaceName\r\n");
    EXPECT_TRUE(CConfigData::SaveLogin("bob", "S1"));
    EXPECT_EQ(TestFolder::Read(m_file),
              "[ServerUrlInfo]\r\nServerUrl=new.example\r\nInterfaceName=cbs/interface.php\r\n"
              "[RunTimeInfo]\r\nUserName=bob\r\n");
}

// A file removed since the start is made again with the saved keys alone.
TEST_F(ConfigDataMerge, AFileRemovedSinceTheStartHoldsOnlyTheSavedKeys)
{
    std::filesystem::remove(m_file);
    EXPECT_TRUE(CConfigData::SaveServerUrl("chosen.example"));
    EXPECT_EQ(TestFolder::Read(m_file), "[ServerUrlInfo]\r\nServerUrl=chosen.example\r\n");
}

// Saves one after another, each after an edit: every save sees the edits before it.
TEST_F(ConfigDataMerge, EachSaveSeesTheEditsBeforeIt)
{
    ASSERT_TRUE(CConfigData::SavePrinters("LABEL", "BILL", "A4"));
    std::string file = TestFolder::Read(m_file);
    file += "[Print]\r\nGhostscriptProgram=/opt/gs/bin/gs\r\n";
    TestFolder::Write(m_file, file);
    ASSERT_TRUE(CConfigData::SaveServerUrl("chosen.example"));
    ASSERT_TRUE(CConfigData::SaveLogin("bob", "S1"));

    CIniFile& ini = CIniFile::GetInstance();
    EXPECT_EQ(ini.GetValue("Print", "GhostscriptProgram", ""), "/opt/gs/bin/gs");
    EXPECT_EQ(ini.GetValue("RunTimeInfo", "BillPrinterName", ""), "BILL");
    EXPECT_EQ(ini.GetValue("ServerUrlInfo", "ServerUrl", ""), "chosen.example");
    EXPECT_EQ(ini.GetValue("RunTimeInfo", "UserName", ""), "bob");
    EXPECT_EQ(ini.GetValue("Update", "SignerPublicKey", ""), "/etc/velmo/old.pem");
}

} // namespace
