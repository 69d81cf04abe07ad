#pragma once

#include <QList>
#include <QPointer>

class CVelmoDoc;

// The document template of the page tabs: creates a document with its tab (CChildFrame)
// and view (CVelmoView) in the main window's tabbed area, and keeps the open documents.
// Start-up creates the one template; it lives as long as the application object.
class CPageTemplate {
public:
    CPageTemplate();
    ~CPageTemplate();
    CPageTemplate(const CPageTemplate&) = delete;
    CPageTemplate& operator=(const CPageTemplate&) = delete;

    // The template start-up made, or null before it and after it has gone.
    static CPageTemplate* Instance();

    // The new-document path: a document, its tab and view; the view is initialised and
    // the tab activated. Null without a main window.
    CVelmoDoc* OpenDocumentFile();

    // Documents not yet closed, oldest first.
    QList<CVelmoDoc*> Documents() const;
    // Called by a document as it closes.
    void RemoveDocument(CVelmoDoc* document);
    // Closes every document through its own close.
    void CloseAllDocuments();

private:
    QList<QPointer<CVelmoDoc>> m_documents;
};
