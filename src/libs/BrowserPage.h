#pragma once

#include "libs/CefRefPtr.h"

#include <QWebEnginePage>

class ClientHandler;

// The page of a browser made by CreateBrowser: opens the channel behind window.velmo and
// reports title, new-window requests for web addresses, close requests and history changes
// to its handler.
class BrowserPage : public QWebEnginePage {
    Q_OBJECT
public:
    BrowserPage(CefRefPtr<ClientHandler> handler, QObject* parent);
    ~BrowserPage() override;

private:
    void ReportNavigationState();

    CefRefPtr<ClientHandler> m_handler;
};
