#include "pages/PageOperations.h"

#include "libs/BrowserHost.h"
#include "pages/PageTemplate.h"
#include "pages/VelmoDoc.h"
#include "pages/VelmoView.h"

int g_nOpenPages = 0;
bool g_bClosingAllPages = false;
bool g_bFirstPage = true;

CVelmoView* OpenNewPage()
{
    CPageTemplate* pageTemplate = CPageTemplate::Instance();
    if (!pageTemplate)
        return nullptr;
    pageTemplate->OpenDocumentFile();
    return pageTemplate->ActiveView();
}

void ReplaceLastPage(CVelmoView* view, QWidget* mainWindow)
{
    if (!view || !mainWindow)
        return;
    CVelmoDoc* document = view->GetDocument();
    document->m_bForceClose = true;
    document->OnCloseDocument();
    if (CVelmoView* fresh = OpenNewPage())
        CVelmoView::LoadMainPage(fresh);
}

QWidget* MainWindow() { return __hWndMainWindow__; }
