#pragma once

#include <QImage>

#include <string>

class CTransferCancel;

// The login dialog's background picture, kept in the background folder. Any thread.
namespace LoginBackground {

// The picture that address names: read from the background folder when that holds it,
// else fetched into it, the folder emptied of files first. A null image stands for the
// built-in picture: an address without a usable file name, a failed download, or a file
// that is no picture, which is deleted so that the next opening fetches it again.
// cancel, when given, ends the download from another thread.
QImage Fetch(const std::string& address, CTransferCancel* cancel);

} // namespace LoginBackground
