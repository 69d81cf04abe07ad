#pragma once

#include "services/workbook/CompoundStream.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class CByteSource;

// The container of an Excel 97-2003 workbook: a compound file (versions 3 and 4) with its
// allocation tables and directory. Every chain and size is checked against the file, so
// a damaged or hostile file fails to open instead of looping or reading past its end.
class CCompoundFile {
public:
    // Reads header, allocation tables and directory from source, which must outlive this.
    bool Open(CByteSource& source);
    // The stream of that name (compared without regard to ASCII case) directly under the
    // root storage.
    bool OpenStream(std::u16string_view name, CCompoundStream& stream);
    // Why Open or OpenStream failed, in a few words.
    const std::string& Error() const { return m_error; }

private:
    struct DirEntry {
        std::u16string name;
        std::uint8_t type = 0;
        std::uint32_t left = 0;
        std::uint32_t right = 0;
        std::uint32_t child = 0;
        std::uint32_t start = 0;
        std::uint64_t size = 0;
    };

    bool Fail(const char* reason);
    bool ReadHeader(std::vector<std::uint32_t>& fatSectors, std::uint32_t& firstDir, std::uint32_t& firstMiniFat);
    bool ReadSectorWords(std::uint32_t sector, std::vector<std::uint32_t>& words);
    bool ReadFat(const std::vector<std::uint32_t>& fatSectors);
    bool ReadMiniFat(std::uint32_t firstMiniFat);
    bool ReadDirectory(std::uint32_t firstDir);
    // Sectors of the chain that starts at start in table: exactly count of them, or all up
    // to the end of the chain when count is unknown (~0). False on a loop or a bad link.
    bool Chain(const std::vector<std::uint32_t>& table, std::uint64_t limit, std::uint32_t start,
               std::uint64_t count, std::vector<std::uint32_t>& sectors) const;
    std::uint64_t SectorOffset(std::uint32_t sector) const;

    CByteSource* m_source = nullptr;
    unsigned m_sectorShift = 9;
    std::uint32_t m_miniCutoff = 4096;
    std::uint64_t m_sectorCount = 0;
    bool m_version4 = false;
    std::vector<std::uint32_t> m_fat;
    std::vector<std::uint32_t> m_miniFat;
    std::vector<DirEntry> m_entries;
    std::vector<std::uint64_t> m_miniContainer;
    std::string m_error;
};
