// The client against the demo back end over HTTPS, its authority named in the configuration:
// login, a page of the server and its print reach the private CUPS; a page whose certificate
// another authority issued is not shown and cannot call the client.
#include "PageScript.h"
#include "ClientTestProcess.h"
#include "ClientWorld.h"
#include "CupsOutput.h"
#include "ModalUser.h"
#include "app/VelmoApp.h"
#include "config/ConfigData.h"
#include "config/IniFile.h"
#include "libs/ClientHandler.h"
#include "mainframe/MainFrame.h"
#include "pages/VelmoView.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTest>
#include <QWebEngineView>

#include <memory>

namespace {

// Replaces the five seconds that QTRY_COMPARE would wait by default; page loads and print jobs
// both run against this limit.
constexpr int kPrintTimeoutMs = 60000;

// Null both for a missing view and for a view without a handler, so callers have one pointer to
// test.
QWebEngineView* Browser(CVelmoView* view)
{
    return view && view->Handler() ? view->Handler()->GetBrowser().data() : nullptr;
}

// The array crosses from the page as JSON text. Text that holds no JSON array gives an empty one,
// so this can be polled before a result has arrived.
QJsonArray PrintResults(CVelmoView* view)
{
    return QJsonDocument::fromJson(PageScript::Run(view, "JSON.stringify(window.printResults)").toString().toUtf8()).array();
}

} // namespace

class HttpsPrintTest : public QObject {
    Q_OBJECT
public:
    explicit HttpsPrintTest(CVelmoApp& app) : m_app(app) { m_user.AnswerAnyWith(QMessageBox::Ok); }

private:
    // Opens url in a new tab and waits for its load to end: whether it loaded.
    bool OpenPage(const std::string& url, CVelmoView*& view)
    {
        // The spy below sees only what is emitted after it is built, so this relies on the load
        // ending later, in the event loop, and not inside this call. A load that never ends counts
        // as not loaded.
        m_frame->OpenPage(url, "HTTPS", {});
        view = ClientWorld::ActiveView(m_frame);
        QWebEngineView* browser = Browser(view);
        if (!browser)
            return false;
        QSignalSpy finished(browser, &QWebEngineView::loadFinished);
        if (!finished.wait(kPrintTimeoutMs))
            return false;
        return finished.first().first().toBool();
    }

    QString ListedOrigin() const
    {
        return QStringLiteral("https://localhost:%1").arg(QUrl(QString::fromStdString(m_world->Url("/"))).port());
    }

    ModalUser m_user;
    CVelmoApp& m_app;
    std::unique_ptr<ClientWorld> m_world;
    QPointer<CMainFrame> m_frame;

private slots:
    void initTestCase()
    {
        CupsOutput::PrinterFolder("LABEL");
        m_world = std::make_unique<ClientWorld>(std::vector<std::string>{"--no-welcome", "--https"});
        // The same back end by its name: an origin that only the configuration names.
        QFile config("VelmoConfig.cfg");
        // Append keeps the settings already in the file. The section is written before the login
        // below, with an ftp entry beside the one that the second data row opens.
        QVERIFY(config.open(QIODevice::Append));
        config.write(QStringLiteral("[Pages]\r\nTrustedOrigins=ftp://localhost %1\r\n").arg(ListedOrigin()).toLatin1());
        config.close();
        m_frame = LoggedInMainFrame(m_app, m_user);
        QVERIFY(m_frame);
        QTRY_VERIFY(m_frame->isVisible());
        QVERIFY(CConfigData::GetInstance()->GetInterfaceUrl().rfind("https://127.0.0.1:", 0) == 0);
        QVERIFY(!m_world->CallsOf("user.login").empty());
        CIniFile::GetInstance().SetFileName("VelmoConfig.cfg");
        CConfigData::SavePrinters("LABEL", "BILL", "A4");
    }

    void pagePrintsOverHttps_data()
    {
        // Qt Test calls this after initTestCase, so m_world exists and ListedOrigin can read its
        // port.
        QTest::addColumn<QString>("origin"); // "" for the server's own
        QTest::addColumn<QString>("text");
        QTest::newRow("the server's page") << "" << "HTTPS-LABEL";
        QTest::newRow("a page of a listed origin") << ListedOrigin() << "LISTED-LABEL";
    }

    void pagePrintsOverHttps()
    {
        QFETCH(QString, origin);
        QFETCH(QString, text);
        const std::string address = origin.isEmpty() ? m_world->Url("/cbs/print.php")
                                                     : origin.toStdString() + "/cbs/print.php";
        CVelmoView* page = nullptr;
        QVERIFY(OpenPage(address, page));
        QCOMPARE(QUrl(QString::fromStdString(page->Url())).scheme(), QStringLiteral("https"));
        QTRY_VERIFY(PageScript::Run(page, "typeof window.printResults").toString() == "object");

        // The printer keeps the output of earlier rows, so only the growth from here on counts.
        const int before = static_cast<int>(CupsOutput::Printed("LABEL").size());
        // Kept without the host because PageRequested looks for it in this form at the end. The
        // PDF comes from the server's own address in both rows, also when the page itself was
        // opened through localhost.
        const std::string document = "/pdf/doc.pdf?w=100&h=150&text=" + text.toStdString();
        const QString pdf = QString::fromStdString(m_world->Url(document));
        PageScript::Run(page, QStringLiteral("velmo.printDocument('%1', 'LABELPRINTER', 100, 150, 'tls')").arg(pdf));
        QTRY_COMPARE_WITH_TIMEOUT(PrintResults(page).size(), 1, kPrintTimeoutMs);
        const QJsonObject result = PrintResults(page).first().toObject();
        QCOMPARE(result["tag"].toString(), QStringLiteral("tls"));
        QCOMPARE(result["status"].toInt(), 1);
        QCOMPARE(result["message"].toString(), QString::fromUtf8("订单打印成功"));
        // The page's result and the printer's output are waited for separately, so neither has to
        // come first.
        QTRY_COMPARE_WITH_TIMEOUT(static_cast<int>(CupsOutput::Printed("LABEL").size()), before + 1, kPrintTimeoutMs);
        QVERIFY(CupsOutput::Text(CupsOutput::Printed("LABEL").last()).contains(text));
        QVERIFY(m_world->PageRequested(document));
    }

    // Its certificate comes from an authority the client does not know: never shown.
    void pageOfAnotherAuthorityIsRefused()
    {
        DemoServer stranger({"--no-welcome", "--https"});
        CVelmoView* page = nullptr;
        // A refused load still leaves its tab, so page is set although OpenPage returns false; the
        // script check below needs it.
        QVERIFY(!OpenPage(stranger.Url("/cbs/print.php"), page));
        QVERIFY(page);
        QVERIFY(PageScript::Run(page, "typeof window.printResults").toString() != "object");
        QCOMPARE(m_frame->statusBar()->currentMessage(), QString::fromUtf8("服务器 127.0.0.1 的证书未通过验证，已拒绝打开此页面。"));
        // rfind with position 0 is a test for "starts with". The connection must fail before the
        // page is requested, so the stranger's log may hold no path under /cbs/.
        for (const DemoServer::Request& request : stranger.Requests())
            QVERIFY2(request.path.rfind("/cbs/", 0) != 0, request.path.c_str());
    }
};

VELMO_GUI_TEST(HttpsPrintTest);
#include "HttpsPrintTest.moc"
