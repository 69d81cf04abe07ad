/*
 * Keeps one process-wide set of origins and tells whether an address belongs to it. Addresses
 * added and addresses asked about are reduced to the same lower-case text with the port written
 * out, so a lookup is a plain string match. TrustServer empties the set and decides whether http
 * origins may join, so it has to come before Trust and TrustListed, whose additions it would
 * otherwise discard.
 */
#include "libs/CallerOrigins.h"

#include "libs/QtMessageLog.h"

#include <QDebug>
#include <QRegularExpression>
#include <QSet>
#include <QString>
#include <QStringList>

namespace {

struct Trusted {
    QSet<QString> origins;
    bool httpsOnly = false;
};

Trusted& State()
{
    static Trusted state;
    return state;
}

const QLatin1String kHttp("http");
const QLatin1String kHttps("https");
constexpr int kHttpsPort = 443;

int DefaultPort(const QString& scheme) { return scheme == kHttps ? kHttpsPort : 80; }

QString Origin(const QString& scheme, const QString& host, int port)
{
    return scheme + QLatin1String("://") + host + QLatin1Char(':') + QString::number(port);
}

bool IsWebAddress(const QUrl& url)
{
    const QString scheme = url.scheme().toLower();
    return url.isValid() && (scheme == kHttp || scheme == kHttps) && !url.host().isEmpty();
}

// Empty for anything but an http or https address with a host.
QString OriginOf(const QUrl& url)
{
    if (!IsWebAddress(url))
        return {};
    const QString scheme = url.scheme().toLower();
    return Origin(scheme, url.host().toLower(), url.port(DefaultPort(scheme)));
}

void Insert(const QUrl& url)
{
    Trusted& state = State();
    if (!IsWebAddress(url))
        return;
    const QString scheme = url.scheme().toLower();
    if (state.httpsOnly && scheme != kHttps) {
        qWarning().noquote() << QStringLiteral("%1 not trusted: the server is reached by HTTPS").arg(QtMessageLog::Address(url));
        return;
    }
    state.origins.insert(OriginOf(url));
    if (scheme == kHttp)
        state.origins.insert(Origin(kHttps, url.host().toLower(), kHttpsPort));
}

QUrl ParsedUrl(const std::string& url) { return QUrl(QString::fromStdString(url), QUrl::StrictMode); }

// Only "scheme://host[:port]", with at most a closing "/".
bool IsBareOrigin(const QUrl& url)
{
    return IsWebAddress(url) && url.userInfo().isEmpty() && (url.path().isEmpty() || url.path() == QLatin1String("/"))
        && !url.hasQuery() && !url.hasFragment();
}

} // namespace

namespace CallerOrigins {

void TrustServer(const std::string& interfaceUrl)
{
    // Drops the former server's https rule together with its origins.
    Clear();
    const QUrl server = ParsedUrl(interfaceUrl);
    State().httpsOnly = server.scheme().toLower() == kHttps;
    Insert(server);
}

void Trust(const std::string& url) { Insert(ParsedUrl(url)); }

void TrustListed(const std::string& list)
{
    // A run of separators counts as one, so "a, b" gives two entries.
    static const QRegularExpression separators(QStringLiteral("[\\s,]+"));
    for (const QString& entry : QString::fromStdString(list).split(separators, Qt::SkipEmptyParts)) {
        const QUrl url(entry, QUrl::StrictMode);
        if (IsBareOrigin(url))
            Insert(url);
        else
            qWarning().noquote() << QStringLiteral("trusted origin \"%1\" left out: not written scheme://host[:port]").arg(entry);
    }
}

bool IsTrusted(const QUrl& url)
{
    const QString origin = OriginOf(url);
    // An address without an origin, such as a file or data one, is refused before the lookup.
    return !origin.isEmpty() && State().origins.contains(origin);
}

void Clear() { State() = Trusted(); }

} // namespace CallerOrigins
