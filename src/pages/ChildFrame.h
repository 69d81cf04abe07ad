#pragma once

#include <QMdiSubWindow>
#include <QPointer>

#include <string>

class CVelmoDoc;
class CVelmoView;

// One page tab: holds the page's view and its document, carries out the tab commands on its
// view and passes the view's requests for new tabs up to the main window.
class CChildFrame : public QMdiSubWindow {
    Q_OBJECT
public:
    CChildFrame(CVelmoDoc* document, CVelmoView* view);

    CVelmoDoc* GetDocument() const;
    CVelmoView* GetActiveView() const;

    // Initialises the view and shows and activates the tab.
    void InitialUpdateFrame();
    // Takes the tab away for good: the view's browser closes at once, the widgets go later.
    void DestroyFrame();

    void OnRefresh();
    void OnCloseOtherPages();
    void OnCloseAllPages();
    void OnGoBack();
    void OnGoForward();
    // Close command of the tab menu: the document's own close.
    void OnFileClose();

    bool CanCloseOtherPages() const;
    bool CanGoBack() const;
    bool CanGoForward() const;

signals:
    // The page asks for address (code page 936) to be opened in a new tab.
    void OpenUrlRequested(const std::string& address);
    // The tab commands that reach every page, carried out by whoever keeps the pages.
    void CloseOtherPagesRequested(CVelmoDoc* kept);
    void CloseAllPagesRequested();

protected:
    // Every close of the tab (its close button, a close request of the page) asks the
    // document, which may keep it open.
    void closeEvent(QCloseEvent* event) override;

private:
    QPointer<CVelmoDoc> m_document;
    QPointer<CVelmoView> m_view;
    bool m_destroying = false;
};
