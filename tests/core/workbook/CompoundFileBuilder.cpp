/*
 * Lays out a compound file in two passes: it first gives every part its sector numbers, then
 * writes the header, tables and contents at the offsets those numbers give. Streams under 4096
 * bytes share the mini stream, which has an allocation table of its own in 64-byte units. The
 * allocation table must also cover its own sectors and those of its index, so its size is found by
 * repetition. The returned CompoundFile keeps the positions, so that a test can reach a given
 * entry.
 */
#include "CompoundFileBuilder.h"

#include <algorithm>
#include <cstring>

namespace {

// The top values of the 32-bit range are marks rather than sector numbers. kNoStream has the same
// value as kFree but stands in directory links.
constexpr std::uint32_t kFree = 0xFFFFFFFF;
constexpr std::uint32_t kEnd = 0xFFFFFFFE;
constexpr std::uint32_t kFatSect = 0xFFFFFFFD;
constexpr std::uint32_t kDifSect = 0xFFFFFFFC;
constexpr std::uint32_t kNoStream = 0xFFFFFFFF;
constexpr std::size_t kMiniCutoff = 4096;
constexpr std::size_t kMiniSize = 64;

void Put16(std::string& out, std::size_t at, std::uint16_t v)
{
    out[at] = static_cast<char>(v & 0xFF);
    out[at + 1] = static_cast<char>(v >> 8);
}

void Put32(std::string& out, std::size_t at, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}

// Rounds up: 513 bytes need two sectors of 512, and 0 bytes need none.
std::size_t Sectors(std::size_t bytes, std::size_t size) { return (bytes + size - 1) / size; }

// Links count sectors from first on in table, ending the chain.
void Chain(std::vector<std::uint32_t>& table, std::uint32_t first, std::size_t count)
{
    // From first 4 with count 3, entries 4 and 5 become 5 and 6, and entry 6 ends the chain. A
    // count of 0 writes nothing, so an absent part needs no check by the caller.
    for (std::size_t i = 0; i < count; ++i)
        table[first + i] = i + 1 < count ? static_cast<std::uint32_t>(first + i + 1) : kEnd;
}

std::string DirEntry(std::u16string_view name, std::uint8_t type, std::uint32_t right, std::uint32_t child,
                     std::uint32_t start, std::uint64_t size)
{
    std::string entry(128, '\0');
    for (std::size_t i = 0; i < name.size(); ++i)
        Put16(entry, 2 * i, name[i]);
    // The length is in bytes and includes the ending zero: "Root Entry" gives 22. The name field
    // is 64 bytes, so a name has at most 31 characters.
    Put16(entry, 64, static_cast<std::uint16_t>(2 * (name.size() + 1)));
    entry[66] = static_cast<char>(type);
    entry[67] = 1; // black
    // No entry has a left sibling; the streams hang together by their right links alone.
    Put32(entry, 68, kNoStream);
    Put32(entry, 72, right);
    Put32(entry, 76, child);
    Put32(entry, 116, start);
    Put32(entry, 120, static_cast<std::uint32_t>(size));
    Put32(entry, 124, static_cast<std::uint32_t>(size >> 32));
    return entry;
}

} // namespace

std::size_t CompoundFile::FatEntryOffset(std::uint32_t sector) const
{
    const std::size_t perSector = sectorSize / 4;
    // Works because the table's sectors follow one another. With 512-byte sectors, 128 entries fit
    // in each, so sector 130 is entry 2 of the second table sector.
    return SectorOffset(firstFatSector + static_cast<std::uint32_t>(sector / perSector)) + 4 * (sector % perSector);
}

