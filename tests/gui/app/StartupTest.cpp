// Start-up and the first login, each case as a new start of the client, in a fresh working
// folder and a fresh temporary folder.
#include "EventLoopWait.h"
#include "app/AboutDialog.h"
#include "app/VelmoApp.h"
#include "config/ConfigData.h"
#include "mainframe/MainFrame.h"
#include "pages/ChildFrame.h"
#include "pages/VelmoView.h"
#include "platform/SystemPaths.h"
#include "platform/UpdateLock.h"

#include "ClientTestProcess.h"
#include "DemoServer.h"
#include "LoginDriver.h"
#include "ModalUser.h"
#include "PageTabs.h"

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalSocket>
#include <QAbstractButton>
#include <QAction>
#include <QLabel>
#include <QPushButton>
#include <QMdiArea>
#include <QMessageBox>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// Hidden entries are listed too and the names are sorted, so an empty list means nothing at all
// was left behind, and two listings can be compared directly. QDir gives the same empty list for a
// folder that does not exist, so a case that expects emptiness has to know the folder is there.
QStringList Entries(const QString& path)
{
    return QDir(path).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name);
}

// The client's configuration for the demo back end, in the working folder.
bool WriteDemoConfig(const DemoServer& server)
{
    QFile config("VelmoConfig.cfg");
    // A write that stores nothing returns 0 and counts as a failure here, as does one that returns
    // -1.
    return config.open(QIODevice::WriteOnly) && config.write(QByteArray::fromStdString(server.ClientConfig())) > 0;
}

} // namespace

// The cases run the client's start inside the test process, on the one application object they
// share. InitInstance() shows modal dialogs before it returns, so the ModalUser or LoginDriver
// that answers them is set up before the call, and Done() is checked after it. Two cases also
// start the real client program as a second process beside this one.
class StartupTest : public QObject {
    Q_OBJECT
public:
    explicit StartupTest(CVelmoApp& app) : m_app(app) {}

public slots:
    // Where QDesktopServices would send a file address: recorded instead.
    void RecordOpenedUrl(const QUrl& url) { m_openedUrls << url; }

private slots:
    void init()
    {
        ClientTestProcess::StartCase();
        m_workDir = ClientTestProcess::WorkFolder();
        m_tempDir = ClientTestProcess::TempFolder();
    }

    void cleanup() { ClientTestProcess::EndCase(); }

    // Another local user made the client's temporary folder first, open to everyone.
    void temporaryFolderOpenToOthersRefusesTheStart()
    {
        const QString folder = m_tempDir + "/velmo-" + QString::number(geteuid());
        QVERIFY(QDir().mkpath(folder));
        // This sets mode 0707: everything for the owner and for others, nothing for the group. It
        // is set explicitly because the mode mkpath() gives depends on the umask.
        QVERIFY(QFile::setPermissions(folder, QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther
                                                  | QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                                  | QFileDevice::ExeOwner));
        ModalUser user;
        user.Ok();
        QVERIFY(!m_app.InitInstance());

        // The text puts a slash after %1, so folder is passed without one: .../velmo-1000 is shown
        // as .../velmo-1000/.
        QCOMPARE(user.Texts(), QStringList{QString::fromUtf8("临时文件夹 %1/ 不安全：它必须属于当前用户，且其他用户不能访问。")
                                               .arg(folder)});
        // The refusal has to come before the client writes anything, in its working folder or in
        // the refused one.
        QVERIFY(Entries(m_workDir).isEmpty());
        QCOMPARE(Entries(folder), QStringList());
    }

    void updateLockHeldRefusesWithoutCreatingAnything()
    {
        QProcess holder;
        // flock runs the command only once it has the lock, so the word "held" arriving proves the
        // lock is taken. The sleep keeps it taken while the client tries to start.
        holder.start("flock", {"-x", QString::fromStdString(UpdateLock::SharedPath()), "-c", "echo held; sleep 60"});
        QVERIFY(holder.waitForReadyRead(5000));
        // Listed after the lock is taken, because flock creates a lock file that is not there yet,
        // and that must not be counted against the client.
        const QStringList tempBefore = Entries(m_tempDir);

        ModalUser user;
        user.Ok();
        QVERIFY(!m_app.InitInstance());

        QCOMPARE(user.Texts(), QStringList{QString::fromUtf8("客户程序正在更新！")});
        QCOMPARE(user.Titles(), QStringList{"Brenvik"});
        QVERIFY(Entries(m_workDir).isEmpty());
        QCOMPARE(Entries(m_tempDir), tempBefore);
        holder.kill();
        holder.waitForFinished();
    }

