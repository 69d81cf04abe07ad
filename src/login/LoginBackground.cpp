#include "login/LoginBackground.h"

#include "net/Net.h"
#include "protocol/ServerAddress.h"
#include "update/DownloadFolder.h"

#include <cstdio>
#include <fstream>
#include <iterator>

namespace {

constexpr char kBackgroundFolder[] = "./bgImg/";

// Read through the same path bytes that the download wrote, then decoded by any format
// that the image loader knows.
QImage LoadPicture(const std::string& path)
{
    std::ifstream stream(path, std::ios::binary);
    if (!stream)
        return {};
    const std::string bytes((std::istreambuf_iterator<char>(stream)), std::istreambuf_iterator<char>());
    return QImage::fromData(reinterpret_cast<const uchar*>(bytes.data()), static_cast<int>(bytes.size()));
}

} // namespace

QImage LoginBackground::Fetch(const std::string& address, CTransferCancel* cancel)
{
    const std::string name = DownloadFolder::FileNameOf(address);
    if (!DownloadFolder::IsUsableName(name))
        return {};
    const std::string path = kBackgroundFolder + name;
    if (!DownloadFolder::IsFile(path)) {
        DownloadFolder::RemoveFiles(kBackgroundFolder);
        // Without a name the target is the folder itself, which no download can become.
        if (!DownloadFolder::NamesAFile(name))
            return {};
        CNet net;
        net.SetLimits(Transfer::kPicture);
        net.SetCancel(cancel);
        net.DownloadFile_Post(ServerAddress(address).c_str(), path.c_str(), nullptr, nullptr);
    }
    if (!DownloadFolder::IsFile(path))
        return {};
    QImage picture = LoadPicture(path);
    if (picture.isNull())
        std::remove(path.c_str());
    return picture;
}
