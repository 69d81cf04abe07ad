// Page tabs in a main frame (no login: the session is stored directly), with pages of the
// demo back end and pages written by the test.
#include "EventLoopWait.h"
#include "config/ConfigData.h"
#include "config/IniFile.h"
#include "libs/BrowserHost.h"
#include "libs/CallerOrigins.h"
#include "libs/ClientHandler.h"
#include "mainframe/MainFrame.h"
#include "pages/ChildFrame.h"
#include "pages/PageOperations.h"
#include "pages/PageState.h"
#include "pages/PageTemplate.h"
#include "pages/VelmoDoc.h"
#include "pages/VelmoView.h"
#include "services/gui/PageServiceHost.h"

#include "ClientTestProcess.h"
#include "DemoServer.h"
#include "PageTabs.h"
#include "TestPage.h"

#include <QAbstractButton>
#include <QContextMenuEvent>
#include <QDir>
#include <QFile>
#include <QMdiArea>
#include <QMenuBar>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTest>
#include <QWebEnginePage>
#include <QWebEngineView>

#include <atomic>
#include <memory>
#include <thread>

namespace {

// For waits that depend on a page loading in the browser. The plain QTRY macros give up after five
// seconds.
constexpr int kLoadTimeoutMs = 30000;
// Stored as the session in initTestCase(), so the cases can write out the addresses they expect
// without a login.
const char kSid[] = "0123456789ABCDEF0123456789ABCDEF";

// Counts the PrintPageRequested signals of all tabs opened through m_template. init() sets it back
// to zero for each case.
std::atomic<int> g_pagePrints{0};

// Counts the close requests a widget receives.
struct CloseCounter : QObject {
    int count = 0;
    bool eventFilter(QObject*, QEvent* event) override
    {
        // Adds 1 for a close event and 0 for anything else.
        count += event->type() == QEvent::Close;
        // False passes the event on, so the widget still handles the close that was counted.
        return false;
    }
};

// What a right click does: the button, then the context menu request.
void RightClick(QWidget* widget, const QPoint& point)
{
    // A click made by QTest goes straight to the widget and brings no context menu request with
    // it, so that is sent separately. The request also carries the global position.
    QTest::mouseClick(widget, Qt::RightButton, {}, point);
    QContextMenuEvent request(QContextMenuEvent::Mouse, point, widget->mapToGlobal(point));
    QApplication::sendEvent(widget, &request);
}

QString U(const char* text) { return QString::fromUtf8(text); }

} // namespace

// The demo server, the working folder and the page services are shared by all cases, while the
// frame and the page template are made anew for each. A case therefore starts with one tab that
// shows the loaded main page. Most cases then add tabs with Open() or OpenNewPage(), act on them
// through the tab menu or the frame's actions, and check the tabs, g_nOpenPages and the server's
// request log.
class PagesTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void firstPageLoadsMainPageLaterOnesStartBlank();
    void lastPageStaysOpen_data();
    void lastPageStaysOpen();
    void closeOtherPagesKeepsTheActiveOne();
    void closeAllPagesOpensFreshMainPage();
    void closeCommandsNeedMoreThanOnePage();
    void lastPageClosedWhileWindowHiddenIsReplaced();
    void backAndForwardFollowTheHistory();
    void pageOpeningWindowGetsNewTab();
    void pageTitleShowsOnItsTab();
    void refreshLoadsThePageAgain();
    void noTabMenuWhileDraggingATab();
    void frameTitleFollowsThePageInFrontFromTheStart();
    void scriptsFromAnyThreadRunInLivePagesOnly();
    void browserFollowsViewSize();