    // The folders and settings are in place while the login dialog asks; closing it ends
    // the start without a main window.
    void firstStartCreatesWorkingFolders()
    {
        // The lambda holds the checks that must see the client while the login dialog is open. A
        // QCOMPARE that fails inside it returns from the lambda only, but Qt Test still marks the
        // case as failed.
        LoginDriver login(LoginDriver::Action::Cancel, [this] {
            // The comparison is exact, so a configuration file written by now would fail it.
            // "Update" comes first because the sort is case-sensitive and puts capitals before
            // small letters.
            QCOMPARE(Entries(m_workDir), (QStringList{"Update", "bgImg", "download", "ico", "log"}));
            QVERIFY(QDir(m_tempDir + "/velmo-" + QString::number(geteuid()) + "/pdfdownload").exists());
            QCOMPARE(CConfigData::GetInstance()->GetLocalVersion(), CVelmoApp::VersionText().toStdString());
            // This case writes no configuration, so this is the address the client uses when none
            // is given.
            QCOMPARE(CConfigData::GetInstance()->GetInterfaceUrl(),
                     std::string("http://127.0.0.1:8765/cbs/interface.php"));
        });
        QVERIFY(!m_app.InitInstance());
        QVERIFY(login.Done());
        QVERIFY(!m_app.MainFrame());
        // A null MainFrame() only says that the application holds no frame; the loop also finds
        // one that was made and left behind.
        for (QWidget* window : QApplication::topLevelWidgets())
            QVERIFY(!qobject_cast<CMainFrame*>(window));
    }

    void storedVersionAndServerWin()
    {
        QFile config(m_workDir + "/VelmoConfig.cfg");
        QVERIFY(config.open(QIODevice::WriteOnly));
        config.write("[ConfigData]\r\nLocalVersion=3.5.7\r\n[ServerUrlInfo]\r\nServerUrl = erp.example.com:8080\r\n");
        // Closing flushes the buffered text to disk before the client reads it.
        config.close();

        LoginDriver login(LoginDriver::Action::Cancel, [] {
            QCOMPARE(CConfigData::GetInstance()->GetLocalVersion(), std::string("3.5.7"));
            QCOMPARE(CConfigData::GetInstance()->GetInterfaceUrl(),
                     std::string("http://erp.example.com:8080/cbs/interface.php"));
        });
        QVERIFY(!m_app.InitInstance());
        QVERIFY(login.Done());
    }

    // After the login: the marked main window, maximised, with the first page tab on the
    // main page.
    void loginShowsMarkedMaximisedFrameWithMainPage()
    {
        DemoServer server;
        CMainFrame* frame = StartLoggedIn(server);
        QVERIFY(frame);
        QVERIFY(frame->windowState() & Qt::WindowMaximized);
        QCOMPARE(frame->property("Brenvik").toInt(), 0x1111);

        const QList<CChildFrame*> tabs = Tabs(frame);
        QCOMPARE(tabs.size(), 1);
        const std::string sid = CConfigData::GetInstance()->GetSessionId();
        QVERIFY(!sid.empty());
        QCOMPARE(tabs.first()->GetActiveView()->Url(), server.Url("/cbs/main.php") + "?sid=" + sid);
        // The first page is made before the window shows; its tab must still fill the area.
        QTRY_VERIFY(tabs.first()->isMaximized());
        QCOMPARE(tabs.first()->size(), frame->MdiArea()->viewport()->size());
        frame->close();
    }

    void aboutBoxFromTheHelpMenu()
    {
        DemoServer server;
        CMainFrame* frame = StartLoggedIn(server);
        QVERIFY(frame);

        QString caption;
        QStringList lines;
        ModalUser user;
        // Queued before the menu action is triggered, since the values it collects are compared as
        // soon as trigger() returns.
        user.Then<CAboutDlg>([&](CAboutDlg* about) {
            caption = about->windowTitle();
            for (QLabel* label : about->findChildren<QLabel*>())
                if (!label->text().isEmpty())
                    lines << label->text();
            QPushButton* ok = about->findChild<QPushButton*>("okButton");
            QCOMPARE(ok->text(), QString::fromUtf8("确定"));
            QTest::mouseClick(ok, Qt::LeftButton);
        });
        frame->findChild<QAction*>("aboutAction")->trigger();
        QCOMPARE(caption, QString::fromUtf8("关于"));
        QCOMPARE(lines.size(), 2);
        QVERIFY(lines.first().contains(CVelmoApp::VersionText()));
        QVERIFY(!QApplication::activeModalWidget());
        frame->close();
    }

