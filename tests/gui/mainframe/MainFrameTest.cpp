// The main frame as start-up makes it, logged in to the demo back end. Each case starts
// the client anew, in a fresh working folder.
#include "EventLoopWait.h"
#include "app/VelmoApp.h"
#include "config/ConfigData.h"
#include "libs/BrowserHost.h"
#include "libs/CallerOrigins.h"
#include "libs/ClientHandler.h"
#include "libs/FrameMessageEvent.h"
#include "mainframe/CustomMenu.h"
#include "mainframe/KeepAlive.h"
#include "mainframe/MainFrame.h"
#include "pages/ChildFrame.h"
#include "pages/PageState.h"
#include "pages/PageTemplate.h"
#include "pages/VelmoDoc.h"
#include "pages/VelmoView.h"

#include "ClientTestProcess.h"
#include "DemoServer.h"
#include "LockKeys.h"
#include "LoginDriver.h"
#include "MenuDump.h"
#include "PageTabs.h"

#include <QDesktopServices>
#include <QDir>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QSettings>
#include <QLabel>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QWebEngineView>

#include <nlohmann/json.hpp>

#include <climits>
#include <memory>
#include <thread>

namespace {

// Decodes a narrow literal as UTF-8, so the Chinese texts below can be compared with the QStrings
// the widgets return.
QString U(const char* text) { return QString::fromUtf8(text); }

// Compares the whole text, mnemonic included, so the file menu is found as "文件(&F)" and not as
// "文件". Looks only in the list it is given, not in submenus, and the first match wins.
QAction* FindAction(const QList<QAction*>& actions, const QString& text)
{
    for (QAction* action : actions) {
        if (action->text() == text)
            return action;
    }
    return nullptr;
}

// Opens the menus along path by mouse, as a user would, and clicks its last entry.
bool ClickMenu(QMenuBar* bar, const QStringList& path)
{
    // The path needs at least one entry, because first() must not be called on an empty list.
    QAction* top = FindAction(bar->actions(), path.first());
    if (!top)
        return false;
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(top).center());
    QMenu* menu = top->menu();
    // The loop below asks the popup where its entries lie and clicks there, so the popup has to be
    // on screen first.
    if (!EventLoopWait::Until([menu] { return menu->isVisible(); }))
        return false;
    for (int i = 1; i < path.size(); ++i) {
        QAction* action = FindAction(menu->actions(), path[i]);
        if (!action)
            return false;
        const QPoint point = menu->actionGeometry(action).center();
        // An entry without a submenu ends the walk, even if names are left in path. True means
        // that it was clicked, not that its command did anything.
        if (!action->menu()) {
            QTest::mouseClick(menu, Qt::LeftButton, {}, point);
            return true;
        }
        // Moving the mouse there first makes the entry the menu's current one, as a real pointer
        // would, before the click opens its submenu.
        QTest::mouseMove(menu, point);
        QTest::mouseClick(menu, Qt::LeftButton, {}, point);
        menu = action->menu();
        if (!EventLoopWait::Until([menu] { return menu->isVisible(); }))
            return false;
    }
    // Reached when the path stops at a popup: {"订单管理", "报表"} opens both menus but clicks no
    // command, so the result is false.
    return false;
}

// Where QDesktopServices would send an address: recorded instead.
class UrlRecorder : public QObject {
    Q_OBJECT
public:
    QList<QUrl> opened;
public slots:
    // QDesktopServices calls this by the name "Open" given to setUrlHandler, so it has to stay a
    // slot of that name taking one QUrl.
    void Open(const QUrl& url) { opened << url; }
};

} // namespace

// Cases come in two kinds. Those that call Start() go through configuration, login dialog and main
// page, then compare the frame with the request log of m_server. The others build a CMainFrame
// themselves and hand it a login reply or a settings list, which needs no server and lets them use
// input the demo back end would not send.
class MainFrameTest : public QObject {
    Q_OBJECT
public:
    explicit MainFrameTest(CVelmoApp& app) : m_app(app) {}

private slots:
    // QtTest runs init() and cleanup() around each row of a data-driven case too, so rows do not
    // share a working folder.
    void init() { ClientTestProcess::StartCase(); }
    void cleanup() { ClientTestProcess::EndCase(); }

