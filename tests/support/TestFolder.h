/*
 * Gives each test object its own directory under the system's temporary one and hands out paths
 * inside it; the directory lives exactly as long as the object. Write and Read take full paths,
 * usually made by File, and report no failure: a missing file reads as an empty string, which lets
 * a caller poll for one that another process has yet to write.
 */
#pragma once

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <unistd.h>

// A fresh folder for one test's files, removed afterwards.
class TestFolder {
public:
    TestFolder()
    {
        static int counter = 0;
        m_path = std::filesystem::temp_directory_path()
            / ("velmo-test-" + std::to_string(getpid()) + "-" + std::to_string(++counter));
        // Process ids are reused, so a folder left by an earlier run could otherwise bring its
        // files into this test.
        std::filesystem::remove_all(m_path);
        std::filesystem::create_directories(m_path);
    }
    ~TestFolder() { std::filesystem::remove_all(m_path); }
    TestFolder(const TestFolder&) = delete;
    TestFolder& operator=(const TestFolder&) = delete;

    const std::filesystem::path& Path() const { return m_path; }
    std::string File(const std::string& name) const { return (m_path / name).string(); }

    // The names of what the folder holds, sorted: a half-written file shows up here.
    std::vector<std::string> Names() const { return NamesIn(m_path); }

    static std::vector<std::string> NamesIn(const std::filesystem::path& folder)
    {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(folder))
            names.push_back(entry.path().filename().string());
        // The directory iterator promises no order; sorting lets a test compare with a fixed list.
        std::sort(names.begin(), names.end());
        return names;
    }

    static void Write(const std::string& path, const std::string& bytes)
    {
        // Binary mode keeps "\r\n" and "\n" as given, and the temporary stream is closed by the
        // end of the statement.
        std::ofstream(path, std::ios::binary) << bytes;
    }

    static std::string Read(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

private:
    std::filesystem::path m_path;
};
