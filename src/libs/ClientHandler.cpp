/*
 * Links a page view with its browser in both directions: commands go to the stored browser, and
 * title, open and close reports are posted to the view as events. The browser pointer is copied
 * out under a lock and turns null when the browser is destroyed, so commands check it first. The
 * history and print flags have no lock and rely on the user-interface thread. The object deletes
 * itself when its last reference is released.
 */
#include "libs/ClientHandler.h"

#include "libs/CefRefPtr.h"
#include "libs/PageMessageEvent.h"

#include <QCoreApplication>
#include <QPrintDialog>
#include <QPrinter>
#include <QUrl>
#include <QWebEnginePage>

#include <memory>

namespace {

QUrl UrlFromText(const std::string& url)
{
    return QUrl::fromUserInput(QString::fromStdString(url));
}

} // namespace

int ClientHandler::AddRef()
{
    return ++m_refCount;
}

int ClientHandler::Release()
{
    // The decremented value is kept because the member must not be read after the delete, and
    // another thread may change it in between.
    const int count = --m_refCount;
    if (count == 0)
        delete this;
    return count;
}

int ClientHandler::GetRefCt() const
{
    return m_refCount;
}

void ClientHandler::SetMainHwnd(QWidget* view)
{
    m_mainHwnd = view;
}

QPointer<QWebEngineView> ClientHandler::GetBrowser() const
{
    std::lock_guard lock(m_browserLock);
    return m_browser;
}

void ClientHandler::LoadUrl(const std::string& url)
{
    if (QWebEngineView* browser = GetBrowser(); browser && !url.empty())
        browser->load(UrlFromText(url));
}

void ClientHandler::ExecuteJavaScript(const QPointer<QWebEngineView>& browser, const std::string& script)
{
    QCoreApplication* app = QCoreApplication::instance();
    if (!app || browser.isNull())
        return;
    // Queued onto the user-interface thread when called from another; the browser is
    // checked again there, where it can be destroyed.
    QMetaObject::invokeMethod(app, [browser, code = QString::fromStdString(script)] {
        if (browser)
            browser->page()->runJavaScript(code);
    });
}

void ClientHandler::CloseAllBrowsers()
{
    QPointer<QWebEngineView> browser;
    {
        std::lock_guard lock(m_browserLock);
        // Swapped out under the lock, so GetBrowser already returns null while the browser is
        // being hidden and deleted.
        browser.swap(m_browser);
    }
    if (browser) {
        browser->hide();
        // Deletion waits for the event loop, so a call that came from one of the browser's own
        // signals can still return through it.
        browser->deleteLater();
    }
    m_bCanGoBack = false;
    m_bCanGoForward = false;
}

void ClientHandler::ReLoad()
{
    if (QWebEngineView* browser = GetBrowser())
        browser->reload();
}

void ClientHandler::GoBack()
{
    if (QWebEngineView* browser = GetBrowser())
        browser->back();
}

void ClientHandler::GoForward()
{
    if (QWebEngineView* browser = GetBrowser())
        browser->forward();
}

QPointer<QDialog> ClientHandler::Print()
{
    QWebEngineView* browser = GetBrowser();
    if (!browser || m_printing)
        return nullptr;
    // Stays set until the dialog is rejected or the job reports back; accepting the dialog does
    // not clear it.
    m_printing = true;
    // The dialog has only a raw pointer to the printer. The copy held by the accepted connection
    // keeps the printer alive as long as the dialog.
    auto printer = std::make_shared<QPrinter>(QPrinter::HighResolution);
    auto* dialog = new QPrintDialog(printer.get(), browser);
    dialog->setWindowTitle(QStringLiteral("打印"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // The handler outlives its browser, whose signals alone end a print.
    CefRefPtr<ClientHandler> self(this);
    QObject::connect(dialog, &QDialog::rejected, browser, [self] { self->m_printing = false; });
    QObject::connect(dialog, &QDialog::accepted, browser, [browser, printer, self] {
        // The job draws on the printer in a thread of its own until it reports back. When
        // the browser goes first, no report comes and the printer is left to the job.
        auto* held = new std::shared_ptr<QPrinter>(printer);
        // Single-shot, because a second run would delete the held pointer again at the next print.
        QObject::connect(
            browser, &QWebEngineView::printFinished, browser,
            [held, self] {
                delete held;
                self->m_printing = false;
            },
            Qt::SingleShotConnection);
        browser->print(printer.get());
    });
    dialog->open();
    return dialog;
}

void ClientHandler::OnAfterCreated(QWebEngineView* browser)
{
    std::lock_guard lock(m_browserLock);
    m_browser = browser;
}

void ClientHandler::OnTitleChange(const QString& title)
{
    // The view pointer is null before SetMainHwnd and once the view is destroyed; the report is
    // then dropped. Otherwise the event queue owns the event and delivers it after the browser's
    // signal has returned.
    if (m_mainHwnd)
        QCoreApplication::postEvent(m_mainHwnd, new PageMessageEvent(WM_PAGE_TITLE, title.toStdString()));
}

void ClientHandler::OnOpenUrlRequest(const QUrl& url)
{
    if (m_mainHwnd)
        QCoreApplication::postEvent(
            m_mainHwnd, new PageMessageEvent(WM_PAGE_OPEN_URL, url.toEncoded(QUrl::FullyEncoded).toStdString()));
}

void ClientHandler::OnCloseRequest()
{
    if (m_mainHwnd)
        QCoreApplication::postEvent(m_mainHwnd, new PageMessageEvent(WM_PAGE_CLOSE));
}

void ClientHandler::OnNavigationStateChange(bool canGoBack, bool canGoForward)
{
    m_bCanGoBack = canGoBack;
    m_bCanGoForward = canGoForward;
}
