#pragma once

#include <QPointer>
#include <QWebEngineView>
#include <QWidget>

#include <atomic>
#include <mutex>
#include <string>

class QDialog;
class QUrl;

// The client side of one page view's browser. Reference counted: whoever keeps it holds a
// CefRefPtr; the browser made by CreateBrowser holds one too, so the handler outlives it.
// Everything runs on the user-interface thread, except the reference counting,
// GetBrowser and ExecuteJavaScript, which any thread may call.
class ClientHandler {
public:
    ClientHandler() = default;
    ClientHandler(const ClientHandler&) = delete;
    ClientHandler& operator=(const ClientHandler&) = delete;

    int AddRef();
    int Release();
    int GetRefCt() const;

    // The page view that receives this browser's PageMessageEvents.
    void SetMainHwnd(QWidget* view);

    // The browser, or null before CreateBrowser and after it has gone. Another thread
    // must not touch it, only pass it to ExecuteJavaScript.
    QPointer<QWebEngineView> GetBrowser() const;

    // Loads url (UTF-8) into the existing browser; nothing without one.
    void LoadUrl(const std::string& url);

    // Runs the UTF-8 script in browser's page on the user-interface thread; a script for a
    // browser that has gone meanwhile is dropped.
    void ExecuteJavaScript(const QPointer<QWebEngineView>& browser, const std::string& script);

    // Closes the browser; GetBrowser returns null from now on.
    void CloseAllBrowsers();

    void ReLoad();
    void GoBack();
    void GoForward();

    // Opens the print dialog "打印" for the page; the page prints on the printer chosen there.
    // One print of the page at a time: while its dialog is open or the page still prints,
    // another request gets nothing. The dialog opened, or null.
    QPointer<QDialog> Print();

    // The browser's history allows going back / forward. Kept current by the browser.
    bool m_bCanGoBack = false;
    bool m_bCanGoForward = false;

    // Reported by the browser.
    void OnAfterCreated(QWebEngineView* browser);
    void OnTitleChange(const QString& title);
    void OnOpenUrlRequest(const QUrl& url);
    void OnCloseRequest();
    void OnNavigationStateChange(bool canGoBack, bool canGoForward);

private:
    ~ClientHandler() = default;

    std::atomic<int> m_refCount{0};
    mutable std::mutex m_browserLock;
    QPointer<QWebEngineView> m_browser;
    QPointer<QWidget> m_mainHwnd;
    bool m_printing = false;
};
