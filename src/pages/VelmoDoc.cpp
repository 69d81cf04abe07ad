/*
 * Counts a page in g_nOpenPages and applies the last-page rule on closing. The document deletes
 * nothing itself; it announces the outcome by signal.
 */
#include "pages/VelmoDoc.h"

#include "pages/PageState.h"
#include "pages/VelmoView.h"

#include <QMainWindow>

CVelmoDoc::~CVelmoDoc() { Uncount(); }

bool CVelmoDoc::OnNewDocument()
{
    ++g_nOpenPages;
    m_counted = true;
    return true;
}

void CVelmoDoc::OnCloseDocument()
{
    // The main window this page's tab is in; a page outside one goes with its window.
    QWidget* mainWindow = m_view ? m_view->window() : nullptr;
    if (!qobject_cast<QMainWindow*>(mainWindow))
        return;
    // With two pages open, the first close passes and lowers the count to 1; the next one stops
    // here unless forced or part of close-all.
    if (!m_bForceClose && g_nOpenPages == 1 && !g_bClosingAllPages) {
        if (mainWindow->isVisible())
            return;
        if (GetFirstView())
            emit ReplaceRequested();
        return;
    }
    Uncount();
    emit Closed();
}

void CVelmoDoc::Uncount()
{
    // The destructor comes here after a close too; the flag keeps the page from being subtracted
    // twice.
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

void CVelmoDoc::SetView(CVelmoView* view) { m_view = view; }

CVelmoView* CVelmoDoc::GetFirstView() const { return m_view; }
