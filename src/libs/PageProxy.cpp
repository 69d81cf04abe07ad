/*
 * Apply sets the proxy for the whole process from the route chosen for the server, and
 * Authenticate supplies the login when that proxy asks for one. Both take the route from
 * NetProxy::For. g_answered links successive questions, so that refused credentials are not
 * offered again until Forget clears it.
 */
#include "libs/PageProxy.h"

#include "log/LoggedAddress.h"
#include "log/SupportLog.h"
#include "net/ProxyChoice.h"
#include "net/ProxyCredentials.h"

#include <QAuthenticator>
#include <QNetworkProxy>
#include <QNetworkProxyFactory>
#include <QUrl>

#include <set>
#include <utility>

namespace {

// Profile and proxy address pairs that have had an answer. The profile pointer serves only as a
// key and is not followed.
std::set<std::pair<const QWebEngineProfile*, std::string>> g_answered;

} // namespace

void PageProxy::Apply(const std::string& serverUrl)
{
    const ProxyRoute route = NetProxy::For(serverUrl);
    // The system's settings would be read by the browser in its own way.
    QNetworkProxyFactory::setUseSystemConfiguration(false);
    if (route.Direct()) {
        QNetworkProxy::setApplicationProxy(QNetworkProxy(QNetworkProxy::NoProxy));
        SupportLog::Info("net", "pages connect directly to " + LoggedHost(serverUrl));
        return;
    }
    QNetworkProxy proxy(QNetworkProxy::HttpProxy, QString::fromStdString(route.host), static_cast<quint16>(route.port),
                        QString::fromStdString(route.user), QString::fromStdString(route.password));
    QNetworkProxy::setApplicationProxy(proxy);
    SupportLog::Info("net", "requests and pages go through proxy " + route.address);
}

void PageProxy::Authenticate(const QWebEngineProfile* profile, const QUrl& url, QAuthenticator* authenticator)
{
    const ProxyRoute route = NetProxy::For(url.toString().toStdString());
    if (route.Direct() || !authenticator)
        return;
    if (g_answered.count({profile, route.address})) {
        SupportLog::Warning("net", "proxy " + route.address + " refused the credentials for the pages");
        return;
    }
    // A user name in the route itself comes first; ProxyCredentials is consulted only when the
    // route has none.
    const std::optional<ProxyLogin> login = route.user.empty() ? ProxyCredentials::For(route.address)
                                                               : ProxyLogin{route.user, route.password};
    if (!login)
        return;
    // Recorded only once there is a login to give, so a question left without one does not count
    // as refused and the next may ask again.
    g_answered.insert({profile, route.address});
    authenticator->setUser(QString::fromStdString(login->user));
    authenticator->setPassword(QString::fromStdString(login->password));
}

void PageProxy::Forget() { g_answered.clear(); }
