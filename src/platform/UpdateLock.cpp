/*
 * Keeps a lock between processes for as long as a system handle stays open: a named mutex on
 * Windows, a flock on a file elsewhere. Acquire stores the handle in m_handle, where -1 means not
 * held, and Release, also run by the destructor, closes it. The lock file stays behind after a
 * release, so its presence alone says nothing.
 */
#include "platform/UpdateLock.h"

#include "platform/SystemPaths.h"

#include <utility>

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
#endif

UpdateLock::UpdateLock(std::string path) : m_path(std::move(path)) {}

UpdateLock::~UpdateLock() { Release(); }

std::string UpdateLock::SharedPath() { return SharedPath(SystemPaths::UserTempFolder()); }

std::string UpdateLock::SharedPath(const std::string& userTempFolder) { return userTempFolder + "Program Update.lock"; }

#ifdef _WIN32

bool UpdateLock::Acquire()
{
    if (m_handle != -1)
        return true;
    HANDLE mutex = CreateMutexA(nullptr, FALSE, "Program Update");
    if (!mutex)
        return false;
    // The mutex is never owned; its existence is the lock. The handle must be closed here, or this
    // process would keep the name alive after the holder lets go.
    if (GetLastError() == ERROR_ALREADY_EXISTS) {
        CloseHandle(mutex);
        return false;
    }
    m_handle = reinterpret_cast<long long>(mutex);
    return true;
}

void UpdateLock::Release()
{
    if (m_handle == -1)
        return;
    CloseHandle(reinterpret_cast<HANDLE>(m_handle));
    m_handle = -1;
}

bool UpdateLock::IsHeld(const std::string&)
{
    HANDLE mutex = CreateMutexA(nullptr, FALSE, "Program Update");
    const bool existed = mutex && GetLastError() == ERROR_ALREADY_EXISTS;
    if (mutex)
        CloseHandle(mutex);
    return existed;
}

#else

bool UpdateLock::Acquire()
{
    // A second open of the file would conflict with this object's own flock, so a repeated call
    // answers early.
    if (m_handle != -1)
        return true;
    const int fd = open(m_path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        close(fd);
        return false;
    }
    m_handle = fd;
    return true;
}

void UpdateLock::Release()
{
    if (m_handle == -1)
        return;
    close(static_cast<int>(m_handle)); // closing drops the flock
    m_handle = -1;
}

bool UpdateLock::IsHeld(const std::string& path)
{
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false; // no file: nobody has ever held it here
    // A shared lock is refused while Acquire's exclusive one stands, but two callers asking at
    // once do not take each other for a holder.
    const bool held = flock(fd, LOCK_SH | LOCK_NB) != 0;
    close(fd);
    return held;
}

#endif