private:
    // A new tab loading url, once its page has shown its title.
    CChildFrame* Open(const std::string& url, const QString& title);
    std::string WritePage(const QString& name, const QString& head, const QString& body = {});
    // The main page's address has no query of its own, so the session id is joined with "?".
    std::string MainPage() const { return m_server->Url("/cbs/main.php") + "?sid=" + kSid; }
    int Requests(const std::string& path) const;
    // Right-clicks the tab and picks a tab menu entry by mouse; false when it is disabled.
    bool PickFromTabMenu(CChildFrame* tab, const char* action);
    // Opens the file menu by mouse and reads an entry's state; the menu is closed again.
    bool FileMenuEntryEnabled(const char* action);

    std::unique_ptr<DemoServer> m_server;
    QTemporaryDir m_folder;
    std::unique_ptr<CMainFrame> m_frame;
    std::unique_ptr<CPageTemplate> m_template;
    // Outlives the frames that are given a reference to it, since cleanup() destroys each frame
    // before the next case.
    std::unique_ptr<CPageServiceHost> m_services = std::make_unique<CPageServiceHost>();
};

void PagesTest::initTestCase()
{
    m_server = std::make_unique<DemoServer>();
    QVERIFY(m_folder.isValid());
    // The configuration file below is named without a folder, so the working folder has to be set
    // first to keep it in the temporary one.
    QVERIFY(QDir::setCurrent(m_folder.path()));
    CIniFile::GetInstance().SetFileName("VelmoConfig.cfg");
    CConfigData::SaveLogin("demo", kSid);
    // Set without a session id. The client adds that itself when it opens the first page, which is
    // why MainPage() has it.
    CConfigData::GetInstance()->SetMainUrl(m_server->Url("/cbs/main.php").c_str());
    // What the main frame trusts after a login: the server's pages may call the client.
    CallerOrigins::Trust(m_server->Url("/"));
    QCOMPARE(InitializeCef(), 1);
}

void PagesTest::init()
{
    // These globals outlive the frame. Without the reset the next first page would be counted on
    // top of the old ones and, with g_bFirstPage still false, would open blank.
    g_nOpenPages = 0;
    g_bFirstPage = true;
    g_pagePrints = 0;
    // The server is shared, so requests of earlier cases have to go before a case can expect
    // exactly one or two.
    QVERIFY(m_server->Control({{"clear_requests", true}}));
    m_frame = std::make_unique<CMainFrame>();
    m_frame->resize(1000, 700);
    m_frame->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_frame.get()));
    m_template = std::make_unique<CPageTemplate>();
    m_frame->HostPages(*m_template, *m_services);
    // Connected before the first page is opened below, so the print requests of that page are
    // counted as well.
    connect(m_template.get(), &CPageTemplate::PageOpened, this, [](CChildFrame* page) {
        connect(page->GetActiveView(), &CVelmoView::PrintPageRequested, [] { ++g_pagePrints; });
    });
    // Start-up's first page.
    m_template->OpenDocumentFile();
    // Waiting for the title means that a case begins with the main page loaded and not with the
    // placeholder title.
    QTRY_COMPARE_WITH_TIMEOUT(ActiveTab(m_frame.get())->windowTitle(), U("演示后台首页"), kLoadTimeoutMs);
}

void PagesTest::cleanup()
{
    // The frame goes first, because it was given the template by reference and holds the tabs made
    // from it.
    m_frame.reset();
    m_template.reset();
}

// OpenNewPage() puts a blank tab in front, so the active tab after it is the new one. Returns null
// when no page could be opened or the title did not appear in time; the title has to match
// exactly.
CChildFrame* PagesTest::Open(const std::string& url, const QString& title)
{
    CVelmoView* view = OpenNewPage();
    if (!view)
        return nullptr;
    CVelmoView::Navigate(view, url);
    CChildFrame* tab = ActiveTab(m_frame.get());
    return EventLoopWait::Until([tab, title] { return tab->windowTitle() == title; }, kLoadTimeoutMs) ? tab : nullptr;
}

std::string PagesTest::WritePage(const QString& name, const QString& head, const QString& body)
{
    return WriteTestPage(m_folder.path(), name, head, body);
}

