#pragma once

#include <string>

// The working folders that hold one downloaded file at a time (login backgrounds, update
// packages). Paths are the client's own text, passed to the file system as they are.
namespace DownloadFolder {

// The part of an address after its last "/", or the whole address when it has none.
std::string FileNameOf(const std::string& address);

// False for a name that could reach outside its folder: one holding "\" or ":", or "..".
bool IsUsableName(const std::string& name);

// False for a name that leaves a path in the folder at the folder itself: "" or ".".
bool NamesAFile(const std::string& name);

// True when path names a regular file (a folder never counts).
bool IsFile(const std::string& path);

// Deletes everything directly in folder except sub-folders, which stay with their content.
void RemoveFiles(const std::string& folder);

} // namespace DownloadFolder
