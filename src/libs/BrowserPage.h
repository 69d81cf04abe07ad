#pragma once

#include "libs/CefRefPtr.h"

#include <QWebEngineCertificateError>
#include <QWebEnginePage>

class ClientHandler;
class PageBridge;

// The page of a browser made by CreateBrowser: opens the channel behind window.velmo and
// reports title, new-window requests for web addresses, close requests and history changes
// to its handler.
class BrowserPage : public QWebEnginePage {
    Q_OBJECT
public:
    BrowserPage(CefRefPtr<ClientHandler> handler, QObject* parent);
    ~BrowserPage() override;

    // The object behind this page's window.velmo, whose signals carry the page's calls.
    PageBridge* Bridge() const { return m_bridge; }

signals:
    // A page of host was not shown: its certificate did not verify.
    void CertificateRefused(const QString& host);

private:
    void ReportNavigationState();
    void JudgeCertificate(QWebEngineCertificateError error);

    CefRefPtr<ClientHandler> m_handler;
    PageBridge* m_bridge;
};
