#pragma once

#include <mutex>
#include <optional>
#include <string>
#include <string_view>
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
    // False, leaving the line as it was, when a line cannot hold value: a line break, or a
    // character that the code page cannot store.
    bool SetValue(const std::string& section, const std::string& key, const std::string& value);

    struct Setting {
        std::string section;
        std::string key;
        std::string value;
        // Written only where the file holds no value for the key: a default for it to carry.
        bool onlyWhereUnset = false;
    };
    // Saves these keys into the file as it is now: it is read again first, so that what
    // was changed in it since it was last read stays, and only these keys change. A
    // missing file is made with just them. False when the file is there but cannot be
    // read (it is then left as it is), when it cannot be written, or when a value cannot
    // be stored (its line keeps what it had; the others are saved).
    bool SaveValues(const std::vector<Setting>& settings);

private:
    // Its static operations hold the lock across a whole read or a change and its
    // save, so that no reload from another thread slips in between.
    friend class CConfigData;

    CIniFile() = default;

    // The file as it is now: true with its lines, or with none when there is no file;
    // false, keeping the lines, when the file is there but cannot be read.
    bool Reread();
    // The raw value of the key, nothing for a missing or bare key.
    std::optional<std::string_view> FindValue(const std::string& section, const std::string& key) const;
    std::size_t FindSection(const std::string& section) const;
    std::size_t SectionEnd(std::size_t header) const;

    std::recursive_mutex m_lock;
    std::string m_fileName = kConfigFileName;
    std::vector<std::string> m_lines;
    bool m_opened = false;
};
