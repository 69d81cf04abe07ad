#pragma once

#include <mutex>
#include <string>
#include <vector>

// The line-based store behind "VelmoConfig.cfg". One object for the process; every
// operation holds the lock, so the line list is never seen half changed. The file is in the
// ANSI code page 936 (GBK); values go in and out as UTF-8, and lines that no value change
// touches are written back byte for byte.
class CIniFile {
public:
    // The client's configuration file, in its working folder: the store's file from the
    // start, so that no user of the store names it again.
    static constexpr const char* kConfigFileName = "VelmoConfig.cfg";

    static CIniFile& GetInstance();
    // Back to no file named and nothing read, for a process that runs the client more than
    // once (the GUI tests).
    static void ResetInstance();

    // Another file than the configuration file (tests).
    void SetFileName(const std::string& fileName);
    bool Load();
    bool Save();
    std::string GetValue(const std::string& section, const std::string& key, const std::string& defaultValue);
    // False, leaving the line as it was, when the code page cannot store value.
    bool SetValue(const std::string& section, const std::string& key, const std::string& value);

private:
    // Its static operations hold the lock across a whole read or a change and its
    // save, so that no reload from another thread slips in between.
    friend class CConfigData;

    CIniFile() = default;

    std::size_t FindSection(const std::string& section) const;
    std::size_t SectionEnd(std::size_t header) const;

    std::recursive_mutex m_lock;
    std::string m_fileName = kConfigFileName;
    std::vector<std::string> m_lines;
    bool m_opened = false;
};
