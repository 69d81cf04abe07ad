/*
 * Holds a file so that its bytes can be looked at and then started unchanged. Open lets go of
 * anything held before, takes a handle and maps its content read only; Bytes shows that mapping,
 * and Start relies on the same handle. Each failure once the handle is stored goes through Close,
 * so the object ends up either fully open or empty. An empty file counts as open, with a handle
 * but no mapping.
 */
#include "platform/PackageFile.h"

#include <cstdint>

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

extern char** environ;
#endif

CPackageFile::~CPackageFile() { Close(); }

// The view points into the mapping, so it is valid only until the next Open or the object's end.
// Without a mapping the size is 0 and the pointer still not null.
std::string_view CPackageFile::Bytes() const { return {m_view ? m_view : "", m_size}; }

#ifdef _WIN32

bool CPackageFile::Open(const std::string& path)
{
    Close();
    // Shared for reading only: nobody may write, replace or delete the file while it is held.
    HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    m_handle = reinterpret_cast<long long>(file);
    m_path = path;
    LARGE_INTEGER size{};
    // On a 32-bit build a file can be larger than the address space, and the cast below would cut
    // its size short.
    if (!GetFileSizeEx(file, &size) || static_cast<unsigned long long>(size.QuadPart) > SIZE_MAX) {
        Close();
        return false;
    }
    m_size = static_cast<std::size_t>(size.QuadPart);
    // Windows refuses to map an empty file, so this success has to return before the mapping is
    // tried.
    if (m_size == 0)
        return true;
    HANDLE mapping = CreateFileMappingA(file, nullptr, PAGE_READONLY, 0, 0, nullptr);
    if (!mapping) {
        Close();
        return false;
    }
    m_mapping = reinterpret_cast<long long>(mapping);
    m_view = static_cast<const char*>(MapViewOfFile(mapping, FILE_MAP_READ, 0, 0, 0));
    if (!m_view) {
        Close();
        return false;
    }
    return true;
}

bool CPackageFile::Start() const
{
    if (m_handle == -1)
        return false;
    // The quotes keep a path with spaces together as the program's first argument; which file runs
    // is decided by m_path, passed separately.
    std::string commandLine = "\"" + m_path + "\"";
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (!CreateProcessA(m_path.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                        &process))
        return false;
    // Closing these handles does not end the new process; it only gives up our hold on it.
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return true;
}

void CPackageFile::Close()
{
    if (m_view)
        UnmapViewOfFile(m_view);
    if (m_mapping != -1)
        CloseHandle(reinterpret_cast<HANDLE>(m_mapping));
    if (m_handle != -1)
        CloseHandle(reinterpret_cast<HANDLE>(m_handle));
    // Back to the initial values, so that closing again, as the destructor does, finds nothing to
    // release.
    m_view = nullptr;
    m_mapping = -1;
    m_handle = -1;
    m_size = 0;
}

#else

namespace {

// Copies until read reports the end with 0. A write may take less than it was offered: of 65536
// bytes read it may take 40000, and the next round offers the other 25536 from there. Calls
// interrupted by a signal are repeated.
bool CopyAll(int from, int to)
{
    char buffer[64 * 1024];
    for (;;) {
        const ssize_t got = read(from, buffer, sizeof buffer);
        if (got == 0)
            return true;
        if (got < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        for (ssize_t done = 0; done < got;) {
            const ssize_t put = write(to, buffer + done, static_cast<std::size_t>(got - done));
            if (put < 0 && errno != EINTR)
                return false;
            done += put > 0 ? put : 0;
        }
    }
}

} // namespace

bool CPackageFile::Open(const std::string& path)
{
    Close();
    const int file = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (file < 0)
        return false;
    const int copy = memfd_create("update-package", MFD_CLOEXEC | MFD_ALLOW_SEALING);
    const bool copied = copy >= 0 && CopyAll(file, copy);
    close(file);
    struct stat info {};
    // The seals come after the copying, since F_SEAL_WRITE would refuse the writes. F_SEAL_SEAL
    // then fixes the set of seals itself. They can be added only because the copy was made with
    // MFD_ALLOW_SEALING.
    if (!copied || fcntl(copy, F_ADD_SEALS, F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_WRITE | F_SEAL_SEAL) != 0
        || fstat(copy, &info) != 0) {
        if (copy >= 0)
            close(copy);
        return false;
    }
    m_handle = copy;
    m_path = path;
    m_size = static_cast<std::size_t>(info.st_size);
    if (m_size == 0)
        return true;
    void* view = mmap(nullptr, m_size, PROT_READ, MAP_SHARED, copy, 0);
    if (view == MAP_FAILED) {
        Close();
        return false;
    }
    m_view = static_cast<const char*>(view);
    return true;
}

// Started twice removed, so that it runs on in a session of its own, never left a child of
// the client. The grandchild reports a failed start through a pipe that a started program
// closes unwritten.
bool CPackageFile::Start() const
{
    if (m_handle == -1)
        return false;
    const int copy = static_cast<int>(m_handle);
    int report[2];
    // O_CLOEXEC makes a successful exec close the write end, which the client sees as end of file.
    if (pipe2(report, O_CLOEXEC) != 0)
        return false;
    char* argv[] = {const_cast<char*>(m_path.c_str()), nullptr};
    const pid_t child = fork();
    if (child == 0) {
        const pid_t grandchild = fork();
        if (grandchild == 0) {
            setsid();
            // A script's interpreter reads the script through the descriptor it is given.
            fcntl(copy, F_SETFD, 0);
            fexecve(copy, argv, environ);
        }
        // Two cases get here: the grandchild whose exec returned, and the child whose own fork
        // failed (-1). A child that did fork has a positive value and writes nothing.
        if (grandchild <= 0) {
            const int error = errno;
            (void)!write(report[1], &error, sizeof error);
        }
        // Not exit, which would run the client's exit handlers and flush its copied stdio buffers
        // a second time.
        _exit(0);
    }
    // While the client kept its own write end open, the read below would never see the end of the
    // pipe.
    close(report[1]);
    bool started = false;
    if (child > 0) {
        int status = 0;
        // The child exits right after its fork, so this wait is short, and it leaves no zombie
        // behind.
        while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
        }
        int error = 0;
        ssize_t got;
        while ((got = read(report[0], &error, sizeof error)) < 0 && errno == EINTR) {
        }
        // No bytes means the exec closed the pipe; an error number read from it means the start
        // failed.
        started = got == 0;
    }
    close(report[0]);
    return started;
}

void CPackageFile::Close()
{
    // Unmapping needs the length, so m_size is reset only afterwards.
    if (m_view)
        munmap(const_cast<char*>(m_view), m_size);
    if (m_handle != -1)
        close(static_cast<int>(m_handle));
    m_view = nullptr;
    m_handle = -1;
    m_size = 0;
}

#endif
