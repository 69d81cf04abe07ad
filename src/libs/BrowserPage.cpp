#include "libs/BrowserPage.h"

#include "libs/ClientHandler.h"
#include "libs/PageBridge.h"

#include <QAction>
#include <QWebChannel>
#include <QWebEngineHistory>
#include <QWebEngineNewWindowRequest>

#include <utility>

BrowserPage::BrowserPage(CefRefPtr<ClientHandler> handler, QObject* parent)
    : QWebEnginePage(parent), m_handler(std::move(handler))
{
    auto* channel = new QWebChannel(this);
    channel->registerObject(QStringLiteral("velmo"), new PageBridge(this, channel));
    setWebChannel(channel);

    connect(this, &QWebEnginePage::titleChanged, this, [this](const QString& title) { m_handler->OnTitleChange(title); });
    // Left unhandled, the request opens no window of its own: the view opens a tab.
    connect(this, &QWebEnginePage::newWindowRequested, this,
            [this](QWebEngineNewWindowRequest& request) { m_handler->OnOpenUrlRequest(request.requestedUrl()); });
    connect(this, &QWebEnginePage::windowCloseRequested, this, [this] { m_handler->OnCloseRequest(); });
    connect(this, &QWebEnginePage::printRequested, this, [this] { m_handler->Print(); });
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

void BrowserPage::ReportNavigationState()
{
    m_handler->OnNavigationStateChange(history()->canGoBack(), history()->canGoForward());
}