    void menusAndToolbarFollowTheServerTree();
    void menuEntriesAndToolbarButtonsOpenTabsWithTheSession();
    void openTargetsGoToTheSystemBrowser();
    void openTargetsOtherThanWebAddressesAreRefused_data();
    void openTargetsOtherThanWebAddressesAreRefused();
    void entryPointsOpenPages();
    void ctrlNOpensBlankPage();
    void serverSettings_data();
    void serverSettings();
    void unreadableLoginReplyGivesNoMenus();
    void windowStateKeptUnderVelmo();
    void onlyTheActiveTabCanBeClosedByItsTab();
    void statusBarShowsIdleTextAndLockKeys();

private:
    // Start-up against a fresh demo back end, logged in as demo.
    CMainFrame* Start();
    // Reads what the login stored, so it is of use only after Start() has succeeded.
    std::string Sid() const { return CConfigData::GetInstance()->GetSessionId(); }
    bool Requested(const std::string& path) const;
    // A login reply with this menu tree, in code page 936.
    static std::string Reply(const nlohmann::ordered_json& menus, const nlohmann::ordered_json& config = {});

    CVelmoApp& m_app;
    std::unique_ptr<DemoServer> m_server;
};

// Returns null as soon as one step fails, so callers check the result before using it. The server
// comes first because its configuration text is needed for the file, and the file has to be
// complete before InitInstance() runs.
CMainFrame* MainFrameTest::Start()
{
    // Kept in a member because the frame goes on loading pages after this method returns. A new
    // server also means an empty request log.
    m_server = std::make_unique<DemoServer>();
    QFile config("VelmoConfig.cfg");
    if (!config.open(QIODevice::WriteOnly))
        return nullptr;
    config.write(QByteArray::fromStdString(m_server->ClientConfig()));
    // Closing flushes the text to disk, so start-up does not meet a half-written file.
    config.close();
    // Has to exist before InitInstance(), which does not return while the login dialog is open.
    // The driver's timer keeps firing inside the dialog's modal loop and fills it in from there.
    LoginDriver login(LoginDriver::Action::LogIn);
    // Done() also catches a start-up that succeeded without ever showing the login dialog.
    if (!m_app.InitInstance() || !login.Done())
        return nullptr;
    CMainFrame* frame = m_app.MainFrame();
    if (frame && !QTest::qWaitForWindowExposed(frame))
        return nullptr;
    return frame;
}

// Compares path and query together, so the session id has to match as well. Pages load in the
// background, so callers that expect a request poll this with QTRY_VERIFY.
bool MainFrameTest::Requested(const std::string& path) const
{
    for (const DemoServer::Request& request : m_server->Requests()) {
        if (request.path == path)
            return true;
    }
    return false;
}

std::string MainFrameTest::Reply(const nlohmann::ordered_json& menus, const nlohmann::ordered_json& config)
{
    // Each inner pair starts with a string, so the outer list becomes a JSON object, and
    // ordered_json keeps the keys in the order written. Without a config argument "config" is
    // null, not an empty object.
    const nlohmann::ordered_json reply{{"result", true}, {"sid", "S1"}, {"remark", ""}, {"config", config},
                                       {"menus", menus}};
    return reply.dump();
}

