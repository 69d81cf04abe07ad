#pragma once

#include <string>
#include <string_view>

// An update package held from its check to its start, so that the bytes checked are the
// bytes that start, whatever happens to its path meanwhile: here a sealed copy in memory
// that nothing can change, started from itself; on Windows the file held open so that
// nobody may write, replace or delete it.
class CPackageFile {
public:
    CPackageFile() = default;
    ~CPackageFile();
    CPackageFile(const CPackageFile&) = delete;
    CPackageFile& operator=(const CPackageFile&) = delete;

    // Takes hold of the file at path (the client's own text, as the download saved it).
    // False when it cannot be read.
    bool Open(const std::string& path);
    // The held bytes; empty before Open.
    std::string_view Bytes() const;
    // Starts the held bytes as a program of its own, under the name path, without a
    // command interpreter and without waiting for it. False when it could not start.
    bool Start() const;

private:
    void Close();

    std::string m_path;
    long long m_handle = -1;
    long long m_mapping = -1;
    const char* m_view = nullptr;
    std::size_t m_size = 0;
};
