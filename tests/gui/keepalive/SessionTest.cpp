// The keep-alive in the running client, logged in to the demo back end: notices and their
// clicks, an expired session with its re-login, a second start during it, a cancelled
// re-login, a server that goes away and comes back. Each case starts the client anew.
#include "ClientTestProcess.h"
#include "ClientWorld.h"
#include "ModalUser.h"
#include "VisibleNotices.h"
#include "app/VelmoApp.h"
#include "config/ConfigData.h"
#include "libs/FrameMessageEvent.h"
#include "mainframe/MainFrame.h"
#include "pages/VelmoView.h"

#include <QElapsedTimer>
#include <QLabel>
#include <QMdiArea>
#include <QProcess>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <memory>

// Qt Test runs init before a case and cleanup after it, and the cases work on the members at the
// end of the class. init makes the ModalUser, then StartLoggedIn brings up the server, the main
// window and its timer, so a case has to call it before it touches m_world, m_frame or m_timer.
// Answers are scripted before the server is told to expire the sessions, since the next pulse may
// already bring up the box.
class SessionTest : public QObject {
    Q_OBJECT
public:
    explicit SessionTest(CVelmoApp& app) : m_app(app) {}

private:
    // Starts the client against a demo back end started with serverArguments and logs in.
    void StartLoggedIn(const std::vector<std::string>& serverArguments)
    {
        // The back end has to run before the login on the next line, which also needs the
        // ModalUser from init.
        m_world = std::make_unique<ClientWorld>(serverArguments);
        m_frame = LoggedInMainFrame(m_app, *m_user);
        QVERIFY(m_frame);
        QTRY_VERIFY(m_frame->isVisible());
        m_timer = m_frame->findChild<QTimer*>("keepAliveTimer");
        QVERIFY(m_timer);
    }

private slots:
    void init()
    {
        ClientTestProcess::StartCase();
        m_user = std::make_unique<ModalUser>();
        // A box that a case did not foresee is answered too instead of blocking the run, and the
        // checks on Texts() bring it to light.
        m_user->AnswerAnyWith(QMessageBox::Ok);
    }

    void cleanup()
    {
        ClientTestProcess::EndCase();
        m_user.reset();
        m_world.reset();
    }

    void noticesShowInOrderAndAClickOpensAPage()
    {
        StartLoggedIn({"--pulse", "2", "--no-welcome"});
        // The pulse of 2 seconds given to the server reaches the client as 2000 milliseconds.
        QCOMPARE(m_frame->KeepAliveInterval(), 2000);
        QVERIFY(m_timer->isActive());
        QCOMPARE(m_timer->interval(), 2000);

        const std::string noticeUrl = m_world->Url("/cbs/page.php?name=notice");
        nlohmann::json notices = nlohmann::json::array();
        notices.push_back({{"title", "第一条"}, {"content", "内容一"}, {"url", ""}, {"type", "info"}});
        // The notice in the middle is the one with an address, so the click on popups[1] also
        // shows that the right notice's address is opened.
        notices.push_back({{"title", "第二条"}, {"content", "内容二"}, {"url", noticeUrl}, {"type", "info"}});
        notices.push_back({{"title", "第三条"}, {"content", "内容三"}, {"url", ""}, {"type", "warning"}});
        QVERIFY(m_world->Server().Control({{"notices", notices}}));

        QList<NoxtelPopup*> popups;
        // The assignment inside the macro runs again at each poll, so popups ends up holding the
        // three notices that the loop below reads.
        QTRY_COMPARE_WITH_TIMEOUT((popups = VisibleNotices()).size(), 3, 10000);
        const char* titles[] = {"第一条", "第二条", "第三条"};
        const char* contents[] = {"内容一", "内容二", "内容三"};
        for (int i = 0; i < 3; ++i) {
            QCOMPARE(popups[i]->findChild<QLabel*>("noticeTitle")->text(), QString::fromUtf8(titles[i]));
            QCOMPARE(popups[i]->findChild<QLabel*>("noticeContent")->text(), QString::fromUtf8(contents[i]));
        }

        const int pagesBefore = static_cast<int>(ClientWorld::Views(m_frame).size());
        QTest::mouseClick(popups[1], Qt::LeftButton);
        QTRY_COMPARE(static_cast<int>(ClientWorld::Views(m_frame).size()), pagesBefore + 1);
        // The address already has a query, so the session goes on with an ampersand:
        // page.php?name=notice becomes page.php?name=notice&sid= and the id.
        const std::string expected = noticeUrl + "&sid=" + ClientWorld::SessionId();
        QCOMPARE(ClientWorld::ActiveView(m_frame)->Url(), expected);
        QTRY_VERIFY_WITH_TIMEOUT(m_world->PageRequested("/cbs/page.php?name=notice&sid=" + ClientWorld::SessionId()),
                                 30000);
    }

