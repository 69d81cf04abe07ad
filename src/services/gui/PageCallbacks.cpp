/*
 * Takes the plain C arguments of the page calls and passes them on: a print becomes a job in the
 * shared PrintQueue, a page print goes to the handler of the current view, and an import goes to
 * ImportSheet. Nothing is returned to the caller.
 */
#include "services/gui/PageCallbacks.h"

#include "libs/ClientHandler.h"
#include "pages/CurrentView.h"
#include "pages/VelmoView.h"
#include "services/gui/ImportSheet.h"
#include "services/gui/PrintConfirmation.h"
#include "services/print/PrintJob.h"
#include "services/print/PrintQueue.h"
#include "services/script/ScriptText.h"

#include <string>

namespace {
// As the address buffer of an import request holds it.
constexpr std::size_t kUploadUrlBytes = 259;
} // namespace

void PrintDocumentCallBack(const char* url, const char* printerKind, int width, int height, const char* tag)
{
    // A null text becomes an empty one, because a std::string must not be built from a null
    // pointer.
    PrintQueue::Instance().Push(MakePrintJob(url ? url : "", printerKind ? printerKind : "", width, height,
                                             tag ? tag : ""));
}

void PrintPageCallBack()
{
    const QPointer<CVelmoView> view = g_pCurrentView.Get();
    if (!view)
        return;
    if (view->Handler())
        view->Handler()->Print();
    StartPrintConfirmation();
}

void ImportSheetCallBack(const char* uploadUrl, int rowsPerChunk)
{
    ImportSheet(std::string(ScriptText::CutWhole(uploadUrl ? uploadUrl : "", kUploadUrlBytes)), rowsPerChunk);
}
