/*
 * Ties one document and its view to a tab of the MDI area. Closing takes a detour: a close event
 * is refused and passed to the document, and the frame goes away only when the document emits
 * Closed. Titles travel from the view through the document to the tab, and the page commands are
 * forwarded to the view's handler when there is one.
 */
#include "pages/ChildFrame.h"

#include "libs/ClientHandler.h"
#include "pages/PageState.h"
#include "pages/VelmoDoc.h"
#include "pages/VelmoView.h"

#include <QCloseEvent>
#include <QMdiArea>

CChildFrame::CChildFrame(CVelmoDoc* document, CVelmoView* view) : m_document(document), m_view(view)
{
    setObjectName("pageFrame");
    // A tab has no system menu of its own.
    setWindowFlags(windowFlags() & ~Qt::WindowSystemMenuHint);
    setAttribute(Qt::WA_DeleteOnClose);
    // The frame becomes the document's parent, so the document is deleted along with it.
    document->setParent(this);
    document->SetView(view);
    connect(document, &CVelmoDoc::Closed, this, &CChildFrame::DestroyFrame);
    setWidget(view);
    // The connections below report only later changes, so the current title is set here.
    setWindowTitle(document->GetTitle());
    connect(view, &CVelmoView::TitleChanged, document, &CVelmoDoc::SetTitle);
    connect(document, &CVelmoDoc::TitleChanged, this, &QWidget::setWindowTitle);
    connect(view, &CVelmoView::OpenUrlRequested, this, &CChildFrame::OpenUrlRequested);
    // Posted, as if the user had closed the tab.
    connect(view, &CVelmoView::CloseRequested, this, &QWidget::close, Qt::QueuedConnection);
}

CVelmoDoc* CChildFrame::GetDocument() const { return m_document; }

CVelmoView* CChildFrame::GetActiveView() const { return m_view; }

void CChildFrame::InitialUpdateFrame()
{
    m_view->OnInitialUpdate();
    // A tab fills the area; the first one is made before the main window shows, when the
    // area would otherwise leave it at its small initial size.
    showMaximized();
    // Outside an MDI area there is nothing to activate, so the frame has to be added to its area
    // before this call.
    if (QMdiArea* area = mdiArea())
        area->setActiveSubWindow(this);
}

void CChildFrame::DestroyFrame()
{
    if (m_destroying)
        return;
    // Set before the teardown steps, so that a second Closed signal or a close event arriving
    // during them does nothing.
    m_destroying = true;
    if (m_view)
        m_view->OnDestroy();
    if (QMdiArea* area = mdiArea())
        area->removeSubWindow(this);
    // Deferred because this runs inside a signal of the document, a child of this frame; deleting
    // at once would destroy the sender while it is still emitting.
    deleteLater();
}

void CChildFrame::closeEvent(QCloseEvent* event)
{
    // Ignoring the event keeps the tab open, and with it WA_DeleteOnClose from deleting the frame,
    // until the document has agreed to close.
    event->ignore();
    if (!m_destroying && m_document)
        m_document->OnCloseDocument();
}

void CChildFrame::OnRefresh()
{
    if (m_view && m_view->Handler())
        m_view->Handler()->ReLoad();
}

void CChildFrame::OnCloseOtherPages() { emit CloseOtherPagesRequested(m_document); }

void CChildFrame::OnCloseAllPages() { emit CloseAllPagesRequested(); }

void CChildFrame::OnGoBack()
{
    if (m_view && m_view->Handler())
        m_view->Handler()->GoBack();
}

void CChildFrame::OnGoForward()
{
    if (m_view && m_view->Handler())
        m_view->Handler()->GoForward();
}

void CChildFrame::OnFileClose()
{
    if (m_document)
        m_document->OnCloseDocument();
}

bool CChildFrame::CanCloseOtherPages() const { return g_nOpenPages > 1; }

bool CChildFrame::CanGoBack() const { return m_view && m_view->Handler() && m_view->Handler()->m_bCanGoBack; }

bool CChildFrame::CanGoForward() const
{
    return m_view && m_view->Handler() && m_view->Handler()->m_bCanGoForward;
}
