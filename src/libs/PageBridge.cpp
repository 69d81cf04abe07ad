/*
 * Each call from the page passes through CallerTrusted first, and its signal is emitted with
 * unchanged arguments only when that returns true. A refused call leaves a warning and a
 * CallRefused signal instead, and its arguments are dropped.
 */
#include "libs/PageBridge.h"

#include "libs/CallerOrigins.h"
#include "libs/QtMessageLog.h"

#include <QDebug>
#include <QWebEnginePage>

PageBridge::PageBridge(QWebEnginePage* page, QObject* parent) : QObject(parent), m_page(page) {}

// The check is made anew for each call, because the same page object can move on to another
// document. Once the page is destroyed, m_page is null and an empty address is checked.
bool PageBridge::CallerTrusted(const char* call)
{
    // The document shown now: a call still in flight from a page left behind is refused too.
    const QUrl url = m_page ? m_page->url() : QUrl();
    if (CallerOrigins::IsTrusted(url))
        return true;
    qWarning().noquote() << QStringLiteral("velmo.%1 ignored from %2").arg(QLatin1String(call), QtMessageLog::Address(url));
    emit CallRefused(QLatin1String(call));
    return false;
}

void PageBridge::printDocument(const QString& url, const QString& printerKind, int width, int height,
                               const QString& tag)
{
    if (CallerTrusted("printDocument"))
        emit PrintDocumentRequested(url, printerKind, width, height, tag);
}

void PageBridge::printPage()
{
    if (CallerTrusted("printPage"))
        emit PrintPageRequested();
}

void PageBridge::importSheet(const QString& uploadUrl, int rowsPerChunk)
{
    if (CallerTrusted("importSheet"))
        emit ImportSheetRequested(uploadUrl, rowsPerChunk);
}
