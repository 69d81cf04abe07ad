#pragma once

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <string>
#include <unistd.h>

// A file of this process in memory-backed storage, rewritten with each input, for code
// that reads from a path.
inline const std::string& FuzzFilePath(const char* name)
{
    static const std::string path = "/dev/shm/velmo-fuzz-" + std::to_string(getpid()) + "-" + name;
    return path;
}

inline void WriteFuzzFile(const std::string& path, const std::uint8_t* data, std::size_t size)
{
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}