int PagesTest::Requests(const std::string& path) const
{
    int count = 0;
    // The comparison adds 1 or 0. Path and query both have to match.
    for (const DemoServer::Request& request : m_server->Requests())
        count += request.path == path;
    return count;
}

bool PagesTest::PickFromTabMenu(CChildFrame* tab, const char* action)
{
    auto* tabs = m_frame->MdiArea()->findChild<QTabBar*>();
    // Uses the position in creation order, the default of subWindowList(), as the index in the tab
    // bar. The two agree only as long as no tab has been moved.
    const int index = m_frame->MdiArea()->subWindowList().indexOf(tab);
    auto* menu = m_frame->findChild<QMenu*>("tabMenu");
    RightClick(tabs, tabs->tabRect(index).center());
    if (!EventLoopWait::Until([menu] { return menu->isVisible(); }))
        return false;
    QAction* entry = menu->findChild<QAction*>(action);
    // Read before the click, since the command may close tabs and so change the state of the
    // entry.
    const bool enabled = entry->isEnabled();
    if (enabled)
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(entry).center());
    else
        menu->close();
    // False also when the menu never opened, not only when the entry is disabled.
    return enabled;
}

bool PagesTest::FileMenuEntryEnabled(const char* action)
{
    QMenuBar* bar = m_frame->menuBar();
    auto* file = m_frame->findChild<QMenu*>("fileMenu");
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(file->menuAction()).center());
    if (!EventLoopWait::Until([file] { return file->isVisible(); }))
        return false;
    const bool enabled = file->findChild<QAction*>(action)->isEnabled();
    // Leaves no popup open that would take the next click, so this can be polled with QTRY_VERIFY.
    file->close();
    return enabled;
}

void PagesTest::firstPageLoadsMainPageLaterOnesStartBlank()
{
    QCOMPARE(Tabs(m_frame.get()).size(), 1);
    QCOMPARE(ActiveTab(m_frame.get())->GetActiveView()->Url(), MainPage());
    QTRY_COMPARE(Requests("/cbs/main.php?sid=" + std::string(kSid)), 1);
    QCOMPARE(ActiveTab(m_frame.get())->windowTitle(), U("演示后台首页"));
    // Opening the first page clears the flag, and that is what makes the next page start blank.
    QVERIFY(!g_bFirstPage);

    CVelmoView* blank = OpenNewPage();
    QVERIFY(blank);
    QCOMPARE(Tabs(m_frame.get()).size(), 2);
    QCOMPARE(g_nOpenPages, 2);
    QVERIFY(blank->Url().empty());
    QVERIFY(blank->Handler());
    QVERIFY(!blank->Handler()->GetBrowser());
    QCOMPARE(ActiveTab(m_frame.get())->windowTitle(), U("页面加载中..."));
    // Still the one request of the first tab: the blank page has loaded nothing.
    QCOMPARE(Requests("/cbs/main.php?sid=" + std::string(kSid)), 1);

    // An empty address leaves a page as it is.
    CVelmoView::Navigate(blank, "");
    QVERIFY(!blank->Handler()->GetBrowser());
}

void PagesTest::lastPageStaysOpen_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("tab close button") << "button";
    QTest::newRow("close command of the tab menu") << "menu";
    QTest::newRow("the page asks to close") << "page";
}

