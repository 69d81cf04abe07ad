#pragma once

#include <string>

// Folder conventions of the system the client runs on.
namespace SystemPaths {

#ifdef _WIN32
inline constexpr char kSeparator = '\\';
#else
inline constexpr char kSeparator = '/';
#endif

// The user's own folder for temporary files, ending with the separator. On Windows the
// user's temporary folder. Elsewhere "velmo" in $XDG_RUNTIME_DIR where the session has
// one, else "velmo-<user id>" in $TMPDIR or /tmp, made (mode 0700) when missing: printed
// documents must not be readable by other users, nor links be planted under their names.
std::string UserTempFolder();

// The user's own folder for the client's support log, ending with the separator, made
// (mode 0700, with any missing parents) when missing: "Velmo" in %LOCALAPPDATA% on
// Windows; elsewhere "velmo" in $XDG_STATE_HOME, or in ~/.local/state without it. Empty
// when the system names no such place.
std::string UserStateFolder();

// The name under which this user's processes alone find a local server (a socket, a pipe
// on Windows): a path in the user's own temporary folder (UserTempFolder()), which nobody
// else can reach or fill first; on Windows, whose pipes share one space, a pipe name that
// carries the user's name.
std::string LocalServerName(const std::string& name, const std::string& userTempFolder);

// True when folder is a folder, not a link, owned by this user, which no one else may
// read, write or enter. Always true on Windows, whose temporary folder is the user's.
bool IsPrivateFolder(const std::string& folder);

// Adds the hidden attribute to what path (a file or folder) already has. Elsewhere than on
// Windows there is no such attribute (and names stay as they are), so nothing changes.
// False when the attribute could not be set.
bool AddHiddenAttribute(const std::string& path);

} // namespace SystemPaths
