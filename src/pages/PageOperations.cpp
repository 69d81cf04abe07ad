#include "pages/PageOperations.h"

#include "libs/BrowserHost.h"
#include "mainframe/MainFrame.h"
#include "pages/ChildFrame.h"
#include "pages/PageTemplate.h"
#include "pages/VelmoDoc.h"
#include "pages/VelmoView.h"

#include <QMdiArea>

int g_nOpenPages = 0;
bool g_bClosingAllPages = false;
bool g_bFirstPage = true;

CVelmoView* OpenNewPage()
{
    CPageTemplate* pageTemplate = CPageTemplate::Instance();
    QMdiArea* area = MainMdiArea();
    if (!pageTemplate || !area)
        return nullptr;
    pageTemplate->OpenDocumentFile();
    auto* child = qobject_cast<CChildFrame*>(area->currentSubWindow());
    return child ? child->GetActiveView() : nullptr;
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

QMdiArea* MainMdiArea()
{
    auto* frame = qobject_cast<CMainFrame*>(__hWndMainWindow__.data());
    return frame ? frame->MdiArea() : nullptr;
}
