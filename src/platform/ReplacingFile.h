#pragma once

#include <cstddef>
#include <cstdio>
#include <string>

// A file written beside its target and moved over it only once it is complete and on
// disk. A crash, a full disk or a failed transfer leaves the target as it was: whole
// and old, or absent.
class CReplacingFile {
public:
    explicit CReplacingFile(std::string targetPath);
    ~CReplacingFile();
    CReplacingFile(const CReplacingFile&) = delete;
    CReplacingFile& operator=(const CReplacingFile&) = delete;

    // Creates the temporary file in the target's folder.
    bool Open();
    bool Write(const void* data, std::size_t size);
    // Flushes to disk and moves the file over the target. With hidden set, the target
    // carries the hidden attribute and no other (where the system has one).
    bool Commit(bool hidden);
    // Drops the temporary file; the target stays untouched.
    void Discard();

private:
    std::string m_targetPath;
    std::string m_tempPath;
    std::FILE* m_file = nullptr;
};
