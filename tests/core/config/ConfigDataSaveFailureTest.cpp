#include "config/ConfigData.h"
#include "config/IniFile.h"

#include "TestFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <ostream>
#include <string>

namespace {

struct SaveCase {
    const char* name;
    std::function<bool()> save;
    std::function<std::string()> kept; // the value the save keeps in memory
    std::string expected;
};

void PrintTo(const SaveCase& c, std::ostream* out)
{
    *out << c.name;
}

// Each save tells whether the file was written; the value is kept in memory either way.
class ConfigDataSave : public ::testing::TestWithParam<SaveCase> {
protected:
    CConfigData& m_config = *CConfigData::GetInstance();
    TestFolder m_folder;
};

TEST_P(ConfigDataSave, ReportsAFileThatCannotBeWritten)
{
    // Its folder is a file: no file can be made there, whoever runs the test.
    TestFolder::Write(m_folder.File("folder"), "a file");
    CIniFile::GetInstance().SetFileName(m_folder.File("folder/VelmoConfig.cfg"));
    EXPECT_FALSE(GetParam().save());
    EXPECT_EQ(GetParam().kept(), GetParam().expected);
}

TEST_P(ConfigDataSave, ReportsTheFileWritten)
{
    const std::string file = m_folder.File("VelmoConfig.cfg");
    CIniFile::GetInstance().SetFileName(file);
    EXPECT_TRUE(GetParam().save());
    EXPECT_EQ(GetParam().kept(), GetParam().expected);
    EXPECT_TRUE(std::filesystem::exists(file));
}

INSTANTIATE_TEST_SUITE_P(Saves, ConfigDataSave,
    ::testing::Values(
        SaveCase{"Login", [] { return CConfigData::SaveLogin("carol", "S9"); },
                 [] { return CConfigData::GetInstance()->GetSessionId(); }, "S9"},
        SaveCase{"ServerUrl", [] { return CConfigData::SaveServerUrl("host:82"); },
                 [] { return CConfigData::GetInstance()->GetServerUrl(); }, "host:82"},
        SaveCase{"Printers", [] { return CConfigData::SavePrinters("LABEL", "BILL", "A4"); },
                 [] { return CConfigData::GetInstance()->GetBillPrinter(); }, "BILL"}),
    [](const auto& info) { return std::string(info.param.name); });

// A login without a session saves nothing, so nothing failed.
TEST(ConfigDataSaveLogin, WithoutSessionNothingFails)
{
    TestFolder folder;
    CIniFile::GetInstance().SetFileName(folder.File("VelmoConfig.cfg"));
    EXPECT_TRUE(CConfigData::SaveLogin("dave", ""));
    EXPECT_FALSE(std::filesystem::exists(folder.File("VelmoConfig.cfg")));
}

} // namespace