CompoundFile BuildCompoundFile(const std::vector<TestStream>& streams, const CompoundOptions& options)
{
    CompoundFile file;
    const std::size_t size = options.version == 4 ? 4096 : 512;
    file.sectorSize = size;

    // Small streams go into the mini stream, the others into sectors of their own.
    std::string mini;
    std::vector<std::uint32_t> miniFat;
    std::vector<std::size_t> regular;
    // An empty stream takes no sector and keeps kEnd as its start.
    std::vector<std::uint32_t> starts(streams.size(), kEnd);
    std::uint32_t next = 0;
    for (std::size_t i = 0; i < streams.size(); ++i) {
        const std::string& bytes = streams[i].bytes;
        if (bytes.size() < kMiniCutoff) {
            // The division is exact because mini is padded to whole units after each stream. A
            // first stream of 100 bytes takes units 0 and 1 and grows mini to 128, so the next
            // starts at unit 2.
            const auto first = static_cast<std::uint32_t>(mini.size() / kMiniSize);
            const std::size_t count = Sectors(bytes.size(), kMiniSize);
            if (count == 0)
                continue;
            miniFat.resize(first + count);
            Chain(miniFat, first, count);
            starts[i] = first;
            mini += bytes;
            mini.resize((first + count) * kMiniSize, '\0');
        } else {
            starts[i] = next;
            next += static_cast<std::uint32_t>(Sectors(bytes.size(), size));
            regular.push_back(i);
        }
    }
    const auto miniStart = next;
    const std::size_t miniSectors = Sectors(mini.size(), size);
    next += static_cast<std::uint32_t>(miniSectors);
    const auto miniFatStart = next;
    const std::size_t miniFatSectors = Sectors(miniFat.size() * 4, size);
    next += static_cast<std::uint32_t>(miniFatSectors);
    file.directorySector = next;
    // The extra entry is the root.
    const std::size_t dirSectors = Sectors((streams.size() + 1) * 128, size);
    next += static_cast<std::uint32_t>(dirSectors);

    const std::size_t perSector = size / 4;
    std::size_t fatSectors = 1;
    std::size_t difatSectors = 0;
    // Adding table sectors raises the total they must cover, so the counts are worked out again
    // until they hold still. With 512-byte sectors and next at 128, one table sector makes 129 in
    // all, which needs two; two make 130, which still needs two.
    for (;;) {
        const std::size_t total = next + fatSectors + difatSectors;
        const std::size_t needFat = Sectors(total, perSector) + options.extraFatSectors;
        // The header lists the first 109 table sectors. Each index sector lists perSector - 1 more
        // and uses its last entry as the link to the next.
        const std::size_t needDifat = needFat > 109 ? Sectors(needFat - 109, perSector - 1) : 0;
        if (needFat == fatSectors && needDifat == difatSectors)
            break;
        fatSectors = needFat;
        difatSectors = needDifat;
    }
    file.firstFatSector = next;
    file.fatSectorCount = static_cast<std::uint32_t>(fatSectors);
    const std::uint32_t difatStart = next + static_cast<std::uint32_t>(fatSectors);
    const std::size_t totalSectors = difatStart + difatSectors;

    // Entries past the last sector of the file stay free, including those in the extra table
    // sectors.
    std::vector<std::uint32_t> fat(fatSectors * perSector, kFree);
    for (std::size_t i : regular)
        Chain(fat, starts[i], Sectors(streams[i].bytes.size(), size));
    Chain(fat, miniStart, miniSectors);
    Chain(fat, miniFatStart, miniFatSectors);
    Chain(fat, file.directorySector, dirSectors);
    for (std::size_t i = 0; i < fatSectors; ++i)
        fat[file.firstFatSector + i] = kFatSect;
    for (std::size_t i = 0; i < difatSectors; ++i)
        fat[difatStart + i] = kDifSect;

    std::string& out = file.bytes;
    // The header takes the place of one whole sector, hence the one added here and in
    // SectorOffset.
    out.assign((totalSectors + 1) * size, '\0');
    const unsigned char signature[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
    std::memcpy(out.data(), signature, 8);
    Put16(out, 24, 0x003E);
    Put16(out, 26, static_cast<std::uint16_t>(options.version));
    Put16(out, 28, 0xFFFE);
    // Sector sizes are stored as powers of two: 9 for 512, 12 for 4096, and 6 below for the
    // 64-byte units.
    Put16(out, 30, options.version == 4 ? 12 : 9);
    Put16(out, 32, 6);
    // Version 3 requires 0 here; only version 4 counts its directory sectors.
    Put32(out, 40, options.version == 4 ? static_cast<std::uint32_t>(dirSectors) : 0);
    Put32(out, 44, static_cast<std::uint32_t>(fatSectors));
    Put32(out, 48, file.directorySector);
    Put32(out, 56, kMiniCutoff);
    Put32(out, 60, miniFatSectors ? miniFatStart : kEnd);
    Put32(out, 64, static_cast<std::uint32_t>(miniFatSectors));
    file.firstDifatSector = difatSectors ? difatStart : kEnd;
    Put32(out, 68, file.firstDifatSector);
    Put32(out, 72, static_cast<std::uint32_t>(difatSectors));
    for (std::size_t i = 0; i < 109; ++i)
        Put32(out, 76 + 4 * i, i < fatSectors ? static_cast<std::uint32_t>(file.firstFatSector + i) : kFree);
    for (std::size_t d = 0; d < difatSectors; ++d) {
        const std::size_t at = file.SectorOffset(static_cast<std::uint32_t>(difatStart + d));
        for (std::size_t i = 0; i + 1 < perSector; ++i) {
            // With 128 entries to a sector, the second index sector starts at table sector 109 +
            // 127 = 236.
            const std::size_t index = 109 + d * (perSector - 1) + i;
            Put32(out, at + 4 * i, index < fatSectors ? static_cast<std::uint32_t>(file.firstFatSector + index) : kFree);
        }
        Put32(out, at + 4 * (perSector - 1), d + 1 < difatSectors ? static_cast<std::uint32_t>(difatStart + d + 1) : kEnd);
    }

    // Each replacement has the length of what it replaces, so no later offset moves.
    for (std::size_t i : regular)
        out.replace(file.SectorOffset(starts[i]), streams[i].bytes.size(), streams[i].bytes);
    if (!mini.empty())
        out.replace(file.SectorOffset(miniStart), mini.size(), mini);
    for (std::size_t i = 0; i < miniFat.size(); ++i)
        Put32(out, file.SectorOffset(miniFatStart) + 4 * i, miniFat[i]);
    // The rest of the last sector must be marked free, since a zero there would be a link to unit
    // 0.
    for (std::size_t i = miniFat.size(); i < miniFatSectors * perSector; ++i)
        Put32(out, file.SectorOffset(miniFatStart) + 4 * i, kFree);

    // Root entry, then the streams as a chain of right siblings.
    std::string directory = DirEntry(u"Root Entry", 5, kNoStream, streams.empty() ? kNoStream : 1,
                                     mini.empty() ? kEnd : miniStart, mini.size());
    for (std::size_t i = 0; i < streams.size(); ++i) {
        // Entry 0 is the root, so stream i is entry i + 1 and its right sibling is i + 2.
        const std::uint32_t right = i + 1 < streams.size() ? static_cast<std::uint32_t>(i + 2) : kNoStream;
        directory += DirEntry(streams[i].name, 2, right, kNoStream, starts[i], streams[i].bytes.size());
    }
    // Slots left over stay zero, and type 0 means an unused entry.
    out.replace(file.SectorOffset(file.directorySector), directory.size(), directory);
    for (std::size_t i = 0; i < fat.size(); ++i)
        Put32(out, file.SectorOffset(file.firstFatSector) + 4 * i, fat[i]);
    file.streamStarts = starts;
    return file;
}
