#pragma once

#include <QList>
#include <QObject>
#include <QPointer>

class CChildFrame;
class CVelmoDoc;
class QMdiArea;

// The document template of the page tabs: creates a document with its tab (CChildFrame)
// and view (CVelmoView) in the tabbed area that the main window hands in, and tells whoever
// shows the tabs of each new one. Start-up creates the one template; it lives as long as
// the application object.
class CPageTemplate : public QObject {
    Q_OBJECT
public:
    CPageTemplate();
    ~CPageTemplate() override;

    // The template start-up made, or null before it and after it has gone.
    static CPageTemplate* Instance();

    // The tabbed area in which pages open from now on.
    void SetMdiArea(QMdiArea* area);

    // The new-document path: a document, its tab and view; the view is initialised and
    // the tab activated. Null without a tabbed area.
    CVelmoDoc* OpenDocumentFile();

    // Documents not yet closed, oldest first: those of the tabs in the area.
    QList<CVelmoDoc*> Documents() const;
    // Closes every document through its own close.
    void CloseAllDocuments();
    // The tab commands: every document but kept closes through its own close; or every
    // document closes, and a fresh main page opens while there is a main window.
    void CloseOtherDocuments(CVelmoDoc* kept);
    void CloseAllPages();

signals:
    // A new page's tab, before its view is initialised.
    void PageOpened(CChildFrame* frame);

private:
    // Closes the last page, which the closing rule otherwise keeps, and opens a fresh main
    // page in its place. Asked for while the main window is hidden.
    void ReplaceDocument(CVelmoDoc* document);
    // A new tab that loads the main page.
    void OpenMainPage();

    QPointer<QMdiArea> m_area;
};
