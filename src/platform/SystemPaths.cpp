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

#endif

} // namespace SystemPaths
