/*
 * Works out the user's folders and the local server's name, with one set of functions for Windows
 * and one for other systems. Outside Windows, UserTempFolder falls back from environment variables
 * to /tmp and tries to make its folder, IsPrivateFolder judges what stands there, and
 * LocalServerName puts a name behind that path. A failure to make a folder is not reported: the
 * path comes back all the same.
 */
#include "platform/SystemPaths.h"

#include <filesystem>
#include <system_error>

#ifdef _WIN32
#include <windows.h>

#include <cstdlib>
#else
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#endif

namespace SystemPaths {

#ifdef _WIN32

std::string UserTempFolder()
{
    char buffer[MAX_PATH + 1] = {};
    const DWORD length = GetTempPathA(MAX_PATH + 1, buffer);
    // When the buffer is too small, the call returns the size it needs and not a length written,
    // so a value above MAX_PATH means there is no path to use.
    if (length == 0 || length > MAX_PATH)
        return std::string(".") + kSeparator;
    return std::string(buffer, length);
}

std::string UserStateFolder()
{
    const char* local = std::getenv("LOCALAPPDATA");
    if (!local || !*local)
        return {};
    const std::string folder = std::string(local) + kSeparator + "Velmo";
    std::error_code ignored;
    std::filesystem::create_directories(folder, ignored);
    return folder + kSeparator;
}

std::string LocalServerName(const std::string& name, const std::string&)
{
    char user[257] = {};
    DWORD length = sizeof user;
    // If the user name cannot be read, the result still ends with the dash.
    return name + "-" + (GetUserNameA(user, &length) ? std::string(user) : std::string());
}

bool IsPrivateFolder(const std::string&) { return true; }

bool AddHiddenAttribute(const std::string& path)
{
    const DWORD attributes = GetFileAttributesA(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES
        && SetFileAttributesA(path.c_str(), attributes | FILE_ATTRIBUTE_HIDDEN) != 0;
}

#else

namespace {

// The variable's value without trailing separators; empty when unset or empty.
std::string FolderFromEnvironment(const char* name)
{
    const char* value = std::getenv(name);
    std::string folder = value ? value : "";
    while (folder.size() > 1 && folder.back() == kSeparator)
        folder.pop_back();
    // The loop stops at one character, so "///" arrives here as "/", and the root folder counts as
    // unset.
    return folder == "/" ? std::string() : folder;
}

} // namespace

std::string UserTempFolder()
{
    std::string folder = FolderFromEnvironment("XDG_RUNTIME_DIR");
    if (!folder.empty()) {
        folder += "/velmo";
    } else {
        folder = FolderFromEnvironment("TMPDIR");
        if (folder.empty())
            folder = "/tmp";
        // The effective user id, which IsPrivateFolder also compares with: user 1000 gets
        // "/tmp/velmo-1000".
        folder += "/velmo-" + std::to_string(geteuid());
    }
    // Made when missing; one that is there already is for IsPrivateFolder to judge.
    mkdir(folder.c_str(), 0700);
    return folder + kSeparator;
}

std::string UserStateFolder()
{
    std::string base = FolderFromEnvironment("XDG_STATE_HOME");
    if (base.empty()) {
        base = FolderFromEnvironment("HOME");
        if (base.empty())
            return {};
        base += "/.local/state";
    }
    const std::string folder = base + "/velmo";
    // What the log holds is the user's business only, as the base folders should be too.
    std::error_code ignored;
    std::filesystem::create_directories(base, ignored);
    // A folder that exists already keeps its mode.
    mkdir(folder.c_str(), 0700);
    return folder + kSeparator;
}

std::string LocalServerName(const std::string& name, const std::string& userTempFolder)
{
    return userTempFolder + name;
}

bool IsPrivateFolder(const std::string& folder)
{
    // A trailing separator would make lstat follow a link.
    std::string path = folder;
    while (path.size() > 1 && path.back() == kSeparator)
        path.pop_back();
    struct stat info = {};
    // lstat describes a link itself, so a link to a folder fails S_ISDIR. Mode 0700 passes; 0750
    // fails on its group bits.
    return lstat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == geteuid()
        && (info.st_mode & (S_IRWXG | S_IRWXO)) == 0;
}

bool AddHiddenAttribute(const std::string&)
{
    return true;
}

#endif

} // namespace SystemPaths
