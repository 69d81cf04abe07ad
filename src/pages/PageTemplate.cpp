#include "pages/PageTemplate.h"

#include "pages/ChildFrame.h"
#include "pages/PageOperations.h"
#include "pages/VelmoDoc.h"
#include "pages/VelmoView.h"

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

CVelmoDoc* CPageTemplate::OpenDocumentFile()
{
    QMdiArea* area = MainMdiArea();
    if (!area)
        return nullptr;
    auto* document = new CVelmoDoc(this);
    auto* view = new CVelmoView(document);
    auto* frame = new CChildFrame(document, view);
    area->addSubWindow(frame);
    m_documents.append(document);
    document->OnNewDocument();
    frame->InitialUpdateFrame();
    return document;
}

QList<CVelmoDoc*> CPageTemplate::Documents() const
{
    QList<CVelmoDoc*> open;
    for (const QPointer<CVelmoDoc>& document : m_documents) {
        if (document)
            open.append(document);
    }
    return open;
}

void CPageTemplate::RemoveDocument(CVelmoDoc* document) { m_documents.removeAll(document); }

void CPageTemplate::CloseAllDocuments()
{
    for (CVelmoDoc* document : Documents())
        document->OnCloseDocument();
}
