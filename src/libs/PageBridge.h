#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

class QWebEnginePage;

// The object behind window.velmo of one page: passes the page's calls on as its own signals,
// so that whoever serves this page hears them and knows which page asked, while the page
// shows a document of an origin the server names; calls from any other document are
// ignored. Lives on the user-interface thread.
class PageBridge : public QObject {
    Q_OBJECT
public:
    PageBridge(QWebEnginePage* page, QObject* parent);

    Q_INVOKABLE void printDocument(const QString& url, const QString& printerKind, int width, int height,
                                   const QString& tag);
    Q_INVOKABLE void printPage();
    Q_INVOKABLE void importSheet(const QString& uploadUrl, int rowsPerChunk);

signals:
    void PrintDocumentRequested(const QString& url, const QString& printerKind, int width, int height,
                                const QString& tag);
    void PrintPageRequested();
    void ImportSheetRequested(const QString& uploadUrl, int rowsPerChunk);
    // A call came from a document that may not use the client.
    void CallRefused(const QString& call);

private:
    bool CallerTrusted(const char* call);

    QPointer<QWebEnginePage> m_page;
};
