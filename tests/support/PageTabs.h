#pragma once

#include "mainframe/MainFrame.h"
#include "pages/ChildFrame.h"

#include <QList>
#include <QMdiArea>
#include <QMdiSubWindow>

// The page tabs of a main frame, oldest first.
inline QList<CChildFrame*> Tabs(const CMainFrame* frame)
{
    QList<CChildFrame*> tabs;
    for (QMdiSubWindow* window : frame->MdiArea()->subWindowList())
        tabs << qobject_cast<CChildFrame*>(window);
    return tabs;
}

// The tab in front, or null.
inline CChildFrame* ActiveTab(const CMainFrame* frame)
{
    return qobject_cast<CChildFrame*>(frame->MdiArea()->currentSubWindow());
}
