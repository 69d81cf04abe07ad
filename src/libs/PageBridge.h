#pragma once

#include "libs/BrowserHost.h"

#include <QObject>
#include <QString>

// The object behind window.velmo: passes the page's calls to the registered callbacks,
// with the texts in code page 936.
class PageBridge : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    static void SetCallbacks(PrintDocumentFunc printDocument, PrintPageFunc printPage, ImportSheetFunc importSheet);

    Q_INVOKABLE void printDocument(const QString& url, const QString& printerKind, int width, int height,
                                   const QString& tag);
    Q_INVOKABLE void printPage();
    Q_INVOKABLE void importSheet(const QString& uploadUrl, int rowsPerChunk);
};
