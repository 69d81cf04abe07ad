/*
 * Hosts one page's browser and turns what it reports into signals. OnInitialUpdate makes the
 * handler, the first Navigate after it creates the browser, and later ones reuse that browser.
 * Page messages arrive as events and leave as signals, while the page's calls are relayed straight
 * from its bridge. Once OnDestroy has set m_destroyed, navigation and scripts are dropped.
 */
#include "pages/VelmoView.h"

#include "config/ConfigData.h"
#include "libs/BrowserHost.h"
#include "libs/BrowserPage.h"
#include "libs/ClientHandler.h"
#include "libs/PageBridge.h"
#include "libs/PageMessageEvent.h"
#include "pages/PageState.h"
#include "pages/SessionAddress.h"

#include <QCoreApplication>
#include <QResizeEvent>
#include <QWebEngineView>

namespace {
const QString kLoadingTitle = QStringLiteral("页面加载中...");
}

CVelmoView::CVelmoView(CVelmoDoc* document) : m_document(document)
{
    setObjectName("pageView");
}

CVelmoView::~CVelmoView() { OnDestroy(); }

void CVelmoView::OnInitialUpdate()
{
    emit TitleChanged(kLoadingTitle);
    // The handler has to exist before the main page is loaded: without one, Navigate only notes
    // the address.
    m_pHandler = new ClientHandler;
    m_pHandler->SetMainHwnd(this);
    if (g_bFirstPage)
        LoadMainPage(this);
}

void CVelmoView::OnDestroy()
{
    // The destructor calls this again for a view that was already taken down; the browsers are
    // closed only the first time.
    if (m_destroyed)
        return;
    m_destroyed = true;
    if (m_pHandler)
        m_pHandler->CloseAllBrowsers();
}

void CVelmoView::Navigate(CVelmoView* view, const std::string& address)
{
    if (!view || address.empty() || view->m_destroyed)
        return;
    view->m_szUrl = address;
    if (!view->m_pHandler)
        return;
    if (view->m_pHandler->GetBrowser()) {
        view->m_pHandler->LoadUrl(view->m_szUrl);
    } else if (CreateBrowser(view, view->m_rcClient, view->m_pHandler, view->m_szUrl)) {
        // Only a newly created browser is connected. Repeating this on later loads of the same
        // browser would deliver each page call twice.
        view->RelayPageCalls();
    }
}

void CVelmoView::RelayPageCalls()
{
    QWebEngineView* browser = m_pHandler ? m_pHandler->GetBrowser().data() : nullptr;
    auto* page = browser ? qobject_cast<BrowserPage*>(browser->page()) : nullptr;
    if (!page)
        return;
    PageBridge* bridge = page->Bridge();
    connect(bridge, &PageBridge::PrintDocumentRequested, this, &CVelmoView::PrintDocumentRequested);
    connect(bridge, &PageBridge::PrintPageRequested, this, &CVelmoView::PrintPageRequested);
    connect(bridge, &PageBridge::ImportSheetRequested, this, &CVelmoView::ImportSheetRequested);
    connect(bridge, &PageBridge::CallRefused, this, &CVelmoView::CallRefused);
    connect(page, &BrowserPage::CertificateRefused, this, &CVelmoView::CertificateRefused);
}

QUrl CVelmoView::PageUrl() const
{
    QWebEngineView* browser = m_pHandler ? m_pHandler->GetBrowser().data() : nullptr;
    return browser ? browser->page()->url() : QUrl();
}

void CVelmoView::LoadMainPage(CVelmoView* view)
{
    if (view)
        Navigate(view, WithSessionId(CConfigData::GetInstance()->GetMainUrl()));
    g_bFirstPage = false;
}

void CVelmoView::ExecuteScript(const QPointer<CVelmoView>& view, const std::string& script)
{
    // The application object is the receiver, so a call from another thread is queued to the
    // user-interface thread, while a call made on that thread runs at once. The view is not used
    // as the receiver because it may go in the meantime.
    QCoreApplication* app = QCoreApplication::instance();
    if (!app || view.isNull())
        return;
    // Checked again on the user-interface thread, the only one on which a view goes.
    QMetaObject::invokeMethod(app, [view, script] {
        if (!view || view->m_destroyed || !view->m_pHandler)
            return;
        if (QPointer<QWebEngineView> browser = view->m_pHandler->GetBrowser())
            view->m_pHandler->ExecuteJavaScript(browser, script);
    });
}

bool CVelmoView::event(QEvent* event)
{
    // The WM_PAGE_ numbers are compared as integers. An event sent with the title or open-url
    // number must really be a PageMessageEvent, since static_cast checks nothing. Returning true
    // marks the event as handled.
    switch (static_cast<int>(event->type())) {
    case WM_PAGE_TITLE:
        emit TitleChanged(QString::fromStdString(static_cast<PageMessageEvent*>(event)->Text()));
        return true;
    case WM_PAGE_OPEN_URL:
        emit OpenUrlRequested(static_cast<PageMessageEvent*>(event)->Text());
        return true;
    case WM_PAGE_CLOSE:
        emit CloseRequested();
        return true;
    default:
        return QWidget::event(event);
    }
}

void CVelmoView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (!m_pHandler)
        return;
    if (QWebEngineView* browser = m_pHandler->GetBrowser()) {
        m_rcClient = rect();
        browser->setGeometry(m_rcClient);
    }
}
