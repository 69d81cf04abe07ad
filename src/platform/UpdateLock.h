#pragma once

#include <string>

// The "Program Update" lock: held while an update check runs, so that no further client
// starts meanwhile. Here a lock file held with flock; on Windows the named mutex.
class UpdateLock {
public:
    explicit UpdateLock(std::string path);
    ~UpdateLock();
    UpdateLock(const UpdateLock&) = delete;
    UpdateLock& operator=(const UpdateLock&) = delete;

    // Takes the lock without waiting; false when another holder has it.
    bool Acquire();
    void Release();

    // True while anyone else holds the lock. Creates nothing.
    static bool IsHeld(const std::string& path);

    // The lock every client of this user shares: "Program Update.lock" in the user's
    // temporary folder (SystemPaths::UserTempFolder(), or the one given). Windows names
    // the mutex instead and leaves the path unused.
    static std::string SharedPath();
    static std::string SharedPath(const std::string& userTempFolder);

private:
    std::string m_path;
    long long m_handle = -1;
};
