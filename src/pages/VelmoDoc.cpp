#include "pages/VelmoDoc.h"

#include "pages/ChildFrame.h"
#include "pages/PageOperations.h"

CVelmoDoc::~CVelmoDoc() { Uncount(); }

bool CVelmoDoc::OnNewDocument()
{
    ++g_nOpenPages;
    m_counted = true;
    return true;
}

void CVelmoDoc::OnCloseDocument()
{
    QWidget* mainWindow = MainWindow();
    if (!mainWindow)
        return;
    if (!m_bForceClose && g_nOpenPages == 1 && !g_bClosingAllPages) {
        if (mainWindow->isVisible())
            return;
        if (CVelmoView* view = GetFirstView())
            ReplaceLastPage(view, mainWindow);
        return;
    }
    Uncount();
    if (m_frame)
        m_frame->DestroyFrame();
}

void CVelmoDoc::Uncount()
{
    if (m_counted)
        --g_nOpenPages;
    m_counted = false;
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
