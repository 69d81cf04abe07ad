/*
 * Registers a script with the default web profile and builds browser views whose page reports to a
 * handler. The script is injected as each document is created, so it has to be in place before
 * pages load. CreateBrowser hands the view to the handler before asking it to load, because
 * LoadUrl works on the view the handler has stored and does nothing without one.
 */
#include "libs/BrowserHost.h"

#include "libs/BrowserPage.h"
#include "libs/ClientHandler.h"
#include "libs/PageCrashRecovery.h"

#include <QFile>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <QWebEngineView>

namespace {

const QString kBridgeScriptName = QStringLiteral("velmo-page-bridge");

QString ReadText(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll());
}

} // namespace

int InitializeCef()
{
    // Resources of a static library are linked in only through this call.
    Q_INIT_RESOURCE(browserhost);

    QWebEngineScriptCollection* scripts = QWebEngineProfile::defaultProfile()->scripts();
    if (!scripts->find(kBridgeScriptName).isEmpty())
        return 1;
    const QString channel = ReadText(QStringLiteral(":/qtwebchannel/qwebchannel.js"));
    const QString bridge = ReadText(QStringLiteral(":/browserhost/page-bridge.js"));
    // Nothing is registered when either source is missing, so a later call tries again.
    if (channel.isEmpty() || bridge.isEmpty())
        return 0;

    QWebEngineScript script;
    script.setName(kBridgeScriptName);
    // One function encloses both sources: the bridge can use what the channel library declares,
    // while those declarations stay out of the page's globals.
    script.setSourceCode(QStringLiteral("(function () {\n") + channel + QLatin1Char('\n') + bridge + QStringLiteral("\n})();"));
    script.setInjectionPoint(QWebEngineScript::DocumentCreation);
    script.setWorldId(QWebEngineScript::MainWorld);
    script.setRunsOnSubFrames(false);
    scripts->insert(script);
    return 1;
}

int CreateBrowser(QWidget* parent, const QRect& rect, CefRefPtr<ClientHandler> handler, const std::string& url)
{
    if (!parent || !handler)
        return 0;
    auto* browser = new QWebEngineView(parent);
    browser->setPage(new BrowserPage(handler, browser));
    new PageCrashRecovery(browser);
    browser->setGeometry(rect.isEmpty() ? parent->rect() : rect);
    handler->OnAfterCreated(browser);
    handler->LoadUrl(url);
    browser->show();
    return 1;
}