void PagesTest::lastPageStaysOpen()
{
    QFETCH(QString, how);
    if (how == "page") {
        // A page may close itself only as the first page of its tab.
        CChildFrame* main = ActiveTab(m_frame.get());
        QVERIFY(Open(WritePage("closer.html", "<title>closer</title><style>button{position:absolute;"
                                              "left:0;top:0;width:600px;height:400px}</style>",
                               "<body><button onclick=\"window.close()\">x</button></body>"),
                     "closer"));
        // Closes the main page's tab, so that the page with the button is the only one left when
        // its own close request comes.
        main->OnFileClose();
        QTRY_COMPARE(Tabs(m_frame.get()).size(), 1);
    }
    CChildFrame* only = ActiveTab(m_frame.get());
    CVelmoView* view = only->GetActiveView();
    CloseCounter closes;
    // The filter sees events before the tab does. It is installed only now, so the close of the
    // other tab above is not counted.
    only->installEventFilter(&closes);
    if (how == "button") {
        auto* tabs = m_frame->MdiArea()->findChild<QTabBar*>();
        QAbstractButton* close = qobject_cast<QAbstractButton*>(tabs->tabButton(0, QTabBar::RightSide));
        QVERIFY(close);
        QTest::mouseClick(close, Qt::LeftButton);
        // The close event did arrive, so the checks at the end show a tab that refused to close
        // and not a click that missed.
        QCOMPARE(closes.count, 1);
    } else if (how == "menu") {
        QVERIFY(PickFromTabMenu(only, "closePageAction"));
    } else {
        QWebEngineView* browser = view->Handler()->GetBrowser();
        // Mouse input to a web view goes to its focus proxy, which may not be there yet, so it is
        // waited for.
        QTRY_VERIFY(browser->focusProxy());
        // The button covers 600 by 400 pixels from the top left corner of the page, so (100, 100)
        // is well inside it.
        QTest::mouseClick(browser->focusProxy(), Qt::LeftButton, {}, QPoint(100, 100));
        // The page's request reaches the tab as a close.
        QTRY_COMPARE_WITH_TIMEOUT(closes.count, 1, kLoadTimeoutMs);
    }
    // The same tab object has to survive, not a new one in its place, and below it still has its
    // browser.
    QCOMPARE(Tabs(m_frame.get()), QList<CChildFrame*>{only});
    QVERIFY(only->isVisible());
    QCOMPARE(g_nOpenPages, 1);
    QVERIFY(view->Handler()->GetBrowser());
}

void PagesTest::closeOtherPagesKeepsTheActiveOne()
{
    // The tabs expected to go are held in QPointers, which turn null on deletion. The second is to
    // stay, so a plain pointer is enough.
    QPointer<CChildFrame> first = ActiveTab(m_frame.get());
    CChildFrame* second = Open(m_server->Url("/cbs/page.php?name=bill&sid=") + kSid, U("账单"));
    QPointer<CChildFrame> third = Open(m_server->Url("/cbs/label.php?sid=") + kSid, U("标签打印"));
    QVERIFY(second && third);
    // The third tab is in front at this point. The command works on the tab that was
    // right-clicked, so the second one is kept and comes to the front.
    QVERIFY(PickFromTabMenu(second, "closeOtherPagesAction"));
    QTRY_COMPARE(Tabs(m_frame.get()), QList<CChildFrame*>{second});
    QCOMPARE(g_nOpenPages, 1);
    QCOMPARE(ActiveTab(m_frame.get()), second);
    // Closed tabs are deleted later from the event loop, after they have left the list of tabs.
    QTRY_VERIFY(!first && !third);
    QCOMPARE(second->windowTitle(), U("账单"));
}

void PagesTest::closeAllPagesOpensFreshMainPage()
{
    CChildFrame* first = ActiveTab(m_frame.get());
    QVERIFY(Open(m_server->Url("/cbs/page.php?name=bill&sid=") + kSid, U("账单")));
    QVERIFY(Open(m_server->Url("/cbs/label.php?sid=") + kSid, U("标签打印")));
    QPointer<CChildFrame> old = first;
    QVERIFY(PickFromTabMenu(first, "closeAllPagesAction"));
    QTRY_COMPARE(Tabs(m_frame.get()).size(), 1);
    // Unlike closing the last page by itself in a visible window, this command replaces the tab
    // with a new one.
    QVERIFY(Tabs(m_frame.get()).first() != first);
    QCOMPARE(Tabs(m_frame.get()).first()->GetActiveView()->Url(), MainPage());
    // One request from init() and one from the fresh page. A main page that was merely kept would
    // leave the count at 1.
    QTRY_COMPARE(Requests("/cbs/main.php?sid=" + std::string(kSid)), 2);
    QCOMPARE(g_nOpenPages, 1);
    // The flag must not stay set once all pages are closed, or it would affect later closes.
    QVERIFY(!g_bClosingAllPages);
    QTRY_VERIFY(!old);
}