void MainFrameTest::menusAndToolbarFollowTheServerTree()
{
    CMainFrame* frame = Start();
    QVERIFY(frame);
    // The server's entries come before the frame's own in the file and help menus. Ids do not
    // follow the position on screen: 系统公告 stands first with 60002, before 新建订单 with 60001, and the
    // help menu shows 60013 before 60012.
    QCOMPARE(MenuDump::Of(frame->menuBar()),
             (QStringList{U("文件(&F) >"), U("  系统公告 [60002]"), "  ---", U("  新建订单 [60001]")}
              << MenuDump::FileMenuTail()
              << QStringList{U("订单管理 >"), U("  订单录入 [60003]"), U("  订单查询 [60004]"), "  ---", U("  报表 >"),
                             U("    日报表 [60005]"), U("    月报表 [60006]"), U("运单管理 >"), U("  运单打印 [60007]"),
                             U("  标签打印 [60008]"), U("  导入运单 [60009]"), U("财务 >"), U("  账单 [60010]"),
                             U("  对账单下载 [60011]"), U("帮助(&H) >"), U("  官方网站 [60013]"), U("  使用帮助 [60012]")}
              << MenuDump::HelpMenuTail()));
    // A button's id is that of its menu entry plus 2500: 查询 is 62504 for 订单查询 with 60004, and 账单
    // is 62510 for 60010. Entries without a button leave gaps in the numbers.
    QCOMPARE(MenuDump::Of(frame->ToolBar()), (QStringList{"---", U("录单 [62503]"), U("查询 [62504]"), "---",
                                                          U("运单 [62507]"), U("标签 [62508]"), U("账单 [62510]")}));
    QCOMPARE(frame->ToolBar()->toolButtonStyle(), Qt::ToolButtonTextUnderIcon);
    QCOMPARE(frame->ToolBar()->iconSize(), QSize(32, 32));
    // QMainWindow::saveState() identifies toolbars by object name, so another name would no longer
    // match a stored layout.
    QCOMPARE(frame->ToolBar()->objectName(), QString("mainToolBar"));

    // Entries with an icon show it; those without show none.
    for (unsigned id : {60001u, 60002u, 60003u, 60005u, 60012u})
        QVERIFY2(!frame->findChild<QAction*>(QString("command%1").arg(id))->icon().isNull(), qPrintable(QString::number(id)));
    for (unsigned id : {60011u, 60013u})
        QVERIFY(frame->findChild<QAction*>(QString("command%1").arg(id))->icon().isNull());

    // Each icon file was fetched once, into the cache.
    QStringList icons;
    // rfind with position 0 can match only at the start, which makes it a test for the prefix
    // "/ico/".
    for (const DemoServer::Request& request : m_server->Requests()) {
        if (request.path.rfind("/ico/", 0) == 0)
            icons << QString::fromStdString(request.path);
    }
    QStringList distinct = icons;
    distinct.removeDuplicates();
    // Equal sizes mean that removing duplicates removed nothing, so no icon was asked for twice.
    QCOMPARE(icons.size(), distinct.size());
    // The folder is listed by name, so the expected list is alphabetical and says nothing about
    // the order of download.
    QCOMPARE(QDir("ico").entryList(QDir::Files, QDir::Name),
             (QStringList{"bill32.png", "label32.png", "order32.png", "query32.png", "s_bill16.png",
                          "s_help16.ico", "s_import16.png", "s_label16.png", "s_new16.png", "s_notice16.png",
                          "s_order16.png", "s_query16.png", "s_report16.png", "s_waybill16.png", "waybill32.png"}));
    // Fifteen requests for the fifteen files above: an icon that was requested but not stored
    // would make the two differ.
    QCOMPARE(icons.size(), 15);
    frame->close();
}

void MainFrameTest::menuEntriesAndToolbarButtonsOpenTabsWithTheSession()
{
    CMainFrame* frame = Start();
    QVERIFY(frame);
    const std::string sid = Sid();
    // The first tab has the main page, always with "?sid=".
    QTRY_VERIFY(Requested("/cbs/main.php?sid=" + sid));
    // The title comes from the loaded page, so it appears some time after the tab does.
    QTRY_COMPARE(frame->MdiArea()->subWindowList().first()->windowTitle(), U("演示后台首页"));

    // An address with "?" gets "&sid=".
    QVERIFY(ClickMenu(frame->menuBar(), {U("订单管理"), U("订单录入")}));
    QTRY_COMPARE(Tabs(frame).size(), 2);
    // The view knows its address as soon as the tab exists, so this is compared at once, while the
    // request on the next line has to be waited for.
    QCOMPARE(Tabs(frame).last()->GetActiveView()->Url(), m_server->Url("/cbs/page.php?name=order_entry&sid=" + sid));
    QTRY_VERIFY(Requested("/cbs/page.php?name=order_entry&sid=" + sid));
    QTRY_COMPARE(Tabs(frame).last()->windowTitle(), U("订单录入"));
    QCOMPARE(frame->MdiArea()->currentSubWindow(), Tabs(frame).last());
    QCOMPARE(frame->windowTitle(), U("Brenvik - 订单录入"));

    // One without gets "?sid=", also from a nested folder.
    QVERIFY(ClickMenu(frame->menuBar(), {U("订单管理"), U("报表"), U("月报表")}));
    // The tab count is not checked here, but this click and the next add the third and fourth tab,
    // which the count further down relies on.
    QTRY_VERIFY(Requested("/cbs/page.php?name=report_month&sid=" + sid));
    QVERIFY(ClickMenu(frame->menuBar(), {U("文件(&F)"), U("系统公告")}));
    QTRY_VERIFY(Requested("/cbs/page.php?name=notice&sid=" + sid));

    // A toolbar button opens its menu entry's page.
    auto* button = qobject_cast<QToolButton*>(
        frame->ToolBar()->widgetForAction(frame->ToolBar()->findChild<QAction*>("toolbarButton62504")));
    // widgetForAction() gives null for an action that is not on the toolbar.
    QVERIFY(button);
    QTest::mouseClick(button, Qt::LeftButton);
    // Main page, order entry, monthly report, notice and now the query page make five.
    QTRY_COMPARE(Tabs(frame).size(), 5);
    QCOMPARE(Tabs(frame).last()->GetActiveView()->Url(), m_server->Url("/cbs/query.php?sid=" + sid));
    QTRY_COMPARE(Tabs(frame).last()->windowTitle(), U("运单查询"));
    frame->close();
}

