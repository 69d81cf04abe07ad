/*
 * Loads a compound file's header, allocation tables and directory into memory, then turns a
 * stream's name into the file offsets of its pieces. Open has to succeed before OpenStream. Its
 * steps run in a fixed order: the header gives the sector size and count that later checks use,
 * and the FAT must be in place before the directory and the mini FAT, whose chains run through it.
 * Chain does the link following for both tables. Small streams lie inside the mini stream, which
 * belongs to the root entry, so their offsets are worked out through m_miniContainer.
 */
#include "services/workbook/CompoundFile.h"

#include "services/workbook/ByteSource.h"
#include "services/workbook/LittleEndian.h"

#include <algorithm>
#include <array>
#include <cstring>

using LittleEndian::U16;
using LittleEndian::U32;
using LittleEndian::U64;

namespace {

// Numbers above this are marks, not sectors. ReadHeader caps m_sectorCount at it, so a comparison
// with the count refuses the marks too.
constexpr std::uint32_t kMaxRegularSector = 0xFFFFFFFA;
constexpr std::uint32_t kEndOfChain = 0xFFFFFFFE;
constexpr std::uint32_t kNoStream = 0xFFFFFFFF;
// Cannot clash with a computed count, since those are sizes shifted right by at least 6 bits.
constexpr std::uint64_t kUnknownCount = ~std::uint64_t{0};
constexpr std::size_t kHeaderSize = 512;
// These entries start at byte 76 and fill the header: 76 + 4 * 109 = 512.
constexpr std::size_t kHeaderDifatEntries = 109;
constexpr std::size_t kDirEntrySize = 128;
constexpr unsigned kMiniSectorShift = 6;
constexpr std::uint8_t kTypeStorage = 1;
constexpr std::uint8_t kTypeStream = 2;
constexpr std::uint8_t kTypeRoot = 5;
constexpr unsigned char kSignature[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};

char16_t FoldAscii(char16_t c) { return (c >= u'a' && c <= u'z') ? static_cast<char16_t>(c - u'a' + u'A') : c; }

// The sizes are compared first because std::equal is given no end for b.
bool SameName(std::u16string_view a, std::u16string_view b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char16_t x, char16_t y) {
               return FoldAscii(x) == FoldAscii(y);
           });
}

} // namespace

// Returns false so that a caller can record the reason and leave in one statement.
bool CCompoundFile::Fail(const char* reason)
{
    m_error = reason;
    return false;
}

// The header takes up one whole sector, hence the + 1: with 512-byte sectors, sector 0 starts at
// 512 and sector 2 at 1536. Widening comes first so that neither the sum nor the shift wraps at 32
// bits.
std::uint64_t CCompoundFile::SectorOffset(std::uint32_t sector) const
{
    return (static_cast<std::uint64_t>(sector) + 1) << m_sectorShift;
}

bool CCompoundFile::Open(CByteSource& source)
{
    m_source = &source;
    m_error.clear();
    // The directory and mini FAT are appended to, so what an earlier Open left behind would stay
    // in front and shift their indices.
    m_fat.clear();
    m_miniFat.clear();
    m_entries.clear();
    m_miniContainer.clear();
    std::vector<std::uint32_t> fatSectors;
    std::uint32_t firstDir = 0;
    std::uint32_t firstMiniFat = 0;
    if (!ReadHeader(fatSectors, firstDir, firstMiniFat) || !ReadFat(fatSectors) || !ReadDirectory(firstDir)
        || !ReadMiniFat(firstMiniFat))
        return false;

    // Entry 0 exists: ReadDirectory refuses an empty chain, and one sector holds at least four
    // entries.
    const DirEntry& root = m_entries[0];
    if (root.type != kTypeRoot)
        return Fail("the directory has no root entry");
    // Without a mini stream m_miniContainer stays empty, and OpenStream then refuses any non-empty
    // stream below the cutoff.
    if (root.size == 0)
        return true;
    const std::uint64_t sectorSize = std::uint64_t{1} << m_sectorShift;
    // Bounding the size here also keeps the rounding up below from wrapping.
    if (root.size > m_sectorCount * sectorSize)
        return Fail("the mini stream is larger than the file");
    std::vector<std::uint32_t> sectors;
    // The size is rounded up to whole sectors: 1000 bytes in 512-byte sectors give (1000 + 511) >>
    // 9 = 2.
    if (!Chain(m_fat, m_sectorCount, root.start, (root.size + sectorSize - 1) >> m_sectorShift, sectors))
        return Fail("the mini stream's sector chain is broken");
    m_miniContainer.reserve(sectors.size());
    for (std::uint32_t sector : sectors)
        m_miniContainer.push_back(SectorOffset(sector));
    return true;
}

