#pragma once

#include <QString>

class QWidget;

// The message boxes of the login: the application title (its display name) as caption, an
// OK button, the text as plain text.
namespace LoginMessage {

void Show(QWidget* parent, const QString& text);

// What the user sees for every failure of the server's side.
inline QString ServerError() { return QString::fromUtf8("服务器连接异常！"); }

// "VelmoConfig.cfg" could not be written; what was entered holds for this run only.
inline QString ConfigSaveError() { return QString::fromUtf8("配置文件保存失败！"); }

} // namespace LoginMessage