void PagesTest::closeCommandsNeedMoreThanOnePage()
{
    // With a single page both commands are disabled, so PickFromTabMenu() returns false and clicks
    // nothing.
    QVERIFY(!PickFromTabMenu(ActiveTab(m_frame.get()), "closeOtherPagesAction"));
    QVERIFY(!PickFromTabMenu(ActiveTab(m_frame.get()), "closeAllPagesAction"));
    QCOMPARE(Tabs(m_frame.get()).size(), 1);
    OpenNewPage();
    QVERIFY(PickFromTabMenu(ActiveTab(m_frame.get()), "closeAllPagesAction"));
    QTRY_COMPARE(Tabs(m_frame.get()).size(), 1);
}

void PagesTest::lastPageClosedWhileWindowHiddenIsReplaced()
{
    QPointer<CChildFrame> only = ActiveTab(m_frame.get());
    // Takes the tab away from the main page, so that finding the main page's address afterwards
    // proves a replacement.
    CVelmoView::Navigate(only->GetActiveView(), m_server->Url("/cbs/label.php?sid=") + kSid);
    m_frame->hide();
    only->OnFileClose();
    // In a hidden window the last page is really closed and its replacement is there as soon as
    // OnFileClose() returns, hence no waiting. In a visible window the tab would have stayed.
    QCOMPARE(Tabs(m_frame.get()).size(), 1);
    QVERIFY(Tabs(m_frame.get()).first() != only.data());
    QCOMPARE(Tabs(m_frame.get()).first()->GetActiveView()->Url(), MainPage());
    QCOMPARE(g_nOpenPages, 1);
    QTRY_VERIFY(!only);
}

void PagesTest::backAndForwardFollowTheHistory()
{
    CChildFrame* tab = ActiveTab(m_frame.get());
    // The main page is the only entry in the history, so there is nowhere to go in either
    // direction.
    QVERIFY(!FileMenuEntryEnabled("backAction"));
    QVERIFY(!FileMenuEntryEnabled("forwardAction"));

    CVelmoView::Navigate(tab->GetActiveView(), m_server->Url("/cbs/page.php?name=notice&sid=") + kSid);
    QTRY_COMPARE_WITH_TIMEOUT(tab->windowTitle(), U("系统公告"), kLoadTimeoutMs);
    // The history now holds the main page and the notice, with the notice as the current one: back
    // is possible, forward is not. After going back it is the other way round.
    QTRY_VERIFY(FileMenuEntryEnabled("backAction"));
    QVERIFY(!FileMenuEntryEnabled("forwardAction"));

    m_frame->findChild<QAction*>("backAction")->trigger();
    QTRY_COMPARE_WITH_TIMEOUT(tab->windowTitle(), U("演示后台首页"), kLoadTimeoutMs);
    QTRY_VERIFY(FileMenuEntryEnabled("forwardAction"));
    QVERIFY(!FileMenuEntryEnabled("backAction"));

    m_frame->findChild<QAction*>("forwardAction")->trigger();
    QTRY_COMPARE_WITH_TIMEOUT(tab->windowTitle(), U("系统公告"), kLoadTimeoutMs);

    // A blank page has nothing to go back to.
    OpenNewPage();
    // The entries follow the page in front. The tab behind it still has a page to go back to.
    QVERIFY(!FileMenuEntryEnabled("backAction"));
}

