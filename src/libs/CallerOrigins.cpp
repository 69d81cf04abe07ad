#include "libs/CallerOrigins.h"

#include <QSet>
#include <QString>

namespace {

QSet<QString>& Origins()
{
    static QSet<QString> origins;
    return origins;
}

int DefaultPort(const QString& scheme) { return scheme == QLatin1String("https") ? 443 : 80; }

// Empty for anything but an http or https address with a host.
QString OriginOf(const QUrl& url)
{
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")) || url.host().isEmpty())
        return {};
    return scheme + QLatin1String("://") + url.host().toLower() + QLatin1Char(':')
        + QString::number(url.port(DefaultPort(scheme)));
}

} // namespace

namespace CallerOrigins {

void Trust(const std::string& url)
{
    const QString origin = OriginOf(QUrl(QString::fromStdString(url), QUrl::StrictMode));
    if (!origin.isEmpty())
        Origins().insert(origin);
}

bool IsTrusted(const QUrl& url)
{
    const QString origin = OriginOf(url);
    return !origin.isEmpty() && Origins().contains(origin);
}

void Clear() { Origins().clear(); }

} // namespace CallerOrigins
