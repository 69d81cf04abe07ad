/*
 * Puts new content into a randomly named file beside the target and then renames it over the
 * target. The calls go Open, Write as often as needed, Commit; the caller acts on each Write's
 * result, as Commit does not look at it again. m_file tells whether the temporary file is open,
 * m_tempPath whether one is left to remove. Commit clears both on success, so the destructor's
 * Discard removes only uncommitted work.
 */
#include "platform/ReplacingFile.h"

#ifdef _WIN32
#include <io.h>
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <cerrno>
#include <random>
#include <utility>

namespace {

constexpr int kNameAttempts = 100;

std::string RandomSuffix()
{
    static constexpr char kChars[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    thread_local std::mt19937 generator{std::random_device{}()};
    // Both bounds are included, and sizeof counts the closing zero: 37 - 2 gives 35, the index of
    // '9'.
    std::uniform_int_distribution<std::size_t> pick(0, sizeof kChars - 2);
    std::string suffix(8, ' ');
    for (char& c : suffix)
        c = kChars[pick(generator)];
    return suffix;
}

#ifdef _WIN32

bool SyncToDisk(std::FILE* file)
{
    return _commit(_fileno(file)) == 0;
}

void KeepTargetMode(std::FILE*, const std::string&)
{
}

bool MoveOver(const std::string& tempPath, const std::string& targetPath, bool hidden)
{
    // Set before the move, so that the target is hidden from the moment it appears.
    if (hidden && !SetFileAttributesA(tempPath.c_str(), FILE_ATTRIBUTE_HIDDEN))
        return false;
    // A read-only or hidden target would refuse to be replaced.
    SetFileAttributesA(targetPath.c_str(), FILE_ATTRIBUTE_NORMAL);
    return MoveFileExA(tempPath.c_str(), targetPath.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
}

#else

bool SyncToDisk(std::FILE* file)
{
    return fsync(fileno(file)) == 0;
}

// The replacement keeps the permissions the target had.
void KeepTargetMode(std::FILE* file, const std::string& targetPath)
{
    struct stat info {};
    // With no target yet, the new file keeps the mode it was created with.
    if (stat(targetPath.c_str(), &info) == 0)
        fchmod(fileno(file), info.st_mode & 07777);
}

// The rename itself must reach the disk too, or a crash may bring back the old name.
void SyncFolderOf(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    // "a.txt" gives ".", "/a.txt" gives "/", and "/x/a.txt" gives "/x".
    const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
    const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    fsync(fd);
    close(fd);
}

bool MoveOver(const std::string& tempPath, const std::string& targetPath, bool)
{
    // Within one file system rename swaps the name in one step, so a reader finds either the old
    // file or the new one, whole.
    if (std::rename(tempPath.c_str(), targetPath.c_str()) != 0)
        return false;
    SyncFolderOf(targetPath);
    return true;
}

#endif

} // namespace

CReplacingFile::CReplacingFile(std::string targetPath)
    : m_targetPath(std::move(targetPath))
{
}

CReplacingFile::~CReplacingFile()
{
    Discard();
}

bool CReplacingFile::Open()
{
    Discard();
    for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
        std::string candidate = m_targetPath + ".tmp" + RandomSuffix();
        // "x": never reuse a file that is already there.
        m_file = std::fopen(candidate.c_str(), "wbx");
        if (m_file) {
            m_tempPath = std::move(candidate);
            return true;
        }
        // Only a taken name is worth another try; a missing folder or a denied permission would
        // fail for any suffix.
        if (errno != EEXIST)
            return false;
    }
    return false;
}

bool CReplacingFile::Write(const void* data, std::size_t size)
{
    return m_file && std::fwrite(data, 1, size, m_file) == size;
}

bool CReplacingFile::Commit(bool hidden)
{
    if (!m_file)
        return false;
    // fflush must come first: the sync reaches only what has left the stdio buffer.
    bool written = std::fflush(m_file) == 0 && SyncToDisk(m_file);
    if (written)
        KeepTargetMode(m_file, m_targetPath);
    // fclose stands on the left so that it runs even when an earlier step failed; the other way
    // round, && would skip it and leave the file open.
    written = std::fclose(m_file) == 0 && written;
    m_file = nullptr;
    if (!written || !MoveOver(m_tempPath, m_targetPath, hidden)) {
        Discard();
        return false;
    }
    // The name is no longer ours, so a later Discard must not remove a file found under it.
    m_tempPath.clear();
    return true;
}

void CReplacingFile::Discard()
{
    if (m_file) {
        std::fclose(m_file);
        m_file = nullptr;
    }
    if (!m_tempPath.empty()) {
        std::remove(m_tempPath.c_str());
        m_tempPath.clear();
    }
}