void PagesTest::pageOpeningWindowGetsNewTab()
{
    CChildFrame* opener = ActiveTab(m_frame.get());
    const std::string target = m_server->Url("/cbs/page.php?name=help&sid=") + kSid;
    // The script runs while the page loads, so navigating to it is enough to open the second
    // window.
    const std::string page = WritePage("opener.html", QString("<title>opener</title><script>window.open('%1');</script>")
                                                          .arg(QString::fromStdString(target)));
    CVelmoView::Navigate(opener->GetActiveView(), page);
    QTRY_COMPARE_WITH_TIMEOUT(Tabs(m_frame.get()).size(), 2, kLoadTimeoutMs);
    CChildFrame* opened = Tabs(m_frame.get()).last();
    // The new tab gets the address just as the script gave it, session id included, with nothing
    // added.
    QCOMPARE(opened->GetActiveView()->Url(), target);
    QTRY_COMPARE_WITH_TIMEOUT(opened->windowTitle(), U("使用帮助"), kLoadTimeoutMs);
    QCOMPARE(opener->GetActiveView()->Url(), page);
    QCOMPARE(opener->windowTitle(), QString("opener"));
    QCOMPARE(g_nOpenPages, 2);
}

void PagesTest::pageTitleShowsOnItsTab()
{
    CChildFrame* tab = Open(m_server->Url("/cbs/page.php?name=waybill_print&sid=") + kSid, U("运单打印"));
    QVERIFY(tab);
    auto* tabs = m_frame->MdiArea()->findChild<QTabBar*>();
    // The main page from init() has index 0, so the new tab has index 1.
    QCOMPARE(tabs->tabText(1), U("运单打印"));
    QCOMPARE(tabs->tabText(0), U("演示后台首页"));
    QCOMPARE(m_frame->windowTitle(), U("Brenvik - 运单打印"));
}

void PagesTest::refreshLoadsThePageAgain()
{
    const std::string path = "/cbs/main.php?sid=" + std::string(kSid);
    // Waits for the first load to be logged, so that the second request can only come from the
    // refresh.
    QTRY_COMPARE(Requests(path), 1);
    QVERIFY(PickFromTabMenu(ActiveTab(m_frame.get()), "refreshAction"));
    QTRY_COMPARE(Requests(path), 2);
}

void PagesTest::noTabMenuWhileDraggingATab()
{
    OpenNewPage();
    auto* tabs = m_frame->MdiArea()->findChild<QTabBar*>();
    auto* menu = m_frame->findChild<QMenu*>("tabMenu");
    const QPoint start = tabs->tabRect(0).center();
    QTest::mousePress(tabs, Qt::LeftButton, {}, start);
    // Five pixels beyond the distance at which Qt takes a press and move for a drag. A shorter
    // move would still count as a click.
    QTest::mouseMove(tabs, start + QPoint(QApplication::startDragDistance() + 5, 0));
    RightClick(tabs, start);
    QVERIFY(!menu->isVisible());
    QTest::mouseRelease(tabs, Qt::LeftButton, {}, start);
    // The same right click at the same point now opens the menu, so it was the drag that held it
    // back before.
    RightClick(tabs, start);
    QTRY_VERIFY(menu->isVisible());
    menu->close();
}

// The first page is the one in front before the window system has activated anything;
// the title names the page in front once, and follows the tabs.
void PagesTest::frameTitleFollowsThePageInFrontFromTheStart()
{
    // Compared as a whole, so a title that names the page twice would fail too.
    QCOMPARE(m_frame->windowTitle(), U("Brenvik - 演示后台首页"));
    CChildFrame* first = ActiveTab(m_frame.get());
    CChildFrame* second = Open(m_server->Url("/cbs/label.php?sid=") + kSid, U("标签打印"));
    QVERIFY(second);
    QTRY_COMPARE(m_frame->windowTitle(), U("Brenvik - 标签打印"));
    m_frame->MdiArea()->setActiveSubWindow(first);
    QTRY_COMPARE(m_frame->windowTitle(), U("Brenvik - 演示后台首页"));

    // The first tab is in front here; closing it brings the other one forward and the title has to
    // follow.
    first->OnFileClose();
    QTRY_COMPARE(m_frame->windowTitle(), U("Brenvik - 标签打印"));
}