void MainFrameTest::openTargetsGoToTheSystemBrowser()
{
    CMainFrame* frame = Start();
    QVERIFY(frame);
    // QDesktopServices keeps only a pointer to the handler, so the recorder has to live until
    // unsetUrlHandler() has been called.
    UrlRecorder recorder;
    QDesktopServices::setUrlHandler("http", &recorder, "Open");
    const int tabs = Tabs(frame).size();
    // The server's own pages get the session id, joined to their query.
    QVERIFY(ClickMenu(frame->menuBar(), {U("财务"), U("对账单下载")}));
    QTRY_COMPARE(recorder.opened.size(), 1);
    // The address already has "?name=statement", so the session id is joined with "&".
    QCOMPARE(recorder.opened.first(), QUrl(QString::fromStdString(m_server->Url("/cbs/page.php?name=statement&sid=" + Sid()))));
    QVERIFY(ClickMenu(frame->menuBar(), {U("帮助(&H)"), U("官方网站")}));
    QTRY_COMPARE(recorder.opened.size(), 2);
    QCOMPARE(recorder.opened.last(), QUrl(QString::fromStdString(m_server->Url("/cbs/page.php?name=site&sid=" + Sid()))));
    // Neither click may have opened a tab as well.
    QCOMPARE(Tabs(frame).size(), tabs);
    QDesktopServices::unsetUrlHandler("http");
    frame->close();
}

namespace {
// Entries whose target is "open": address, and what reaches the system browser (empty:
// nothing). 127.0.0.1:1 is the server's own origin; only its pages get the session id.
const std::vector<std::pair<QString, QString>> kOpenTargets = {
    {"http://127.0.0.1:1/x", "http://127.0.0.1:1/x?sid=S1"},
    {"http://127.0.0.1:1/x?a=1#part", "http://127.0.0.1:1/x?a=1&sid=S1#part"},
    {"HTTPS://example.invalid/y?a=1", "https://example.invalid/y?a=1"},
    {"http://127.0.0.1:2/z", "http://127.0.0.1:2/z"},
    {"file:///etc/passwd", ""},
    {"/usr/bin/xterm", ""},
    {"C:\\Windows\\System32\\cmd.exe", ""},
    {"javascript:alert(1)", ""},
    {"http:relative", ""},
};
} // namespace

void MainFrameTest::openTargetsOtherThanWebAddressesAreRefused_data()
{
    // A row carries only an index. It selects the expected result in kOpenTargets and, added to
    // 60001, the action to trigger.
    QTest::addColumn<int>("entry");
    for (std::size_t i = 0; i < kOpenTargets.size(); ++i)
        QTest::newRow(qPrintable(kOpenTargets[i].first)) << static_cast<int>(i);
}

