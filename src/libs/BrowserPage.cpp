#include "libs/BrowserPage.h"

#include "libs/ClientHandler.h"
#include "libs/PageBridge.h"
#include "libs/PageProxy.h"
#include "libs/QtMessageLog.h"
#include "net/Net.h"
#include "platform/CertificateChain.h"

#include <QAction>
#include <QAuthenticator>
#include <QDebug>
#include <QSslCertificate>
#include <QWebChannel>
#include <QWebEngineHistory>
#include <QWebEngineNewWindowRequest>

#include <string>
#include <utility>
#include <vector>

namespace {

bool IsWebAddress(const QUrl& url)
{
    return url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https");
}

} // namespace

BrowserPage::BrowserPage(CefRefPtr<ClientHandler> handler, QObject* parent)
    : QWebEnginePage(parent), m_handler(std::move(handler))
{
    auto* channel = new QWebChannel(this);
    m_bridge = new PageBridge(this, channel);
    channel->registerObject(QStringLiteral("velmo"), m_bridge);
    setWebChannel(channel);

    connect(this, &QWebEnginePage::titleChanged, this, [this](const QString& title) { m_handler->OnTitleChange(title); });
    // Left unhandled, the request opens no window of its own: the view opens a tab, for a
    // web address only. A page must not have the client open local files, data or
    // anything else that no link of a web page should reach.
    connect(this, &QWebEnginePage::newWindowRequested, this, [this](QWebEngineNewWindowRequest& request) {
        const QUrl url = request.requestedUrl();
        if (IsWebAddress(url))
            m_handler->OnOpenUrlRequest(url);
        else
            qWarning().noquote() << QStringLiteral("new page for %1 refused").arg(QtMessageLog::Address(url));
    });
    connect(this, &QWebEnginePage::windowCloseRequested, this, [this] { m_handler->OnCloseRequest(); });
    connect(this, &QWebEnginePage::proxyAuthenticationRequired, this,
            [this](const QUrl& url, QAuthenticator* authenticator, const QString&) {
                PageProxy::Authenticate(profile(), url, authenticator);
            });
    connect(this, &QWebEnginePage::printRequested, this, [this] { m_handler->Print(); });
    connect(this, &QWebEnginePage::certificateError, this, &BrowserPage::JudgeCertificate);
    connect(action(QWebEnginePage::Back), &QAction::changed, this, &BrowserPage::ReportNavigationState);
    connect(action(QWebEnginePage::Forward), &QAction::changed, this, &BrowserPage::ReportNavigationState);
}

BrowserPage::~BrowserPage()
{
    // The base class may still signal while it goes; the handler must not hear of it.
    disconnect(this, nullptr, this, nullptr);
    action(QWebEnginePage::Back)->disconnect(this);
    action(QWebEnginePage::Forward)->disconnect(this);
}

// The browser trusts the system's authorities only. A page whose certificate fails there is
// shown only when its chain leads to an authority of the configured file and names the
// page's host; the choice is never the user's.
void BrowserPage::JudgeCertificate(QWebEngineCertificateError error)
{
    const std::string caFile = CNet::CaFile();
    std::vector<std::string> chain;
    for (const QSslCertificate& certificate : error.certificateChain()) {
        const QByteArray der = certificate.toDer();
        chain.emplace_back(der.constData(), static_cast<std::size_t>(der.size()));
    }
    const QUrl url = error.url();
    if (error.isOverridable() && !caFile.empty()
        && CertificateChainVerifies(chain, url.host(QUrl::FullyEncoded).toStdString(), caFile)) {
        error.acceptCertificate();
        return;
    }
    qWarning().noquote() << QStringLiteral("page %1 refused: the certificate of %2 did not verify (%3)")
                                .arg(QtMessageLog::Address(url), url.host(), error.description());
    error.rejectCertificate();
    emit CertificateRefused(url.host());
}

void BrowserPage::ReportNavigationState()
{
    m_handler->OnNavigationStateChange(history()->canGoBack(), history()->canGoForward());
}
