/*
 * Opens pages and carries out the commands that close several of them or replace the last one.
 * OpenDocumentFile builds document, view and tab and connects them; closing goes through
 * CVelmoDoc::OnCloseDocument, which applies the last-page rule. The template keeps no list of its
 * own: Documents reads the open pages from the area's tabs each time.
 */
#include "pages/PageTemplate.h"

#include "pages/ChildFrame.h"
#include "pages/PageState.h"
#include "pages/VelmoDoc.h"
#include "pages/VelmoView.h"

#include <QMainWindow>
#include <QMdiArea>

namespace {
CPageTemplate* g_template = nullptr;
}

CPageTemplate::CPageTemplate() { g_template = this; }

CPageTemplate::~CPageTemplate()
{
    if (g_template == this)
        g_template = nullptr;
}

CPageTemplate* CPageTemplate::Instance() { return g_template; }

void CPageTemplate::SetMdiArea(QMdiArea* area) { m_area = area; }

CVelmoDoc* CPageTemplate::OpenDocumentFile()
{
    if (!m_area)
        return nullptr;
    auto* document = new CVelmoDoc;
    auto* view = new CVelmoView(document);
    auto* frame = new CChildFrame(document, view);
    connect(document, &CVelmoDoc::ReplaceRequested, this, [this, document] { ReplaceDocument(document); });
    connect(frame, &CChildFrame::CloseOtherPagesRequested, this, &CPageTemplate::CloseOtherDocuments);
    connect(frame, &CChildFrame::CloseAllPagesRequested, this, &CPageTemplate::CloseAllPages);
    m_area->addSubWindow(frame);
    // Counting, announcing and initialising keep this order: whoever hears PageOpened can connect
    // to the tab before the view sends its loading title.
    document->OnNewDocument();
    emit PageOpened(frame);
    frame->InitialUpdateFrame();
    return document;
}

QList<CVelmoDoc*> CPageTemplate::Documents() const
{
    QList<CVelmoDoc*> open;
    if (!m_area)
        return open;
    for (QMdiSubWindow* window : m_area->subWindowList()) {
        if (auto* frame = qobject_cast<CChildFrame*>(window); frame && frame->GetDocument())
            open.append(frame->GetDocument());
    }
    return open;
}

void CPageTemplate::CloseAllDocuments()
{
    for (CVelmoDoc* document : Documents())
        document->OnCloseDocument();
}

void CPageTemplate::CloseOtherDocuments(CVelmoDoc* kept)
{
    // With three pages open, kept among them, the two closes find counts of 3 and 2, so the
    // last-page rule stops neither.
    for (CVelmoDoc* document : Documents()) {
        if (document != kept)
            document->OnCloseDocument();
    }
}

void CPageTemplate::CloseAllPages()
{
    // Without the flag the last document, at a count of 1, would fall under the last-page rule.
    g_bClosingAllPages = true;
    CloseAllDocuments();
    g_bClosingAllPages = false;
    if (m_area && qobject_cast<QMainWindow*>(m_area->window()))
        OpenMainPage();
}

void CPageTemplate::ReplaceDocument(CVelmoDoc* document)
{
    // Unforced, the close would meet the last-page rule again and emit ReplaceRequested from
    // within its own handling, without end.
    document->m_bForceClose = true;
    document->OnCloseDocument();
    OpenMainPage();
}

void CPageTemplate::OpenMainPage()
{
    if (CVelmoDoc* fresh = OpenDocumentFile())
        CVelmoView::LoadMainPage(fresh->GetFirstView());
}
