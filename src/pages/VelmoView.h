#pragma once

#include "libs/CefRefPtr.h"

#include <QPointer>
#include <QRect>
#include <QUrl>
#include <QWidget>

#include <string>

class CVelmoDoc;
class ClientHandler;

// The view of one page tab: hosts the page's browser and passes what the browser reports
// (title, new-tab and close requests) up to its tab, and what the page asks of the client
// to whoever serves the page, as signals.
class CVelmoView : public QWidget {
    Q_OBJECT
public:
    explicit CVelmoView(CVelmoDoc* document);
    ~CVelmoView() override;

    CVelmoDoc* GetDocument() const { return m_document; }
    // The browser client, null until the view is initialised.
    const CefRefPtr<ClientHandler>& Handler() const { return m_pHandler; }
    // The address most recently loaded (UTF-8).
    const std::string& Url() const { return m_szUrl; }

    // The view's page title becomes "页面加载中..."; the view gets its browser client and,
    // while no page has loaded the main page yet, loads it.
    void OnInitialUpdate();
    // The view is going: its browser closes.
    void OnDestroy();

    // Loads address (UTF-8) into view's browser, creating the browser the first
    // time. Nothing for an empty address or a null view.
    static void Navigate(CVelmoView* view, const std::string& address);
    // Loads MainUrl with the session id (WithSessionId) into view (when not null);
    // afterwards no new view loads the main page by itself.
    static void LoadMainPage(CVelmoView* view);
    // Runs the UTF-8 script in view's page. Any thread may call it: the script runs on the
    // user-interface thread, and is dropped when the view or its browser has gone by then.
    static void ExecuteScript(const QPointer<CVelmoView>& view, const std::string& script);
    // The address the page shows now; empty without a browser. User-interface thread.
    QUrl PageUrl() const;

signals:
    // The page's title, or "页面加载中..." until it reports one.
    void TitleChanged(const QString& title);
    // The page asks for address (UTF-8) to be opened in a new tab.
    void OpenUrlRequested(const std::string& address);
    // The page asks for its tab to close.
    void CloseRequested();
    // The page's calls of window.velmo, from a document that may use the client.
    void PrintDocumentRequested(const QString& url, const QString& printerKind, int width, int height,
                                const QString& tag);
    void PrintPageRequested();
    void ImportSheetRequested(const QString& uploadUrl, int rowsPerChunk);
    // A call of window.velmo came from a document that may not use the client.
    void CallRefused(const QString& call);
    // The page was not shown: the certificate of host did not verify.
    void CertificateRefused(const QString& host);

protected:
    bool event(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // Passes the calls of the browser's page on as this view's signals.
    void RelayPageCalls();

    CVelmoDoc* m_document;
    QRect m_rcClient;
    CefRefPtr<ClientHandler> m_pHandler;
    std::string m_szUrl;
    bool m_destroyed = false;
};
