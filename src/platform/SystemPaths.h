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

// Adds the hidden attribute to what path (a file or folder) already has. Elsewhere than on
// Windows there is no such attribute (and names stay as they are), so nothing changes.
// False when the attribute could not be set.
bool AddHiddenAttribute(const std::string& path);

} // namespace SystemPaths