    void helpMenuOpensTheLogFolder()
    {
        DemoServer server;
        CMainFrame* frame = StartLoggedIn(server);
        QVERIFY(frame);
        // Qt calls the handler by name, so RecordOpenedUrl must remain a slot that takes a QUrl.
        // The handler applies to the whole process and is therefore removed right after the
        // action.
        QDesktopServices::setUrlHandler("file", this, "RecordOpenedUrl");
        frame->findChild<QAction*>("openLogFolderAction")->trigger();
        QDesktopServices::unsetUrlHandler("file");
        const QString folder = ClientTestProcess::StateFolder() + "/velmo/";
        QCOMPARE(m_openedUrls, QList<QUrl>{QUrl::fromLocalFile(folder)});
        QFile log(folder + "velmo.log");
        QVERIFY(log.open(QIODevice::ReadOnly));
        const QString firstLine = QString::fromUtf8(log.readLine());
        QVERIFY2(firstLine.contains(" INFO  app: Velmo " + CVelmoApp::VersionText() + " starts in "), qPrintable(firstLine));
        frame->close();
    }

    void secondStartHandsOverToTheFirst()
    {
        DemoServer server;
        CMainFrame* frame = StartLoggedIn(server);
        QVERIFY(frame);
        frame->showMinimized();
        // The window must really be minimised before the second client starts, or the later check
        // that it is restored would pass without any handover.
        QTRY_VERIFY(frame->isMinimized());

        QProcess second;
        second.setWorkingDirectory(m_workDir);
        second.start(VELMO_BINARY_DIR "/src/app/velmo", {});
        QVERIFY(second.waitForStarted());
        // The first instance must keep serving events while the second one talks to it.
        QTRY_VERIFY_WITH_TIMEOUT(second.state() == QProcess::NotRunning, 20000);
        QCOMPARE(second.exitStatus(), QProcess::NormalExit);
        QCOMPARE(second.exitCode(), 0);
        QTRY_VERIFY(!frame->isMinimized());
        QVERIFY(frame->isVisible());
        frame->close();
    }

    // A client killed while it ran leaves its channel behind: the next start takes the
    // name over instead of handing over to nobody, and the channel it makes is this user's
    // alone, in the user's own folder.
    void channelLeftByAKilledClientDoesNotStopTheStart()
    {
        const QString channel = QString::fromStdString(SystemPaths::UserTempFolder()) + "Brenvik";
        QProcess killed;
        killed.setWorkingDirectory(m_workDir);
        killed.start(VELMO_BINARY_DIR "/src/app/velmo", {});
        QVERIFY(killed.waitForStarted());
        // The channel's file appearing shows that the client has got as far as making it; killed
        // earlier, it would leave nothing behind.
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(channel).exists(), 20000);
        killed.kill();
        QVERIFY(killed.waitForFinished());
        // These checks prove the starting point: the file is still there, but nobody answers on
        // it.
        QVERIFY(QFileInfo(channel).exists());
        QLocalSocket nobody;
        nobody.connectToServer(channel);
        QVERIFY(!nobody.waitForConnected(1000));

        bool answered = false;
        // Zeroed so that a failed lstat() leaves a mode that does not pass S_ISSOCK below.
        struct stat info = {};
        LoginDriver login(LoginDriver::Action::Cancel, [&] {
            QLocalSocket socket;
            socket.connectToServer(channel);
            answered = socket.waitForConnected(1000);
            // Read while the client is still running. lstat() does not follow links, so a link to
            // a socket would not pass as the channel.
            lstat(channel.toLocal8Bit().constData(), &info);
        });
        QVERIFY(!m_app.InitInstance());
        QVERIFY(login.Done());
        QVERIFY(answered);
        QVERIFY(S_ISSOCK(info.st_mode));
        QCOMPARE(info.st_uid, geteuid());
        // No group or other bit may be set: 0700 leaves 0 and passes, 0755 leaves 055 and fails.
        QCOMPARE(info.st_mode & (S_IRWXG | S_IRWXO), 0u);
    }

private:
    // Starts the client against server and logs in as the demo user: the shown main
    // frame, or null when any step fails.
    CMainFrame* StartLoggedIn(const DemoServer& server)
    {
        // Failures are returned as null because QVERIFY can only be used in a function that
        // returns void; callers verify the frame themselves.
        if (!WriteDemoConfig(server))
            return nullptr;
        LoginDriver login(LoginDriver::Action::LogIn);
        if (!m_app.InitInstance() || !login.Done())
            return nullptr;
        CMainFrame* frame = m_app.MainFrame();
        if (!frame || !EventLoopWait::Until([frame] { return frame->isVisible(); }))
            return nullptr;
        return frame;
    }

    CVelmoApp& m_app;
    QString m_workDir;
    QString m_tempDir;
    // Not cleared between cases. The comparison with a single address holds because one case alone
    // installs the handler.
    QList<QUrl> m_openedUrls;
};

VELMO_GUI_TEST(StartupTest);

#include "StartupTest.moc"
