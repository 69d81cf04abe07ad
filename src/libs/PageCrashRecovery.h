#pragma once

#include <QObject>
#include <QUrl>
#include <QWebEnginePage>

#include <chrono>
#include <optional>

class QWebEngineView;

// When the renderer process of a browser's page dies, the page shows a short local notice
// and loads its address again, once. A second death within a minute leaves the notice with
// a link that loads the page again. Other pages have renderers of their own and go on.
class PageCrashRecovery : public QObject {
    Q_OBJECT
public:
    // Watches browser's page, as a child of browser.
    explicit PageCrashRecovery(QWebEngineView* browser);

private:
    void OnRendererGone(QWebEnginePage::RenderProcessTerminationStatus status, int exitCode);
    void OnLoadFinished();

    QWebEngineView* m_browser;
    QUrl m_address;
    bool m_reloadPending = false;
    std::optional<std::chrono::steady_clock::time_point> m_lastCrash;
};