    void expiredSessionAsksOnceAndALoginBringsTheWindowBack()
    {
        StartLoggedIn({"--pulse", "1", "--no-welcome"});
        QCoreApplication::postEvent(m_frame, new FrameMessageEvent(WM_OPEN_PAGE_URL, m_world->Url("/cbs/page.php?name=orders")));
        QTRY_COMPARE(ClientWorld::Views(m_frame).size(), 2);
        // A QPointer turns null when its view is deleted, so pages that were closed and opened
        // again cannot pass for the old ones.
        QList<QPointer<CVelmoView>> views;
        std::vector<std::string> addresses;
        for (CVelmoView* view : ClientWorld::Views(m_frame)) {
            views.append(view);
            addresses.push_back(view->Url());
        }
        const std::string oldSession = ClientWorld::SessionId();
        const std::size_t versionChecks = m_world->CallsOf("global.version").size();

        // Starts as false, so the check below passes only if the box came up while the window was
        // visible.
        bool shownWithTheBox = false;
        bool hiddenAtLogin = true;
        m_user->Ok([&] { shownWithTheBox = m_frame->isVisible(); });
        m_user->LogIn([&] { hiddenAtLogin = !m_frame->isVisible(); });
        QVERIFY(m_world->Server().Control({{"expire_sessions", true}}));

        QTRY_VERIFY_WITH_TIMEOUT(m_user->Done(), 20000);
        QTRY_VERIFY(m_frame->isVisible());
        // A list of one: several pulses may fall into the re-login, but the user is asked once.
        QCOMPARE(m_user->Texts(), QStringList{QString::fromUtf8("会话已失效，请重新登录！")});
        QCOMPARE(m_user->Titles(), QStringList{"Brenvik"});
        QVERIFY(shownWithTheBox);
        QVERIFY(hiddenAtLogin);
        // A re-login checks no version.
        QCOMPARE(m_world->CallsOf("global.version").size(), versionChecks);

        // The same pages, untouched.
        QCOMPARE(ClientWorld::Views(m_frame).size(), views.size());
        for (int i = 0; i < views.size(); ++i) {
            QVERIFY(views[i]);
            QCOMPARE(ClientWorld::Views(m_frame)[i], views[i].data());
            QCOMPARE(views[i]->Url(), addresses[static_cast<std::size_t>(i)]);
        }
        // The keep-alive goes on, with the new session.
        const std::string newSession = ClientWorld::SessionId();
        QVERIFY(newSession != oldSession);
        QVERIFY(m_timer->isActive());
        QCOMPARE(m_timer->interval(), 1000);
        const std::string newRequest = "style=json&func=user.active&sid=" + newSession;
        // The last call is compared, since earlier ones carry the old session; one with the new id
        // proves that the timer's requests took it over.
        QTRY_VERIFY_WITH_TIMEOUT(m_world->CallsOf("user.active").back() == newRequest, 10000);
        QCOMPARE(m_user->Texts().size(), 1);
    }