void PagesTest::scriptsFromAnyThreadRunInLivePagesOnly()
{
    CChildFrame* first = ActiveTab(m_frame.get());
    CChildFrame* second = Open(m_server->Url("/cbs/label.php?sid=") + kSid, U("标签打印"));
    QVERIFY(second);

    // Into a page, from a worker thread.
    const QPointer<CVelmoView> secondView = second->GetActiveView();
    // join() waits only for the call to return. The script itself runs later, so its effect is
    // polled for.
    std::thread([secondView] { CVelmoView::ExecuteScript(secondView, "document.title = '脚本';"); }).join();
    QTRY_COMPARE_WITH_TIMEOUT(second->windowTitle(), U("脚本"), kLoadTimeoutMs);

    // A script on its way to a page whose tab closes first is dropped.
    QPointer<QWebEngineView> closedBrowser = second->GetActiveView()->Handler()->GetBrowser();
    // The script is on its way while this thread has not yet been back in its event loop, so the
    // close on the next line comes before it can run.
    std::thread([secondView] { CVelmoView::ExecuteScript(secondView, "velmo.printPage();"); }).join();
    second->OnFileClose();
    // The same script into a live page arrives; once the closed page's browser has gone,
    // nothing of it can arrive any more.
    CVelmoView::ExecuteScript(first->GetActiveView(), "velmo.printPage();");
    // Only the live page's script may count. Had the closed page's script run as well, the count
    // would end at 2, and it is therefore compared again once that browser has gone.
    QTRY_COMPARE_WITH_TIMEOUT(g_pagePrints.load(), 1, kLoadTimeoutMs);
    QTRY_VERIFY(!closedBrowser);
    QCOMPARE(g_pagePrints.load(), 1);

    // A view that has gone takes nothing: the page in front has not run the script once the
    // user-interface thread has handled what was posted to it.
    CVelmoView::ExecuteScript(QPointer<CVelmoView>(), "window.strayScripts = (window.strayScripts || 0) + 1;");
    // Delivers what was posted to this thread now, so a stray script would have been handed to a
    // page before the question below is asked.
    QCoreApplication::sendPostedEvents();
    QVariant strayScripts;
    bool answered = false;
    // The answer comes later through the callback, which writes to the two local variables, so the
    // case waits for answered before it reads the result. "|| 0" turns a variable that was never
    // set into 0.
    first->GetActiveView()->Handler()->GetBrowser()->page()->runJavaScript(
        "window.strayScripts || 0", [&](const QVariant& result) {
            strayScripts = result;
            answered = true;
        });
    QTRY_VERIFY_WITH_TIMEOUT(answered, kLoadTimeoutMs);
    QCOMPARE(strayScripts.toInt(), 0);
}

void PagesTest::browserFollowsViewSize()
{
    CVelmoView* view = ActiveTab(m_frame.get())->GetActiveView();
    QWebEngineView* browser = view->Handler()->GetBrowser();
    // The browser's geometry is in the view's coordinates, so being equal to rect() means that it
    // fills the view completely.
    QCOMPARE(browser->geometry(), view->rect());
    const int width = view->width();
    m_frame->resize(1200, 800);
    // Waits for the view itself to grow first. Until then browser and view still agree at the old
    // size and the comparison below would prove nothing.
    QTRY_VERIFY(view->width() > width);
    QTRY_COMPARE(browser->geometry(), view->rect());
}

VELMO_GUI_TEST(PagesTest);
#include "PagesTest.moc"
