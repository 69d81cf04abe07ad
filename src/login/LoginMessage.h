#pragma once

#include <QString>

// Texts of the login's message boxes.
namespace LoginMessage {

// What the user sees for every failure of the server's side.
inline QString ServerError() { return QString::fromUtf8("服务器连接异常！"); }

// "VelmoConfig.cfg" could not be written; what was entered holds for this run only.
inline QString ConfigSaveError() { return QString::fromUtf8("配置文件保存失败！"); }

} // namespace LoginMessage
