#pragma once

#include "libs/CefRefPtr.h"

#include <QPointer>
#include <QRect>
#include <QWidget>

#include <string>

class CVelmoDoc;
class ClientHandler;

// The view of one page tab: hosts the page's browser and passes what the browser reports
// (title, new-tab and close requests) up to its tab as signals.
class CVelmoView : public QWidget {
    Q_OBJECT
public:
    explicit CVelmoView(CVelmoDoc* document);
    ~CVelmoView() override;

    CVelmoDoc* GetDocument() const { return m_document; }
    // The browser client, null until the view is initialised.
    const CefRefPtr<ClientHandler>& Handler() const { return m_pHandler; }
    // The address most recently loaded (code page 936).
    const std::string& Url() const { return m_szUrl; }

    // The view's page title becomes "页面加载中..."; the view gets its browser client and,
    // while no page has loaded the main page yet, loads it.
    void OnInitialUpdate();
    // The framework activated (or deactivated) this view: it becomes the current view.
    void OnActivateView();
    // The view is going: its browser closes and it stops being the current view.
    void OnDestroy();

    // Loads address (code page 936) into view's browser, creating the browser the first
    // time. Nothing for an empty address or a null view.
    static void Navigate(CVelmoView* view, const std::string& address);
    // Loads MainUrl + "?sid=" + the session id into view (when not null); afterwards no
    // new view loads the main page by itself.
    static void LoadMainPage(CVelmoView* view);
    // Runs the UTF-8 script in view's page. Any thread may call it: the script runs on the
    // user-interface thread, and is dropped when the view or its browser has gone by then.
    static void ExecuteScript(const QPointer<CVelmoView>& view, const std::string& script);

signals:
    // The page's title, or "页面加载中..." until it reports one.
    void TitleChanged(const QString& title);
    // The page asks for address (code page 936) to be opened in a new tab.
    void OpenUrlRequested(const std::string& address);
    // The page asks for its tab to close.
    void CloseRequested();

protected:
    bool event(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    CVelmoDoc* m_document;
    QRect m_rcClient;
    CefRefPtr<ClientHandler> m_pHandler;
    std::string m_szUrl;
    bool m_destroyed = false;
};
