#include "platform/PackageFile.h"

#include "TestFolder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>

namespace {

// A started package runs on its own; it is given this long to leave its mark.
bool AppearsSoon(const std::string& path)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!std::filesystem::exists(path)) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

class PackageFileTest : public ::testing::Test {
protected:
    // A package that writes text into the marker file when it runs.
    std::string Script(const std::string& text) const
    {
        return "#!/bin/sh\necho " + text + " > '" + m_marker + "'\n";
    }

    TestFolder m_folder;
    std::string m_marker = m_folder.File("marker");
};

// Whatever happens to the path once the package is held, the bytes read and the program
// started are those held.
TEST_F(PackageFileTest, HeldBytesAreTheBytesStarted)
{
    for (const char* change : {"rewritten in place", "replaced by another file", "deleted"}) {
        SCOPED_TRACE(change);
        std::filesystem::remove(m_marker);
        const std::string path = m_folder.File("setup.sh");
        const std::string checked = Script("checked");
        TestFolder::Write(path, checked);
        CPackageFile package;
        ASSERT_TRUE(package.Open(path));

        const std::string other = Script("replaced");
        if (std::string(change) == "rewritten in place") {
            std::FILE* file = std::fopen(path.c_str(), "r+b");
            ASSERT_NE(file, nullptr);
            std::fwrite(other.data(), 1, other.size(), file);
            std::fclose(file);
        } else if (std::string(change) == "replaced by another file") {
            TestFolder::Write(path + ".new", other);
            std::filesystem::rename(path + ".new", path);
        } else {
            std::filesystem::remove(path);
        }

        EXPECT_EQ(package.Bytes(), checked);
        ASSERT_TRUE(package.Start());
        ASSERT_TRUE(AppearsSoon(m_marker));
        // Written by the shell in one piece, but it may still be on its way.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (TestFolder::Read(m_marker) != "checked\n" && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        EXPECT_EQ(TestFolder::Read(m_marker), "checked\n");
    }
}

// A name in the client's code page (GBK bytes) is taken as it was saved.
TEST_F(PackageFileTest, NameOutsideAsciiOpensAndStarts)
{
    const std::string path = m_folder.File("\xB8\xFC\xD0\xC2\xB0\xFC.sh");
    TestFolder::Write(path, Script("started"));
    CPackageFile package;
    ASSERT_TRUE(package.Open(path));
    ASSERT_TRUE(package.Start());
    EXPECT_TRUE(AppearsSoon(m_marker));
}

TEST_F(PackageFileTest, WhatCannotBeReadOrRunFails)
{
    CPackageFile missing;
    EXPECT_FALSE(missing.Open(m_folder.File("none.sh")));
    EXPECT_TRUE(missing.Bytes().empty());
    EXPECT_FALSE(missing.Start());

    for (const std::string content : {std::string(), std::string("not a program\n")}) {
        const std::string path = m_folder.File("setup.exe");
        TestFolder::Write(path, content);
        CPackageFile package;
        ASSERT_TRUE(package.Open(path));
        EXPECT_EQ(package.Bytes(), content);
        EXPECT_FALSE(package.Start());
    }
}

} // namespace
