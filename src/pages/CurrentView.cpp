/*
 * Keeps one view behind a mutex; a departing view clears it only if no other view has taken its
 * place since.
 */
#include "pages/CurrentView.h"

#include "pages/VelmoView.h"

CCurrentView g_pCurrentView;

void CCurrentView::Set(CVelmoView* view)
{
    std::lock_guard lock(m_lock);
    m_view = view;
}

void CCurrentView::Forget(const CVelmoView* view)
{
    std::lock_guard lock(m_lock);
    if (m_view == view)
        m_view = nullptr;
}

QPointer<CVelmoView> CCurrentView::Get() const
{
    std::lock_guard lock(m_lock);
    return m_view;
}
