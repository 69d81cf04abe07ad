#pragma once

#include <QPointer>

#include <mutex>

class CVelmoView;

// The page view activated last. Written on the user-interface thread; any thread may read
// it. A reader gets a guarded pointer that it may only test or hand to
// CVelmoView::ExecuteScript: the view itself is touched on the user-interface thread.
class CCurrentView {
public:
    void Set(CVelmoView* view);
    // The view is going: it is current no longer.
    void Forget(const CVelmoView* view);
    QPointer<CVelmoView> Get() const;

private:
    mutable std::mutex m_lock;
    QPointer<CVelmoView> m_view;
};

extern CCurrentView g_pCurrentView;
