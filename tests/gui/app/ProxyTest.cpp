#include "app/VelmoApp.h"
#include "config/ConfigData.h"
#include "libs/ProxyLoginDlg.h"
#include "login/LoginDlg.h"
#include "log/SupportLog.h"
#include "mainframe/MainFrame.h"
#include "pages/ChildFrame.h"

#include "ClientTestProcess.h"
#include "DemoServer.h"
#include "ModalUser.h"
#include "PageTabs.h"
#include "TestProxy.h"

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <string>
#include <vector>

// The browser takes its proxy when it starts, so these cases run in a process whose
// browser has not started before them.
class ProxyTest : public QObject {
    Q_OBJECT
public:
    explicit ProxyTest(CVelmoApp& app) : m_app(app) {}

private slots:
    void init() { ClientTestProcess::StartCase(); }
    void cleanup() { ClientTestProcess::EndCase(); }

    // A proxy that wants a password, the only way to the server: the user is asked once, and
    // the client's requests and its pages go through with the answer.
    void proxyIsAskedOnceForRequestsAndPages()
    {
        DemoServer server;
        const std::string host = HiddenHost(server);
        TestProxy proxy("clerk:s3cret", {host + "=" + server.Address()});
        QVERIFY(proxy.Port() != 0);
        QVERIFY(WriteConfig(server, proxy));

        // The first request, made before the login dialog shows, asks; the login and the
        // page use the answer.
        ModalUser user;
        QString prompt;
        QString title;
        user.Then<CProxyLoginDlg>([&](CProxyLoginDlg* dialog) {
            prompt = dialog->findChild<QLabel*>("proxyPrompt")->text();
            title = dialog->windowTitle();
            QTest::keyClicks(dialog->findChild<QLineEdit*>("proxyUser"), "clerk");
            QTest::keyClicks(dialog->findChild<QLineEdit*>("proxyPassword"), "s3cret");
            QTest::mouseClick(dialog->findChild<QPushButton*>("proxyOk"), Qt::LeftButton);
        });
        user.LogIn();
        QVERIFY(m_app.InitInstance());
        QVERIFY(user.Done());
        QCOMPARE(prompt, QString::fromStdString("代理服务器 " + proxy.Address() + " 需要用户名和密码"));
        QCOMPARE(title, QString("Brenvik"));

        CMainFrame* frame = m_app.MainFrame();
        QVERIFY(frame);
        const std::string mainPage = "http://" + host + "/cbs/main.php?sid=" + CConfigData::GetInstance()->GetSessionId();
        const auto passed = [&proxy](const std::string& line) {
            const std::vector<std::string> record = proxy.Record();
            return std::find(record.begin(), record.end(), line) != record.end();
        };
        QTRY_VERIFY_WITH_TIMEOUT(passed("GET " + mainPage), 20000);
        const std::string login = "POST http://" + host + "/cbs/interface.php";
        QVERIFY(passed("407 " + login));
        QVERIFY(passed(login));
        // The browser was asked for credentials as well, and took the login's answer.
        QVERIFY(passed("407 GET " + mainPage));
        // No second question: nothing modal is left, and the page shows the server's page.
        QVERIFY(!QApplication::activeModalWidget());
        QTRY_COMPARE_WITH_TIMEOUT(Tabs(frame).first()->windowTitle(), QString::fromUtf8("演示后台首页"), 20000);
        frame->close();

        // The password is kept nowhere: neither in the configuration nor in the support log.
        QFile config("VelmoConfig.cfg");
        QVERIFY(config.open(QIODevice::ReadOnly));
        QVERIFY(!config.readAll().contains("s3cret"));
        QFile log(QString::fromStdString(SupportLog::Folder()) + "/velmo.log");
        QVERIFY(log.open(QIODevice::ReadOnly));
        const QByteArray logged = log.readAll();
        QVERIFY(logged.contains(("proxy " + proxy.Address() + " asks for a user name and password").c_str()));
        QVERIFY(!logged.contains("s3cret"));
    }

    // Cancelling the question fails the login as a server out of reach does.
    void cancelledQuestionFailsTheLogin()
    {
        DemoServer server;
        const std::string host = HiddenHost(server);
        TestProxy proxy("clerk:s3cret", {host + "=" + server.Address()});
        QVERIFY(proxy.Port() != 0);
        QVERIFY(WriteConfig(server, proxy));

        // A request that the login dialog makes as it opens asks first.
        ModalUser user;
        user.Then<CProxyLoginDlg>([](CProxyLoginDlg* dialog) {
            QTest::keyClicks(dialog->findChild<QLineEdit*>("proxyUser"), "clerk");
            QTest::mouseClick(dialog->findChild<QPushButton*>("proxyCancel"), Qt::LeftButton);
        });
        user.LogIn();
        // Failures show inside the click on "登 录" as well: another user answers them.
        ModalUser inner;
        inner.AnswerAnyWith(QMessageBox::Ok);
        // Once the login has failed, the user gives up.
        QTimer giveUp;
        connect(&giveUp, &QTimer::timeout, this, [&user] {
            auto* login = qobject_cast<CLoginDlg*>(QApplication::activeModalWidget());
            if (user.Done() && login)
                QTest::mouseClick(login->findChild<QPushButton*>("closeButton"), Qt::LeftButton);
        });
        giveUp.start(50);
        QVERIFY(!m_app.InitInstance());
        QVERIFY(user.Done());
        QVERIFY(!inner.Texts().isEmpty());
        for (const QString& text : inner.Texts())
            QCOMPARE(text, QString::fromUtf8("服务器连接异常！"));
        // Declined once, asked no more: each request is refused and none passes.
        const std::vector<std::string> record = proxy.Record();
        QVERIFY(!record.empty());
        for (const std::string& line : record)
            QVERIFY2(line.rfind("407 ", 0) == 0, line.c_str());
        QVERIFY(std::find(record.begin(), record.end(), "407 POST http://" + host + "/cbs/interface.php") != record.end());
    }

private:
    // The demo server under a name that only the proxy knows: what reaches it went through the proxy.
    static std::string HiddenHost(const DemoServer& server) { return "erp.velmo.test:" + std::to_string(server.Port()); }

    static bool WriteConfig(const DemoServer& server, const TestProxy& proxy)
    {
        std::string config = server.ClientConfig();
        config.replace(config.find(server.Address()), server.Address().size(), HiddenHost(server));
        config += "\r\n[Network]\r\nProxy=" + proxy.Address() + "\r\n";
        QFile file("VelmoConfig.cfg");
        return file.open(QIODevice::WriteOnly) && file.write(QByteArray::fromStdString(config)) > 0;
    }

    CVelmoApp& m_app;
};

VELMO_GUI_TEST(ProxyTest);

#include "ProxyTest.moc"
