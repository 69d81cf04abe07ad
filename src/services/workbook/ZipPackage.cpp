/*
 * Opens a zip archive through libzip, from a path or from memory, and reads single entries as
 * inflated bytes. Both ways of opening end in CheckEntries, which holds the stated sizes against
 * the limits. Find gives an index that CZipEntryReader::Open takes, and Read then counts the bytes
 * really produced against the same limits. An entry reader uses the package's archive, so the
 * package must stay open while it reads.
 */
#include "services/workbook/ZipPackage.h"

#include <zip.h>

#include <algorithm>
#include <string>

namespace {

// The text is copied before zip_error_fini releases what it may point to; the error must not be
// used after this.
std::string ArchiveError(zip_error_t* error)
{
    std::string text = zip_error_strerror(error);
    zip_error_fini(error);
    return text;
}

// The most an entry may inflate to under the limits, whatever it says of itself.
std::uint64_t AllowedSize(const CZipPackage::Limits& limits, std::uint64_t compressed)
{
    // Dividing first keeps the product from overflowing; the ratio must not be zero. With the
    // default limits, 100 KiB compressed may become 25 MiB, 1 KiB gets the floor of 4 MiB rather
    // than 256 KiB, and anything over 32 MiB gets the full 8 GiB.
    const std::uint64_t byRatio = compressed > limits.totalBytes / limits.ratio ? limits.totalBytes
                                                                                : compressed * limits.ratio;
    return std::max(byRatio, limits.ratioFreeBytes);
}

} // namespace

CZipPackage::~CZipPackage()
{
    if (m_archive)
        zip_discard(m_archive);
}

bool CZipPackage::Fail(std::string reason)
{
    m_error = std::move(reason);
    if (m_archive)
        zip_discard(m_archive);
    // Cleared so that the destructor does not discard the archive a second time.
    m_archive = nullptr;
    return false;
}

bool CZipPackage::Open(const std::filesystem::path& path, const Limits& limits)
{
    m_limits = limits;
    int code = 0;
    m_archive = zip_open(path.string().c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &code);
    if (!m_archive) {
        // zip_open reports only a code, which has to be put into an error object to get its text.
        zip_error_t error;
        zip_error_init_with_code(&error, code);
        return Fail("not a readable zip file: " + ArchiveError(&error));
    }
    return CheckEntries();
}

bool CZipPackage::OpenMemory(std::string bytes, const Limits& limits)
{
    m_limits = limits;
    // libzip reads straight from these bytes without copying or freeing them (the 0 below), so
    // they are kept in the member for as long as the archive is open.
    m_memory = std::move(bytes);
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* source = zip_source_buffer_create(m_memory.data(), m_memory.size(), 0, &error);
    if (!source)
        return Fail("not a readable zip file: " + ArchiveError(&error));
    m_archive = zip_open_from_source(source, ZIP_RDONLY | ZIP_CHECKCONS, &error);
    if (!m_archive) {
        // The archive takes over the source only when opening succeeds; after a failure it must be
        // freed here.
        zip_source_free(source);
        return Fail("not a readable zip file: " + ArchiveError(&error));
    }
    zip_error_fini(&error);
    return CheckEntries();
}

// What the entries say of themselves is checked before anything is inflated, so that an
// honest bomb is refused at once; a lying one is stopped while it is read.
bool CZipPackage::CheckEntries()
{
    const zip_int64_t count = zip_get_num_entries(m_archive, 0);
    std::uint64_t total = 0;
    for (zip_int64_t index = 0; index < count; ++index) {
        zip_stat_t stat;
        if (zip_stat_index(m_archive, static_cast<zip_uint64_t>(index), 0, &stat) != 0)
            return Fail(std::string("a damaged zip entry: ") + zip_strerror(m_archive));
        // Entries that do not state both sizes are passed over here; CZipEntryReader::Open refuses
        // them if they are asked for.
        if (!(stat.valid & ZIP_STAT_SIZE) || !(stat.valid & ZIP_STAT_COMP_SIZE))
            continue;
        if (stat.size > AllowedSize(m_limits, stat.comp_size))
            return Fail("the zip entry " + std::string(stat.name ? stat.name : "?") + " inflates too far");
        total += stat.size;
        if (total > m_limits.totalBytes)
            return Fail("the zip entries are too large together");
    }
    return true;
}

std::optional<std::uint64_t> CZipPackage::Find(std::string_view name) const
{
    // The name is copied because libzip needs it to end in a null, which a string_view does not
    // promise.
    const zip_int64_t index = zip_name_locate(m_archive, std::string(name).c_str(), ZIP_FL_NOCASE);
    if (index < 0)
        return std::nullopt;
    return static_cast<std::uint64_t>(index);
}

CZipEntryReader::~CZipEntryReader() { Close(); }

void CZipEntryReader::Close()
{
    if (m_file)
        zip_fclose(m_file);
    m_file = nullptr;
}

bool CZipEntryReader::Open(CZipPackage& package, std::uint64_t index)
{
    // Lets one reader be used for several entries in turn, each counted from zero.
    Close();
    m_read = 0;
    zip_stat_t stat;
    if (zip_stat_index(package.m_archive, index, 0, &stat) != 0 || !(stat.valid & ZIP_STAT_SIZE)
        || !(stat.valid & ZIP_STAT_COMP_SIZE)) {
        m_error = std::string("a damaged zip entry: ") + zip_strerror(package.m_archive);
        return false;
    }
    m_stated = stat.size;
    m_allowed = AllowedSize(package.GetLimits(), stat.comp_size);
    m_file = zip_fopen_index(package.m_archive, index, 0);
    if (!m_file) {
        m_error = std::string("a zip entry that cannot be read: ") + zip_strerror(package.m_archive);
        return false;
    }
    return true;
}

std::ptrdiff_t CZipEntryReader::Read(char* dest, std::size_t size)
{
    if (!m_file) {
        m_error = "no zip entry is open";
        return -1;
    }
    const zip_int64_t got = zip_fread(m_file, dest, size);
    if (got < 0) {
        m_error = std::string("a damaged zip entry: ") + zip_file_strerror(m_file);
        return -1;
    }
    m_read += static_cast<std::uint64_t>(got);
    // Checked after each read on the running total: an entry that states 1,000 bytes and yields
    // 600 twice fails at 1,200. The second 600 are already in dest by then, so the caller must not
    // use them after -1.
    if (m_read > m_stated || m_read > m_allowed) {
        m_error = "a zip entry inflates beyond its size";
        return -1;
    }
    return static_cast<std::ptrdiff_t>(got);
}