bool CCompoundFile::ReadHeader(std::vector<std::uint32_t>& fatSectors, std::uint32_t& firstDir,
                               std::uint32_t& firstMiniFat)
{
    std::array<unsigned char, kHeaderSize> header{};
    if (!m_source->ReadAt(0, header.data(), header.size()))
        return Fail("the file is too short for a compound file");
    if (std::memcmp(header.data(), kSignature, sizeof kSignature) != 0)
        return Fail("not a compound file (an Excel 97-2003 workbook)");
    const std::uint16_t major = U16(&header[26]);
    const std::uint16_t sectorShift = U16(&header[30]);
    // 0xFFFE is the little-endian byte order mark; the shifts 9 and 12 mean sectors of 512 and
    // 4096 bytes.
    if ((major != 3 && major != 4) || U16(&header[28]) != 0xFFFE || (sectorShift != 9 && sectorShift != 12)
        || U16(&header[32]) != kMiniSectorShift)
        return Fail("unsupported compound file version or sector size");
    m_version4 = major == 4;
    m_sectorShift = sectorShift;
    m_miniCutoff = U32(&header[56]);
    const std::uint64_t sectorSize = std::uint64_t{1} << m_sectorShift;
    const std::uint64_t fileSize = m_source->Size();
    // Past this check at least one sector follows the header, so the count below cannot drop to
    // zero. A file of 1300 bytes with 512-byte sectors has 1811 / 512 - 1 = 2, the second cut
    // short.
    if (fileSize <= sectorSize)
        return Fail("the file has no sectors");
    // The last sector may be cut short; what is read from it is checked when it is read.
    m_sectorCount = std::min<std::uint64_t>((fileSize + sectorSize - 1) / sectorSize - 1, kMaxRegularSector);

    const std::uint32_t fatCount = U32(&header[44]);
    firstDir = U32(&header[48]);
    firstMiniFat = U32(&header[60]);
    std::uint32_t difatSector = U32(&header[68]);
    // Limits the reservation below to what a file of this size can hold.
    if (fatCount == 0 || fatCount > m_sectorCount)
        return Fail("the allocation table's size does not fit the file");

    fatSectors.reserve(fatCount);
    // The header lists the first 109 FAT sectors; any more are listed in a chain of index sectors,
    // followed below.
    for (std::size_t i = 0; i < kHeaderDifatEntries && fatSectors.size() < fatCount; ++i)
        fatSectors.push_back(U32(&header[76 + 4 * i]));
    std::vector<bool> seen(static_cast<std::size_t>(m_sectorCount), false);
    std::vector<std::uint32_t> words;
    while (fatSectors.size() < fatCount) {
        // A sector met twice means that the chain loops and would list the same FAT sectors again.
        if (difatSector >= m_sectorCount || seen[difatSector])
            return Fail("the allocation table's index chain is broken");
        seen[difatSector] = true;
        if (!ReadSectorWords(difatSector, words))
            return Fail("the file ends inside the allocation table's index");
        // The last word of an index sector is the link to the next one, not an entry: 512 bytes
        // hold 127 entries and the link.
        for (std::size_t i = 0; i + 1 < words.size() && fatSectors.size() < fatCount; ++i)
            fatSectors.push_back(words[i]);
        difatSector = words.back();
    }
    return true;
}

// Sets no error itself, so that the caller can say which structure was being read.
bool CCompoundFile::ReadSectorWords(std::uint32_t sector, std::vector<std::uint32_t>& words)
{
    const std::size_t sectorSize = std::size_t{1} << m_sectorShift;
    std::vector<unsigned char> bytes(sectorSize);
    if (sector >= m_sectorCount || !m_source->ReadAt(SectorOffset(sector), bytes.data(), sectorSize))
        return false;
    words.resize(sectorSize / 4);
    for (std::size_t i = 0; i < words.size(); ++i)
        words[i] = U32(&bytes[4 * i]);
    return true;
}

