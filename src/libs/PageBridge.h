#pragma once

#include "libs/BrowserHost.h"

#include <QObject>
#include <QPointer>
#include <QString>

class QWebEnginePage;

// The object behind window.velmo of one page: passes the page's calls to the registered
// callbacks, with the texts in code page 936, while the page shows a document of an origin
// the server names; calls from any other document are ignored.
class PageBridge : public QObject {
    Q_OBJECT
public:
    PageBridge(QWebEnginePage* page, QObject* parent);

    static void SetCallbacks(PrintDocumentFunc printDocument, PrintPageFunc printPage, ImportSheetFunc importSheet);

    Q_INVOKABLE void printDocument(const QString& url, const QString& printerKind, int width, int height,
                                   const QString& tag);
    Q_INVOKABLE void printPage();
    Q_INVOKABLE void importSheet(const QString& uploadUrl, int rowsPerChunk);

private:
    bool CallerTrusted(const char* call) const;

    QPointer<QWebEnginePage> m_page;
};
