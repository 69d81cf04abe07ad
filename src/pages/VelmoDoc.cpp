#include "pages/VelmoDoc.h"

#include "libs/BrowserHost.h"
#include "pages/ChildFrame.h"
#include "pages/PageOperations.h"
#include "pages/PageTemplate.h"

CVelmoDoc::CVelmoDoc(CPageTemplate* docTemplate) : m_pDocTemplate(docTemplate) {}

bool CVelmoDoc::OnNewDocument()
{
    ++g_nOpenPages;
    return true;
}

void CVelmoDoc::OnCloseDocument()
{
    QWidget* mainWindow = __hWndMainWindow__;
    if (!mainWindow)
        return;
    if (!m_bForceClose && g_nOpenPages == 1 && !g_bClosingAllPages) {
        if (mainWindow->isVisible())
            return;
        if (CVelmoView* view = GetFirstView())
            ReplaceLastPage(view, mainWindow);
        return;
    }
    --g_nOpenPages;
    m_pDocTemplate->RemoveDocument(this);
    if (m_frame)
        m_frame->DestroyFrame();
}

void CVelmoDoc::SetTitle(const QString& title)
{
    if (title == m_title)
        return;
    m_title = title;
    emit TitleChanged(title);
}

void CVelmoDoc::SetFrame(CChildFrame* frame) { m_frame = frame; }

CVelmoView* CVelmoDoc::GetFirstView() const { return m_frame ? m_frame->GetActiveView() : nullptr; }
