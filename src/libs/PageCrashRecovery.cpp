/*
 * Recovery runs in two steps joined by m_reloadPending. OnRendererGone stores the address and puts
 * up a notice; when that notice has finished loading, OnLoadFinished loads the stored address.
 * Ordinary loads also end in OnLoadFinished, but find the flag false and change nothing.
 */
#include "libs/PageCrashRecovery.h"

#include <QDebug>
#include <QWebEngineView>

namespace {

constexpr std::chrono::minutes kCrashesInARow{1};

QString Notice(const QString& body)
{
    return QStringLiteral("<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>页面已停止响应</title></head>"
                          "<body style=\"font-family:sans-serif;margin:2em\">%1</body></html>")
        .arg(body);
}

} // namespace

PageCrashRecovery::PageCrashRecovery(QWebEngineView* browser) : QObject(browser), m_browser(browser)
{
    connect(browser->page(), &QWebEnginePage::renderProcessTerminated, this, &PageCrashRecovery::OnRendererGone);
    connect(browser, &QWebEngineView::loadFinished, this, &PageCrashRecovery::OnLoadFinished);
}

void PageCrashRecovery::OnRendererGone(QWebEnginePage::RenderProcessTerminationStatus status, int exitCode)
{
    if (status == QWebEnginePage::NormalTerminationStatus)
        return;
    // While the notice shows, the page's own address is the one to load again.
    if (!m_reloadPending)
        m_address = m_browser->url();
    qWarning().noquote() << QStringLiteral("page renderer gone (status %1, exit code %2): %3")
                                .arg(status)
                                .arg(exitCode)
                                .arg(m_address.host());
    const auto now = std::chrono::steady_clock::now();
    // Measured from the latest crash, not the first: with crashes at 0, 40 and 90 seconds, the
    // second and the third both count as repeated. The first crash has no earlier time and so gets
    // the automatic reload.
    const bool again = m_lastCrash && now - *m_lastCrash < kCrashesInARow;
    m_lastCrash = now;
    m_reloadPending = !again;
    if (again) {
        // Escaped because the address stands inside a quoted attribute, which a quote mark in it
        // would otherwise end.
        const QString address = m_address.toString(QUrl::FullyEncoded).toHtmlEscaped();
        m_browser->setHtml(Notice(QStringLiteral("<p>页面已停止响应。</p><p><a id=\"reload\" href=\"%1\">重新加载</a></p>")
                                      .arg(address)));
        return;
    }
    m_browser->setHtml(Notice(QStringLiteral("<p>页面已停止响应，正在重新加载…</p>")));
}

void PageCrashRecovery::OnLoadFinished()
{
    if (!m_reloadPending)
        return;
    // Cleared before the load, whose own loadFinished would otherwise start it again without end.
    m_reloadPending = false;
    m_browser->load(m_address);
}
