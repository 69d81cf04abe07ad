// The working folders on this system; tests/windows/SystemPathsTest.cpp has Windows's.
#include "config/ConfigData.h"

#include "TestFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include <unistd.h>

namespace {

TEST(ConfigData, InitPathsBuildsTheWorkingFolders)
{
    const TestFolder folder;
    const CConfigData& config = *CConfigData::GetInstance();
    const char* oldTemp = std::getenv("TMPDIR");
    // Copied before setenv runs, because changing the environment may invalidate the pointer
    // getenv returned.
    const std::string savedTemp = oldTemp ? oldTemp : "";
    // The trailing slash checks that joining adds no second one to the temporary path.
    setenv("TMPDIR", (folder.Path().string() + "/").c_str(), 1);
    CConfigData::InitPaths("/opt/velmo/bin/velmo");
    // Put back before the checks so that later tests see the old environment. A variable that was
    // not set is removed again, not left empty.
    oldTemp ? setenv("TMPDIR", savedTemp.c_str(), 1) : unsetenv("TMPDIR");

    EXPECT_EQ(config.GetAppFullPath(), "/opt/velmo/bin/velmo");
    EXPECT_EQ(config.GetAppPath(), "./");
    EXPECT_EQ(config.GetAppName(), "velmo");
    EXPECT_EQ(config.GetDownloadPath(), "./download/");
    EXPECT_EQ(config.GetUpdatePath(), "./Update/");
    // In the user's own folder there.
    const std::string own = "velmo-" + std::to_string(geteuid());
    EXPECT_EQ(config.GetTempPathA(), folder.Path().string() + "/" + own + "/pdfdownload/");
    // InitPaths has to create this folder, not just name it.
    EXPECT_TRUE(std::filesystem::is_directory(folder.Path() / own / "pdfdownload"));
}

} // namespace
