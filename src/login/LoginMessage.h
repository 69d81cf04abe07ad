#pragma once

#include <QString>

// Texts of the login's message boxes.
namespace LoginMessage {

// What the user sees for every failure of the server's side.
inline QString ServerError() { return QString::fromUtf8("服务器连接异常！"); }

// "VelmoConfig.cfg" could not be written; what was entered holds for this run only.
inline QString ConfigSaveError() { return QString::fromUtf8("配置文件保存失败！"); }

// Why an accepted update went back to the login. The server no longer offers a newer client:
inline QString NoNewerVersion() { return QString::fromUtf8("当前已是最新版本。"); }
// The offer names no package, or none that can be saved under its name:
inline QString UpdateAddressError() { return QString::fromUtf8("更新包地址无效，请联系管理员。"); }
// The package did not arrive whole, or arrived empty:
inline QString UpdateDownloadError() { return QString::fromUtf8("更新包下载失败，请稍后重试。"); }
// No signer key, no signature, or a signature that does not fit package, version or key:
inline QString UpdateVerifyError() { return QString::fromUtf8("更新包校验失败，请联系管理员。"); }
// A verified package that the system would not start:
inline QString UpdateStartError() { return QString::fromUtf8("更新程序无法启动，请联系管理员。"); }

} // namespace LoginMessage
