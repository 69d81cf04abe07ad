#include "libs/PageBridge.h"

#include "libs/AnsiText.h"

#include <string>

namespace {

PrintDocumentFunc s_printDocument = nullptr;
PrintPageFunc s_printPage = nullptr;
ImportSheetFunc s_importSheet = nullptr;

} // namespace

void PageBridge::SetCallbacks(PrintDocumentFunc printDocument, PrintPageFunc printPage, ImportSheetFunc importSheet)
{
    s_printDocument = printDocument;
    s_printPage = printPage;
    s_importSheet = importSheet;
}

void PageBridge::printDocument(const QString& url, const QString& printerKind, int width, int height,
                               const QString& tag)
{
    if (!s_printDocument)
        return;
    const std::string ansiUrl = AnsiText::FromQString(url);
    const std::string ansiKind = AnsiText::FromQString(printerKind);
    const std::string ansiTag = AnsiText::FromQString(tag);
    s_printDocument(ansiUrl.c_str(), ansiKind.c_str(), width, height, ansiTag.c_str());
}

void PageBridge::printPage()
{
    if (s_printPage)
        s_printPage();
}

void PageBridge::importSheet(const QString& uploadUrl, int rowsPerChunk)
{
    if (!s_importSheet)
        return;
    const std::string ansiUrl = AnsiText::FromQString(uploadUrl);
    s_importSheet(ansiUrl.c_str(), rowsPerChunk);
}
