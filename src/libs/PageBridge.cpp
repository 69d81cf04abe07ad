#include "libs/PageBridge.h"

#include "libs/AnsiText.h"
#include "libs/CallerOrigins.h"

#include <QDebug>
#include <QWebEnginePage>

#include <string>

namespace {

PrintDocumentFunc s_printDocument = nullptr;
PrintPageFunc s_printPage = nullptr;
ImportSheetFunc s_importSheet = nullptr;

} // namespace

PageBridge::PageBridge(QWebEnginePage* page, QObject* parent) : QObject(parent), m_page(page) {}

bool PageBridge::CallerTrusted(const char* call) const
{
    // The document shown now: a call still in flight from a page left behind is refused too.
    const QUrl url = m_page ? m_page->url() : QUrl();
    if (CallerOrigins::IsTrusted(url))
        return true;
    qWarning().noquote() << QStringLiteral("velmo.%1 ignored from %2").arg(QLatin1String(call), url.toDisplayString());
    return false;
}

void PageBridge::SetCallbacks(PrintDocumentFunc printDocument, PrintPageFunc printPage, ImportSheetFunc importSheet)
{
    s_printDocument = printDocument;
    s_printPage = printPage;
    s_importSheet = importSheet;
}

void PageBridge::printDocument(const QString& url, const QString& printerKind, int width, int height,
                               const QString& tag)
{
    if (!s_printDocument || !CallerTrusted("printDocument"))
        return;
    const std::string ansiUrl = AnsiText::FromQString(url);
    const std::string ansiKind = AnsiText::FromQString(printerKind);
    const std::string ansiTag = AnsiText::FromQString(tag);
    s_printDocument(ansiUrl.c_str(), ansiKind.c_str(), width, height, ansiTag.c_str());
}

void PageBridge::printPage()
{
    if (s_printPage && CallerTrusted("printPage"))
        s_printPage();
}

void PageBridge::importSheet(const QString& uploadUrl, int rowsPerChunk)
{
    if (!s_importSheet || !CallerTrusted("importSheet"))
        return;
    const std::string ansiUrl = AnsiText::FromQString(uploadUrl);
    s_importSheet(ansiUrl.c_str(), rowsPerChunk);
}
