#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Writes compound files for tests, laid out plainly so that tests can find and damage
// any part of them: the streams' sectors first, in order, then the mini stream, the mini
// allocation table, the directory, the allocation table and its index sectors.
struct TestStream {
    std::u16string name;
    std::string bytes;
};

struct CompoundOptions {
    int version = 3;
    // Allocation table sectors beyond those needed, to make the table's index go on
    // in sectors of its own (more than 109 in all).
    std::uint32_t extraFatSectors = 0;
};

struct CompoundFile {
    std::string bytes;
    std::size_t sectorSize = 0;
    std::vector<std::uint32_t> streamStarts; // first sector (or mini sector) of each stream
    std::uint32_t directorySector = 0;
    std::uint32_t firstFatSector = 0;
    std::uint32_t fatSectorCount = 0;
    std::uint32_t firstDifatSector = 0xFFFFFFFE;

    std::size_t SectorOffset(std::uint32_t sector) const { return (sector + 1) * sectorSize; }
    // Offset in the file of the allocation table entry of sector.
    std::size_t FatEntryOffset(std::uint32_t sector) const;
    // Offset of directory entry index.
    std::size_t DirEntryOffset(std::uint32_t index) const { return SectorOffset(directorySector) + 128 * index; }
};

CompoundFile BuildCompoundFile(const std::vector<TestStream>& streams, const CompoundOptions& options = {});
