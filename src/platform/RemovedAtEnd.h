#pragma once

#include <filesystem>
#include <string>
#include <system_error>
#include <utility>

// A file that must not outlive the work it was made for: removed, if there, when this
// object goes, however the work ended.
class RemovedAtEnd {
public:
    explicit RemovedAtEnd(std::string path) : m_path(std::move(path)) {}
    ~RemovedAtEnd()
    {
        std::error_code ignored;
        std::filesystem::remove(m_path, ignored);
    }
    RemovedAtEnd(const RemovedAtEnd&) = delete;
    RemovedAtEnd& operator=(const RemovedAtEnd&) = delete;

private:
    std::string m_path;
};