void MainFrameTest::openTargetsOtherThanWebAddressesAreRefused()
{
    QFETCH(int, entry);
    // Stores the session id that the expected addresses end in, as in "?sid=S1".
    CConfigData::SaveLogin("demo", "S1");
    auto frame = std::make_unique<CMainFrame>();
    nlohmann::ordered_json entries = nlohmann::ordered_json::array();
    // Each row builds the menu with all nine targets, so ids run in list order: index 0 is 60001
    // and index 8 is 60009. The folder "F" around them takes no id.
    for (const auto& [address, opened] : kOpenTargets)
        entries.push_back({{"menu_title", "x"}, {"menu_valid", "Y"}, {"menu_type", "web"},
                           {"menu_src", address.toStdString()}, {"menu_target", "open"}});
    frame->OnCreate(Reply({{"func", {{{"menu_title", "F"}, {"menu_type", "dir"}, {"children", entries}}}}}));
    CallerOrigins::Trust("http://127.0.0.1:1/");
    UrlRecorder recorder;
    // Handlers for the refused schemes too, so an address let through by mistake is recorded here
    // and not opened on the machine running the test. "c" is there because QUrl reads a drive
    // letter before a colon as a scheme.
    for (const char* scheme : {"http", "https", "file", "javascript", "c"})
        QDesktopServices::setUrlHandler(scheme, &recorder, "Open");
    frame->findChild<QAction*>(QString("command%1").arg(60001 + entry))->trigger();
    for (const char* scheme : {"http", "https", "file", "javascript", "c"})
        QDesktopServices::unsetUrlHandler(scheme);
    const QString opened = kOpenTargets[static_cast<std::size_t>(entry)].second;
    // Compared without waiting, so the address has to be handed over during trigger() itself. A
    // refused target must leave the list empty.
    QCOMPARE(recorder.opened, opened.isEmpty() ? QList<QUrl>() : QList<QUrl>{QUrl(opened)});
    // A refused address must not end up in a tab instead.
    QVERIFY(frame->MdiArea()->subWindowList().isEmpty());
}

void MainFrameTest::entryPointsOpenPages()
{
    CMainFrame* frame = Start();
    QVERIFY(frame);
    const std::string sid = Sid();
    // Written without a session id, to show which entry point adds one: WM_OPEN_PAGE_URL does,
    // WM_OPEN_URL below does not.
    const std::string notice = m_server->Url("/cbs/page.php?name=notice");

    // Posted from another thread, as the libraries given the frame may do.
    std::thread([frame, notice] {
        // postEvent() takes ownership of the event, hence new, and delivers it later in the
        // frame's own thread, hence the wait after it.
        QCoreApplication::postEvent(frame, new FrameMessageEvent(WM_OPEN_PAGE_URL, notice));
    }).join();
    QTRY_COMPARE(Tabs(frame).size(), 2);
    QCOMPARE(Tabs(frame).last()->GetActiveView()->Url(), notice + "&sid=" + sid);

    // A page request without an address opens nothing. sendEvent() is synchronous and takes no
    // ownership, so a local event will do and the count can be compared at once.
    FrameMessageEvent none(WM_OPEN_PAGE_URL);
    QCoreApplication::sendEvent(frame, &none);
    QCOMPARE(Tabs(frame).size(), 2);

    FrameMessageEvent openUrl(WM_OPEN_URL, m_server->Url("/cbs/label.php"));
    QCoreApplication::sendEvent(frame, &openUrl);
    QCOMPARE(Tabs(frame).size(), 3);
    // The address arrives as it was sent, with no session id joined to it.
    QCOMPARE(Tabs(frame).last()->GetActiveView()->Url(), m_server->Url("/cbs/label.php"));
    QTRY_VERIFY(Requested("/cbs/label.php"));

    FrameMessageEvent newPage(WM_NEW_PAGE);
    QCoreApplication::sendEvent(frame, &newPage);
    QCOMPARE(Tabs(frame).size(), 4);
    QVERIFY(Tabs(frame).last()->GetActiveView()->Url().empty());
    QCOMPARE(Tabs(frame).last()->windowTitle(), U("页面加载中..."));
    frame->close();
}

