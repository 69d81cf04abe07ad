// The support log: the shape of its lines, one line whatever the text holds, lines from
// several threads kept whole, and at most five files of at most 1 MiB.
#include "log/SupportLog.h"

#include "TestFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

std::vector<std::string> Lines(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    std::vector<std::string> lines;
    for (std::string line; std::getline(file, line);)
        lines.push_back(line);
    return lines;
}

class SupportLogTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(SupportLog::Open(m_folder.Path().string())); }
    void TearDown() override { SupportLog::Close(); }
    std::string LogFile(const std::string& name = SupportLog::kFileName) const { return m_folder.File(name); }

    TestFolder m_folder;
};

TEST_F(SupportLogTest, EachLineHasTimeLevelAreaAndMessage)
{
    SupportLog::Info("print", "job 1 completed");
    SupportLog::Warning("page", "velmo.importSheet ignored");
    SupportLog::Error("net", "erp.example.com: could not connect");

    const std::vector<std::string> lines = Lines(LogFile());
    ASSERT_EQ(lines.size(), 3u);
    const std::regex time(R"(^\d{4}-\d{2}-\d{2}T\d{2}:\d{2}:\d{2}\.\d{3}Z )");
    for (const std::string& line : lines)
        EXPECT_TRUE(std::regex_search(line, time)) << line;
    EXPECT_EQ(lines[0].substr(25), "INFO  print: job 1 completed");
    EXPECT_EQ(lines[1].substr(25), "WARN  page: velmo.importSheet ignored");
    EXPECT_EQ(lines[2].substr(25), "ERROR net: erp.example.com: could not connect");
}

TEST_F(SupportLogTest, NoTextMakesALineOfItsOwn)
{
    SupportLog::Info("a\nrea", "first\r\n2026-01-01T00:00:00.000Z ERROR forged: line\x7f");
    const std::vector<std::string> lines = Lines(LogFile());
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].substr(25), "INFO  a rea: first  2026-01-01T00:00:00.000Z ERROR forged: line ");
}

TEST_F(SupportLogTest, LinesFromSeveralThreadsStayWhole)
{
    std::vector<std::jthread> writers;
    for (int t = 0; t < 4; ++t)
        writers.emplace_back([t] {
            for (int i = 0; i < 500; ++i)
                SupportLog::Info("thread" + std::to_string(t), std::string(100, static_cast<char>('a' + t)));
        });
    writers.clear();
    const std::vector<std::string> lines = Lines(LogFile());
    ASSERT_EQ(lines.size(), 2000u);
    const std::regex whole(R"(^\S+ INFO  thread([0-3]): ([a-d])\2{99}$)");
    for (const std::string& line : lines) {
        std::smatch match;
        ASSERT_TRUE(std::regex_match(line, match, whole)) << line;
        EXPECT_EQ(match[1].str()[0] - '0', match[2].str()[0] - 'a');
    }
}

TEST_F(SupportLogTest, RotatesThroughFiveFilesOfAtMostOneMebibyte)
{
    // 12,000 lines of about 300 bytes: 3.4 MiB, so the first lines are gone by the end.
    const std::string text(270, 'x');
    for (int i = 0; i < 12000; ++i)
        SupportLog::Info("print", "line " + std::to_string(i) + " " + text);

    std::vector<std::string> expected = {"velmo.1.log", "velmo.2.log", "velmo.3.log", "velmo.log"};
    EXPECT_EQ(m_folder.Names(), expected);
    for (const std::string& name : expected)
        EXPECT_LE(std::filesystem::file_size(LogFile(name)), SupportLog::kFileLimit) << name;

    for (int i = 12000; i < 20000; ++i)
        SupportLog::Info("print", "line " + std::to_string(i) + " " + text);
    expected.insert(expected.begin() + 3, "velmo.4.log");
    EXPECT_EQ(m_folder.Names(), expected);
    // Newest last in velmo.log, and the generations in order from velmo.4.log on.
    EXPECT_NE(Lines(LogFile()).back().find("line 19999 "), std::string::npos);
    const std::string oldestKept = Lines(LogFile("velmo.4.log")).front();
    const std::string newestOfThat = Lines(LogFile("velmo.4.log")).back();
    const std::string nextOne = Lines(LogFile("velmo.3.log")).front();
    auto number = [](const std::string& line) { return std::stoi(line.substr(line.find("line ") + 5)); };
    EXPECT_GT(number(oldestKept), 0);
    EXPECT_EQ(number(newestOfThat) + 1, number(nextOne));
}

TEST_F(SupportLogTest, AnOpenedLogGoesOnWhereTheLastRunLeftIt)
{
    SupportLog::Info("app", "first run");
    SupportLog::Close();
    SupportLog::Info("app", "written nowhere");
    ASSERT_TRUE(SupportLog::Open(m_folder.Path().string()));
    SupportLog::Info("app", "second run");
    const std::vector<std::string> lines = Lines(LogFile());
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_NE(lines[0].find("first run"), std::string::npos);
    EXPECT_NE(lines[1].find("second run"), std::string::npos);
}

} // namespace