    // The hidden main window carries the instance mark as well, but only the login dialog
    // on screen may come forward.
    void secondStartDuringReloginRaisesTheLoginDialog()
    {
        StartLoggedIn({"--pulse", "1", "--no-welcome"});
        bool dialogRestored = false;
        bool frameStayedHidden = false;
        // Differs from the expected 0 until the second process has really ended.
        int secondExit = -1;
        m_user->Ok();
        m_user->LogIn([&] {
            QWidget* dialog = QApplication::activeModalWidget();
            dialog->showMinimized();
            QTRY_VERIFY(dialog->isMinimized());
            QProcess second;
            second.start(VELMO_BINARY_DIR "/src/app/velmo", {});
            // Polling the state keeps this client's event loop running, which waiting inside
            // QProcess would block.
            QTRY_VERIFY_WITH_TIMEOUT(second.state() == QProcess::NotRunning, 20000);
            secondExit = second.exitCode();
            QTRY_VERIFY(!dialog->isMinimized());
            dialogRestored = dialog->isVisible();
            frameStayedHidden = m_frame->isHidden();
        });
        QVERIFY(m_world->Server().Control({{"expire_sessions", true}}));

        QTRY_VERIFY_WITH_TIMEOUT(m_user->Done(), 40000);
        QCOMPARE(secondExit, 0);
        QVERIFY(dialogRestored);
        QVERIFY(frameStayedHidden);
        QTRY_VERIFY(m_frame->isVisible());
    }

    void cancelledReloginEndsTheProgram()
    {
        StartLoggedIn({"--pulse", "1", "--no-welcome"});
        // Turns null with the window's deletion, which m_frame would not show; m_frame must not be
        // used after that.
        QPointer<CMainFrame> frame = m_frame;
        m_user->Ok();
        m_user->CancelLogin();
        QVERIFY(m_world->Server().Control({{"expire_sessions", true}}));

        // The program's own event loop must end by itself.
        bool stuck = false;
        // A way out of exec() if the program does not end: after a minute the loop is left with
        // 99, and stuck tells this from an end of its own.
        QTimer::singleShot(60000, [&] {
            stuck = true;
            QCoreApplication::exit(99);
        });
        const int exitCode = QCoreApplication::exec();
        QVERIFY(!stuck);
        QCOMPARE(exitCode, 0);
        QVERIFY(m_user->Done());
        QTRY_VERIFY(frame.isNull());
        QCOMPARE(m_user->Texts(), QStringList{QString::fromUtf8("会话已失效，请重新登录！")});
    }

    void serverAwayShowsNothingAndTheKeepAliveResumes()
    {
        StartLoggedIn({"--pulse", "1", "--no-welcome"});
        // One call must have come through first, so that the silence later is due to the stopped
        // relay.
        QTRY_VERIFY_WITH_TIMEOUT(!m_world->CallsOf("user.active").empty(), 10000);

        m_world->Relay().Stop();
        // Taken after the stop, as calls may still arrive before it.
        const std::size_t before = m_world->CallsOf("user.active").size();
        QSignalSpy ticks(m_timer, &QTimer::timeout);
        // The longest the window went without handling events meanwhile.
        QElapsedTimer sinceLast;
        qint64 longestPause = 0;
        QTimer probe;
        // restart() returns the milliseconds since the last probe, so a loop that is blocked for
        // 700 ms yields a pause of about 700, over the limit of 500.
        connect(&probe, &QTimer::timeout, this, [&] { longestPause = std::max(longestPause, sinceLast.restart()); });
        sinceLast.start();
        probe.start(10);
        QTRY_VERIFY_WITH_TIMEOUT(ticks.count() >= 3, 10000);
        probe.stop();
        QVERIFY2(longestPause < 500, qPrintable(QString::number(longestPause)));
        QCOMPARE(m_world->CallsOf("user.active").size(), before);

        // The window stays usable.
        const qsizetype pages = ClientWorld::Views(m_frame).size();
        QCoreApplication::postEvent(m_frame, new FrameMessageEvent(WM_NEW_PAGE));
        QTRY_COMPARE(ClientWorld::Views(m_frame).size(), pages + 1);

        m_world->Relay().Start();
        QTRY_VERIFY_WITH_TIMEOUT(m_world->CallsOf("user.active").size() > before, 10000);
        QVERIFY(m_timer->isActive());
        QVERIFY(m_user->Texts().isEmpty());
        QVERIFY(m_frame->isVisible());
    }

private:
    CVelmoApp& m_app;
    std::unique_ptr<ClientWorld> m_world;
    std::unique_ptr<ModalUser> m_user;
    // Not owned here: set anew by StartLoggedIn and valid while the window lives.
    CMainFrame* m_frame = nullptr;
    // A child of m_frame, found by name, and gone with it.
    QTimer* m_timer = nullptr;
};

VELMO_GUI_TEST(SessionTest);

#include "SessionTest.moc"