void MainFrameTest::onlyTheActiveTabCanBeClosedByItsTab()
{
    CMainFrame* frame = Start();
    QVERIFY(frame);
    // Two blank pages beside the main page give three tabs, the newest in front.
    for (int i = 0; i < 2; ++i) {
        FrameMessageEvent newPage(WM_NEW_PAGE);
        QCoreApplication::sendEvent(frame, &newPage);
    }
    auto* tabs = frame->findChild<QTabBar*>("pageTabs");
    QCOMPARE(tabs->count(), 3);
    // Gives one value per tab, false where a tab has no button at all. It asks the tab bar anew at
    // each call, so QTRY_COMPARE can poll it.
    const auto closeButtons = [tabs] {
        QList<bool> visible;
        for (int i = 0; i < tabs->count(); ++i)
            visible << (tabs->tabButton(i, QTabBar::RightSide) && tabs->tabButton(i, QTabBar::RightSide)->isVisible());
        return visible;
    };
    QTRY_COMPARE(closeButtons(), QList<bool>({false, false, true}));
    tabs->setCurrentIndex(0);
    QTRY_COMPARE(closeButtons(), QList<bool>({true, false, false}));
    // The front tab's button closes it; the next one in front gets the button.
    QTest::mouseClick(tabs->tabButton(0, QTabBar::RightSide), Qt::LeftButton);
    QTRY_COMPARE(tabs->count(), 2);
    QTRY_COMPARE(closeButtons().count(true), 1);
    // Which of the two remaining tabs comes to the front is left open; the one visible button just
    // has to be on it.
    QVERIFY(closeButtons()[tabs->currentIndex()]);
    frame->close();
}

void MainFrameTest::statusBarShowsIdleTextAndLockKeys()
{
    CMainFrame* frame = Start();
    QVERIFY(frame);
    // The order is caps, num, scroll. A lock that is off shows as an empty text.
    const auto indicators = [frame] {
        return QStringList{frame->findChild<QLabel*>("capsLockIndicator")->text(),
                           frame->findChild<QLabel*>("numLockIndicator")->text(),
                           frame->findChild<QLabel*>("scrollLockIndicator")->text()};
    };
    // A failing QVERIFY in here marks the case as failed but returns only from the lambda, not
    // from the case.
    const auto setLock = [](const char* indicator, bool on) { QVERIFY(SetLockIndicator(indicator, on)); };
    // The locks belong to the display and not to the client, so the case starts from a known state
    // and switches them off again at the end.
    for (const char* indicator : {"Caps Lock", "Num Lock", "Scroll Lock"})
        setLock(indicator, false);

    QVERIFY(frame->findChild<QLabel*>("idleMessage")->isVisible());
    QCOMPARE(frame->findChild<QLabel*>("idleMessage")->text(), U("就绪"));
    QTRY_COMPARE(indicators(), QStringList({"", "", ""}));
    setLock("Caps Lock", true);
    QTRY_COMPARE(indicators(), QStringList({"CAP", "", ""}));
    setLock("Num Lock", true);
    setLock("Scroll Lock", true);
    QTRY_COMPARE(indicators(), QStringList({"CAP", "NUM", "SCRL"}));
    setLock("Caps Lock", false);
    QTRY_COMPARE(indicators(), QStringList({"", "NUM", "SCRL"}));
    for (const char* indicator : {"Num Lock", "Scroll Lock"})
        setLock(indicator, false);
    frame->close();
}

void MainFrameTest::ctrlNOpensBlankPage()
{
    CMainFrame* frame = Start();
    QVERIFY(frame);
    // The main page opened by start-up is the one page counted so far.
    QCOMPARE(g_nOpenPages, 1);
    // Keyboard shortcuts work only in the active window, so the key press has to wait for
    // activation.
    frame->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(frame));
    QTest::keyClick(frame, Qt::Key_N, Qt::ControlModifier);
    QTRY_COMPARE(Tabs(frame).size(), 2);
    CVelmoView* view = Tabs(frame).last()->GetActiveView();
    QCOMPARE(Tabs(frame).last()->windowTitle(), U("页面加载中..."));
    QVERIFY(view->Handler());
    // A blank page has its handler from the start, but no browser until it is given an address.
    QVERIFY(!view->Handler()->GetBrowser());
    QCOMPARE(g_nOpenPages, 2);
    QCOMPARE(frame->windowTitle(), U("Brenvik - 页面加载中..."));
    frame->close();
}

