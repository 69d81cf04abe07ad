/*
 * Picks the file name out of a download address, judges whether it can stand for a file, and
 * empties a folder; failed file system calls end as false or are passed over.
 */
#include "update/DownloadFolder.h"

#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

std::string DownloadFolder::FileNameOf(const std::string& address)
{
    const std::size_t slash = address.rfind('/');
    // "a/b.exe" gives "b.exe"; "a/" gives "", which NamesAFile turns down.
    return slash == std::string::npos ? address : address.substr(slash + 1);
}

bool DownloadFolder::IsUsableName(const std::string& name)
{
    return name.find('\\') == std::string::npos && name.find(':') == std::string::npos && name != "..";
}

bool DownloadFolder::NamesAFile(const std::string& name) { return !name.empty() && name != "."; }

bool DownloadFolder::IsFile(const std::string& path)
{
    std::error_code error;
    return fs::is_regular_file(path, error);
}

void DownloadFolder::RemoveFiles(const std::string& folder)
{
    std::error_code error;
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        std::error_code ignored;
        // symlink_status does not follow links, so a link to a folder is itself deleted and its
        // target stays.
        if (!fs::is_directory(it->symlink_status(ignored)))
            fs::remove(it->path(), ignored);
    }
}
