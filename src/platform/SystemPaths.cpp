#include "platform/SystemPaths.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <cstdlib>
#endif

namespace SystemPaths {

#ifdef _WIN32

std::string UserTempFolder()
{
    char buffer[MAX_PATH + 1] = {};
    const DWORD length = GetTempPathA(MAX_PATH + 1, buffer);
    if (length == 0 || length > MAX_PATH)
        return std::string(".") + kSeparator;
    return std::string(buffer, length);
}

bool AddHiddenAttribute(const std::string& path)
{
    const DWORD attributes = GetFileAttributesA(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES
        && SetFileAttributesA(path.c_str(), attributes | FILE_ATTRIBUTE_HIDDEN) != 0;
}

#else

// $TMPDIR when set, else /tmp.
std::string UserTempFolder()
{
    const char* fromEnvironment = std::getenv("TMPDIR");
    std::string folder = fromEnvironment && *fromEnvironment ? fromEnvironment : "/tmp";
    while (folder.size() > 1 && folder.back() == kSeparator)
        folder.pop_back();
    if (folder.back() != kSeparator)
        folder += kSeparator;
    return folder;
}

bool AddHiddenAttribute(const std::string&)
{
    return true;
}

#endif

} // namespace SystemPaths
