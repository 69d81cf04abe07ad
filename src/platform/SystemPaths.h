#pragma once

#include <string>

// Folder conventions of the system the client runs on.
namespace SystemPaths {

#ifdef _WIN32
inline constexpr char kSeparator = '\\';
#else
inline constexpr char kSeparator = '/';
#endif

// The user's temporary folder, ending with the separator.
std::string UserTempFolder();

} // namespace SystemPaths