void MainFrameTest::serverSettings_data()
{
    QTest::addColumn<QStringList>("pairs");
    QTest::addColumn<int>("interval");      // as stored
    QTest::addColumn<int>("timer");         // as the timer runs; 0: not running
    QTest::addColumn<QString>("mainUrl");
    QTest::addColumn<QString>("queryUrl");

    // The value is in seconds and is stored in milliseconds: "30" gives 30000.
    QTest::newRow("pulse and addresses") << QStringList{"pulse", "30", "main_url", "http://m/", "query_url", "http://q/"}
                                         << 30000 << 30000 << "http://m/" << "http://q/";
    // Blanks and a plus sign are skipped and reading stops at the "s": 45, so 45000.
    QTest::newRow("leading digits after blanks and sign") << QStringList{"pulse", "  +45s"} << 45000 << 45000 << ""
                                                          << "";
    // Text without digits counts as 0, yet the timer runs, at 10 ms. The rows further down also
    // store 0, but there no "pulse" was applied and the timer stays off.
    QTest::newRow("no digits: the shortest interval") << QStringList{"pulse", "abc"} << 0 << 10 << "" << "";
    QTest::newRow("negative: the longest interval") << QStringList{"pulse", "-5"} << -5000 << INT_MAX << "" << "";
    QTest::newRow("a key twice: the last wins") << QStringList{"pulse", "1", "main_url", "http://a/", "pulse", "2",
                                                               "main_url", "http://b/"}
                                                << 2000 << 2000 << "http://b/" << "";
    // Three strings do not form pairs, so even the complete pair "pulse", "30" is dropped.
    QTest::newRow("an odd list applies nothing") << QStringList{"pulse", "30", "main_url"} << 0 << 0 << "" << "";
    // Keys are case-sensitive: "PULSE" is not "pulse".
    QTest::newRow("other keys are ignored") << QStringList{"PULSE", "30", "label", "x"} << 0 << 0 << "" << "";
}

void MainFrameTest::serverSettings()
{
    QFETCH(QStringList, pairs);
    QFETCH(int, interval);
    QFETCH(int, timer);
    QFETCH(QString, mainUrl);
    QFETCH(QString, queryUrl);
    CMainFrame frame;
    std::vector<std::string> list;
    for (const QString& text : pairs)
        list.push_back(text.toStdString());
    frame.ApplyServerConfig(list);
    QCOMPARE(frame.KeepAliveInterval(), interval);
    auto* keepAlive = frame.findChild<KeepAlive*>("keepAlive");
    QCOMPARE(keepAlive->IsRunning(), timer != 0);
    // Interval() has to give 0 for a timer that is not running.
    QCOMPARE(keepAlive->Interval(), timer);
    // The addresses are kept in the singleton and not in the frame, so rows that expect empty ones
    // count on init() leaving nothing of the row before.
    QCOMPARE(CConfigData::GetInstance()->GetMainUrl(), mainUrl.toStdString());
    QCOMPARE(CConfigData::GetInstance()->GetQueryUrl(), queryUrl.toStdString());
    frame.close();
    // Closing the frame has to stop the timer even though the frame object still exists.
    QVERIFY(!keepAlive->IsRunning());
}

void MainFrameTest::unreadableLoginReplyGivesNoMenus()
{
    CMainFrame frame;
    frame.OnCreate("this is no reply");
    frame.show();
    QVERIFY(QTest::qWaitForWindowExposed(&frame));
    // A child of a hidden window is never visible, so this says something only because the frame
    // was shown first.
    QVERIFY(!frame.menuBar()->isVisible());
    QVERIFY(!frame.ToolBar());
    QVERIFY(!frame.findChild<KeepAlive*>("keepAlive")->IsRunning());
}

void MainFrameTest::windowStateKeptUnderVelmo()
{
    CMainFrame* frame = Start();
    QVERIFY(frame);
    // Moves the toolbar away from its default side, so the stored state differs from that of an
    // untouched frame.
    frame->addToolBar(Qt::LeftToolBarArea, frame->ToolBar());
    // Taken before close(), which is what writes the settings compared below.
    const QByteArray state = frame->saveState();
    frame->close();
    QSettings settings("VELMO", "Velmo");
    QCOMPARE(settings.value("MainFrame/state").toByteArray(), state);
    QVERIFY(!settings.value("MainFrame/geometry").toByteArray().isEmpty());
}

VELMO_GUI_TEST(MainFrameTest);

#include "MainFrameTest.moc"
