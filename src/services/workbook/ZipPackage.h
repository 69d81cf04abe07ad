#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

struct zip;
struct zip_file;

// A zip file read in place, without extracting anything. The limits keep a hostile file
// from making the reader inflate without end: the sizes of all entries together, and how
// far any entry may inflate beyond its compressed size once it is past a small size.
class CZipPackage {
public:
    struct Limits {
        std::uint64_t totalBytes = std::uint64_t{8} << 30;
        std::uint64_t ratio = 256;
        // Entries up to this size may inflate as far as they like.
        std::uint64_t ratioFreeBytes = std::uint64_t{4} << 20;
    };

    CZipPackage() = default;
    CZipPackage(const CZipPackage&) = delete;
    CZipPackage& operator=(const CZipPackage&) = delete;
    ~CZipPackage();

    bool Open(const std::filesystem::path& path, const Limits& limits);
    bool OpenMemory(std::string bytes, const Limits& limits);
    const std::string& Error() const { return m_error; }
    const Limits& GetLimits() const { return m_limits; }

    // The entry of that name (ignoring case, as the package's part names do), or nothing.
    std::optional<std::uint64_t> Find(std::string_view name) const;

private:
    friend class CZipEntryReader;
    bool CheckEntries();
    bool Fail(std::string reason);

    zip* m_archive = nullptr;
    std::string m_memory;
    Limits m_limits;
    std::string m_error;
};

// The inflated bytes of one entry, read from the start a buffer at a time. Fails when the
// entry inflates beyond its stated size or the package's limits, or is damaged.
class CZipEntryReader {
public:
    CZipEntryReader() = default;
    CZipEntryReader(const CZipEntryReader&) = delete;
    CZipEntryReader& operator=(const CZipEntryReader&) = delete;
    ~CZipEntryReader();

    bool Open(CZipPackage& package, std::uint64_t index);
    // Bytes read into dest (0 at the end of the entry), or -1 on failure (Error() says why).
    std::ptrdiff_t Read(char* dest, std::size_t size);
    const std::string& Error() const { return m_error; }

private:
    void Close();

    zip_file* m_file = nullptr;
    std::uint64_t m_stated = 0;
    std::uint64_t m_allowed = 0;
    std::uint64_t m_read = 0;
    std::string m_error;
};