// Joins the FAT sectors in the order listed, so that m_fat[s] is the link that follows sector s.
// With 512-byte sectors each holds 128 links, and that of sector 300 is word 44 of the third.
// Another order would link the wrong sectors.
bool CCompoundFile::ReadFat(const std::vector<std::uint32_t>& fatSectors)
{
    const std::size_t sectorSize = std::size_t{1} << m_sectorShift;
    m_fat.resize(fatSectors.size() * (sectorSize / 4));
    std::vector<unsigned char> bytes(sectorSize);
    std::size_t index = 0;
    for (std::uint32_t sector : fatSectors) {
        if (sector >= m_sectorCount || !m_source->ReadAt(SectorOffset(sector), bytes.data(), sectorSize))
            return Fail("the allocation table lies outside the file");
        for (std::size_t i = 0; i < sectorSize; i += 4)
            m_fat[index++] = U32(&bytes[i]);
    }
    return true;
}

bool CCompoundFile::ReadMiniFat(std::uint32_t firstMiniFat)
{
    // Either mark means that there is no mini FAT, which is no error; m_miniFat stays empty.
    if (firstMiniFat == kEndOfChain || firstMiniFat == kNoStream)
        return true;
    std::vector<std::uint32_t> sectors;
    if (!Chain(m_fat, m_sectorCount, firstMiniFat, kUnknownCount, sectors))
        return Fail("the mini allocation table's chain is broken");
    std::vector<std::uint32_t> words;
    // A sector holds 1 << (shift - 2) words of four bytes, 128 for a shift of 9.
    m_miniFat.reserve(sectors.size() << (m_sectorShift - 2));
    for (std::uint32_t sector : sectors) {
        if (!ReadSectorWords(sector, words))
            return Fail("the file ends inside the mini allocation table");
        m_miniFat.insert(m_miniFat.end(), words.begin(), words.end());
    }
    return true;
}

bool CCompoundFile::ReadDirectory(std::uint32_t firstDir)
{
    std::vector<std::uint32_t> sectors;
    // The length is not known beforehand, so the chain is followed to its end mark. An empty one
    // is refused because Open relies on entry 0.
    if (!Chain(m_fat, m_sectorCount, firstDir, kUnknownCount, sectors) || sectors.empty())
        return Fail("the directory's chain is broken");
    const std::size_t sectorSize = std::size_t{1} << m_sectorShift;
    std::vector<unsigned char> bytes(sectorSize);
    m_entries.reserve(sectors.size() * (sectorSize / kDirEntrySize));
    for (std::uint32_t sector : sectors) {
        if (!m_source->ReadAt(SectorOffset(sector), bytes.data(), sectorSize))
            return Fail("the file ends inside the directory");
        for (std::size_t at = 0; at < sectorSize; at += kDirEntrySize) {
            const unsigned char* raw = &bytes[at];
            DirEntry entry;
            // The name field has 64 bytes; the cap keeps a damaged length from reading the fields
            // after it as characters.
            const std::size_t nameBytes = std::min<std::size_t>(U16(raw + 64), 64);
            for (std::size_t i = 0; i + 1 < nameBytes; i += 2) {
                const char16_t c = static_cast<char16_t>(U16(raw + i));
                if (c == 0)
                    break;
                entry.name.push_back(c);
            }
            entry.type = raw[66];
            entry.left = U32(raw + 68);
            entry.right = U32(raw + 72);
            entry.child = U32(raw + 76);
            entry.start = U32(raw + 116);
            // Version 3 files may leave garbage in the size's high half.
            entry.size = m_version4 ? U64(raw + 120) : U32(raw + 120);
            // Unused entries are kept too, because left, right and child are indices into the
            // whole directory.
            m_entries.push_back(std::move(entry));
        }
    }
    return true;
}

