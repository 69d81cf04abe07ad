/*
 * Install puts Handle in front of Qt's message handler; Handle copies messages to the support log
 * and then passes them on to the handler that was there before.
 */
#include "libs/QtMessageLog.h"

#include "log/SupportLog.h"

#include <QString>
#include <QUrl>
#include <QtGlobal>

#include <cstring>

namespace QtMessageLog {

namespace {

QtMessageHandler g_qtHandler = nullptr;

SupportLog::Level LevelOf(QtMsgType type)
{
    switch (type) {
    case QtWarningMsg:
        return SupportLog::Level::Warning;
    case QtCriticalMsg:
    case QtFatalMsg:
        return SupportLog::Level::Error;
    default:
        return SupportLog::Level::Info;
    }
}

void Handle(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    const char* category = context.category ? context.category : "default";
    // Only the log skips the "js" category; such messages still reach the earlier handler below.
    if (std::strcmp(category, "js") != 0)
        SupportLog::Write(LevelOf(type), std::strcmp(category, "default") == 0 ? "client" : category,
                          message.toStdString());
    if (g_qtHandler)
        g_qtHandler(type, context, message);
}

} // namespace

void Install()
{
    QtMessageHandler previous = qInstallMessageHandler(Handle);
    // A second Install gets Handle itself back; storing that would make Handle call itself without
    // end.
    if (previous != Handle)
        g_qtHandler = previous;
}

QString Address(const QUrl& url)
{
    return url.toDisplayString(QUrl::RemoveUserInfo | QUrl::RemoveQuery | QUrl::RemoveFragment);
}

} // namespace QtMessageLog
