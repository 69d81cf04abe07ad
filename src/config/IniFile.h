#pragma once

#include <mutex>
#include <string>
#include <vector>

// The line-based store behind "VelmoConfig.cfg". One object for the process; every
// operation on the file itself holds the lock.
class CIniFile {
public:
    static CIniFile& GetInstance();

    void SetFileName(const std::string& fileName);
    bool Load();
    bool Save();
    std::string GetValue(const std::string& section, const std::string& key, const std::string& defaultValue);
    void SetValue(const std::string& section, const std::string& key, const std::string& value);

private:
    CIniFile() = default;

    std::mutex m_lock;
    std::string m_fileName = "Product.ini";
    std::vector<std::string> m_lines;
    bool m_opened = false;
};
