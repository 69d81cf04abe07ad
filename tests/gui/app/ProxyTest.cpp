#include "app/VelmoApp.h"
#include "config/ConfigData.h"
#include "libs/ProxyLoginDlg.h"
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
#include <QPushButton>
#include <QTest>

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

    // A proxy that wants a password: the server is reachable only through it, under a name
    // that only the proxy knows. The login asks for the password once; the main page then
    // loads through the proxy with the same answer.
    void proxyIsAskedOnceForRequestsAndPages()
    {
        DemoServer server;
        const std::string host = "erp.velmo.test:" + std::to_string(server.Port());
        TestProxy proxy("clerk:s3cret", {host + "=" + server.Address()});
        QVERIFY(proxy.Port() != 0);
        std::string config = server.ClientConfig();
        config.replace(config.find(server.Address()), server.Address().size(), host);
        config += "\r\n[Network]\r\nProxy=" + proxy.Address() + "\r\n";
        QFile file("VelmoConfig.cfg");
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(QByteArray::fromStdString(config));
        file.close();

        ModalUser user;
        user.LogIn();
        // The login's request waits inside the login dialog's click: another user answers.
        ModalUser proxyUser;
        QString prompt;
        QString title;
        proxyUser.Then<CProxyLoginDlg>([&](CProxyLoginDlg* dialog) {
            prompt = dialog->findChild<QLabel*>("proxyPrompt")->text();
            title = dialog->windowTitle();
            QTest::keyClicks(dialog->findChild<QLineEdit*>("proxyUser"), "clerk");
            QTest::keyClicks(dialog->findChild<QLineEdit*>("proxyPassword"), "s3cret");
            QTest::mouseClick(dialog->findChild<QPushButton*>("proxyOk"), Qt::LeftButton);
        });
        QVERIFY(m_app.InitInstance());
        QVERIFY(user.Done());
        QVERIFY(proxyUser.Done());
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
    }

private:
    CVelmoApp& m_app;
};

VELMO_GUI_TEST(ProxyTest);

#include "ProxyTest.moc"
