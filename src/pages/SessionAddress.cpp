/*
 * Adds the session id as the query field sid, but only once the origin check has passed; otherwise
 * it logs the reason and hands the address back.
 */
#include "pages/SessionAddress.h"

#include "config/ConfigData.h"
#include "libs/CallerOrigins.h"
#include "libs/QtMessageLog.h"
#include "protocol/PageAddress.h"

#include <QDebug>
#include <QUrl>

std::string WithSessionId(const std::string& address)
{
    const QUrl url(QString::fromStdString(address));
    if (!CallerOrigins::IsTrusted(url)) {
        qInfo().noquote() << QStringLiteral("no session id for %1: not a server origin").arg(QtMessageLog::Address(url));
        return address;
    }
    return PageAddress::WithQueryField(address, "sid", CConfigData::GetInstance()->GetSessionId());
}