bool CCompoundFile::Chain(const std::vector<std::uint32_t>& table, std::uint64_t limit, std::uint32_t start,
                          std::uint64_t count, std::vector<std::uint32_t>& sectors) const
{
    sectors.clear();
    // A sector must lie within the file and have a link in the table; the smaller bound keeps
    // table[sector] in range.
    limit = std::min<std::uint64_t>(limit, table.size());
    // A chain without repeats cannot be longer than limit, so such a count is refused before
    // memory is reserved for it.
    if (count != kUnknownCount && count > limit)
        return false;
    if (count != kUnknownCount)
        sectors.reserve(static_cast<std::size_t>(count));
    std::vector<bool> seen(static_cast<std::size_t>(limit), false);
    std::uint32_t sector = start;
    // With a known count the link after the last sector is not examined, and for a count of 0 not
    // even start is.
    while (count == kUnknownCount || sectors.size() < count) {
        // Tested before the range check, which would take the end mark for a bad link.
        if (count == kUnknownCount && sector == kEndOfChain)
            return true;
        if (sector >= limit || seen[sector])
            return false;
        seen[sector] = true;
        sectors.push_back(sector);
        sector = table[sector];
    }
    return true;
}

bool CCompoundFile::OpenStream(std::u16string_view name, CCompoundStream& stream)
{
    if (m_entries.empty())
        return Fail("no compound file is open");
    // The root's children form a tree through their sibling links; visit all of it once.
    std::vector<bool> seen(m_entries.size(), false);
    // Only the root's child is the way in, and a storage's own child is never followed, so streams
    // in nested storages are not found.
    std::vector<std::uint32_t> pending{m_entries[0].child};
    const DirEntry* found = nullptr;
    while (!pending.empty() && !found) {
        const std::uint32_t index = pending.back();
        pending.pop_back();
        // Absent siblings carry a mark beyond the directory's size and are dropped here, as are
        // entries reached a second time.
        if (index >= m_entries.size() || seen[index])
            continue;
        seen[index] = true;
        const DirEntry& entry = m_entries[index];
        if (entry.type == kTypeStream && SameName(entry.name, name))
            found = &entry;
        if (entry.type == kTypeStream || entry.type == kTypeStorage) {
            pending.push_back(entry.left);
            pending.push_back(entry.right);
        }
    }
    if (!found)
        return Fail("the file holds no workbook stream");

    std::vector<std::uint32_t> sectors;
    std::vector<std::uint64_t> offsets;
    // A stream exactly as long as the cutoff lies in regular sectors: with 4096, 4095 bytes are
    // mini and 4096 are not.
    if (found->size < m_miniCutoff) {
        // The number of 64-byte mini sectors in the container, 16 for two sectors of 512. As the
        // chain's limit it keeps the index into m_miniContainer in range.
        const std::uint64_t miniLimit = (static_cast<std::uint64_t>(m_miniContainer.size()) << m_sectorShift)
            >> kMiniSectorShift;
        if (!Chain(m_miniFat, miniLimit, found->start, (found->size + 63) >> kMiniSectorShift, sectors))
            return Fail("the stream's mini sector chain is broken");
        offsets.reserve(sectors.size());
        const unsigned perSectorShift = m_sectorShift - kMiniSectorShift;
        const std::uint64_t withinMask = (std::uint64_t{1} << perSectorShift) - 1;
        // With 512-byte sectors the shift is 3 and the mask 7, so mini sector 21 lies in container
        // sector 2, 5 * 64 = 320 bytes in.
        for (std::uint32_t mini : sectors)
            offsets.push_back(m_miniContainer[mini >> perSectorShift] + ((mini & withinMask) << kMiniSectorShift));
        // Assigned only once all checks have passed, so a failure leaves the caller's stream as it
        // was. It holds the source and its own offsets, not the tables here.
        stream = CCompoundStream(m_source, kMiniSectorShift, std::move(offsets), found->size);
        return true;
    }
    const std::uint64_t sectorSize = std::uint64_t{1} << m_sectorShift;
    if (found->size > m_sectorCount * sectorSize)
        return Fail("the workbook stream is larger than the file");
    if (!Chain(m_fat, m_sectorCount, found->start, (found->size + sectorSize - 1) >> m_sectorShift, sectors))
        return Fail("the workbook stream's sector chain is broken");
    offsets.reserve(sectors.size());
    for (std::uint32_t sector : sectors)
        offsets.push_back(SectorOffset(sector));
    stream = CCompoundStream(m_source, m_sectorShift, std::move(offsets), found->size);
    return true;
}
