// The temporary folder from GetTempPath, the working folders built on it, and the hidden
// attribute added to what a file or folder already has.
#include "config/ConfigData.h"
#include "platform/SystemPaths.h"

#include "ChildProgram.h"
#include "TestFolder.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

// GetTempPath takes the folder from TMP first.
class TemporaryFolderVariable {
public:
    // Changes TMP for this process only, and the destructor puts the earlier state back.
    explicit TemporaryFolderVariable(const std::string& folder)
    {
        char saved[MAX_PATH + 1];
        const DWORD length = GetEnvironmentVariableA("TMP", saved, sizeof saved);
        // The call returns 0 for an unset variable and the size it needs, terminator included,
        // when the buffer is too small; only a length between the two means that saved was filled.
        m_had = length > 0 && length < sizeof saved;
        m_saved.assign(saved, m_had ? length : 0);
        SetEnvironmentVariableA("TMP", folder.c_str());
    }
    // A null value removes the variable, which differs from leaving it set but empty.
    ~TemporaryFolderVariable() { SetEnvironmentVariableA("TMP", m_had ? m_saved.c_str() : nullptr); }
    TemporaryFolderVariable(const TemporaryFolderVariable&) = delete;
    TemporaryFolderVariable& operator=(const TemporaryFolderVariable&) = delete;

private:
    bool m_had = false;
    std::string m_saved;
};

TEST(WindowsSystemPaths, TemporaryFolderIsTheSystemsWithItsSeparator)
{
    const std::string folder = SystemPaths::UserTempFolder();
    ASSERT_FALSE(folder.empty());
    EXPECT_EQ(folder.back(), '\\');
    EXPECT_TRUE(std::filesystem::is_directory(folder));

    const TestFolder mine;
    // Declared after the folder, so that TMP is restored before the folder it names is removed.
    const TemporaryFolderVariable variable(mine.Path().string());
    // The path carries no separator at its end, so the one expected here has to come from
    // UserTempFolder.
    EXPECT_EQ(SystemPaths::UserTempFolder(), mine.Path().string() + "\\");
}

TEST(WindowsSystemPaths, InitPathsBuildsTheWorkingFolders)
{
    const TestFolder folder;
    {
        // TMP is redirected only while InitPaths runs; the checks below therefore also show that
        // the temporary path was worked out then and kept.
        const TemporaryFolderVariable variable(folder.Path().string());
        CConfigData::InitPaths("C:\\Program Files\\Velmo\\Velmo.exe");
    }
    const CConfigData& config = *CConfigData::GetInstance();
    EXPECT_EQ(config.GetAppFullPath(), "C:\\Program Files\\Velmo\\Velmo.exe");
    // The application path is the relative ".\\", not the folder of the executable passed in, and
    // the download and update paths follow from it. The executable need not exist.
    EXPECT_EQ(config.GetAppPath(), ".\\");
    EXPECT_EQ(config.GetAppName(), "Velmo.exe");
    EXPECT_EQ(config.GetDownloadPath(), ".\\download\\");
    EXPECT_EQ(config.GetUpdatePath(), ".\\Update\\");
    EXPECT_EQ(config.GetTempPathA(), folder.Path().string() + "\\pdfdownload\\");
    // The folder is created as well as named: nothing else in this test makes it.
    EXPECT_TRUE(std::filesystem::is_directory(folder.Path() / "pdfdownload"));
}

TEST(WindowsSystemPaths, HiddenIsAddedToWhatIsThere)
{
    const TestFolder folder;
    // The separator at the end gives the path the same form as the configured working folders, and
    // the attribute calls have to accept it.
    const std::string download = folder.File("download") + "\\";
    std::filesystem::create_directory(download);
    const std::string file = folder.File("kept.txt");
    TestFolder::Write(file, "x");
    // Read-only is the attribute that has to survive: setting hidden alone would clear it and fail
    // the exact comparison below.
    ASSERT_TRUE(SetFileAttributesA(file.c_str(), FILE_ATTRIBUTE_READONLY));

    EXPECT_TRUE(SystemPaths::AddHiddenAttribute(download));
    EXPECT_EQ(AttributesOf(download), static_cast<DWORD>(FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_HIDDEN));
    EXPECT_TRUE(SystemPaths::AddHiddenAttribute(file));
    EXPECT_EQ(AttributesOf(file), static_cast<DWORD>(FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN));
    EXPECT_TRUE(SystemPaths::AddHiddenAttribute(file)); // again: no change, no failure
    EXPECT_EQ(AttributesOf(file), static_cast<DWORD>(FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN));
    SetFileAttributesA(file.c_str(), FILE_ATTRIBUTE_NORMAL); // so that the folder can go

    // A path that does not exist yields false, and the call must not throw.
    EXPECT_FALSE(SystemPaths::AddHiddenAttribute(folder.File("missing")));
}

} // namespace
