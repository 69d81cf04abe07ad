// The real client executable, started in an empty working folder against the demo back
// end as a clerk starts it: logged in through the dialog by keyboard, files chosen by
// keyboard. The test activates no window; the keys go wherever the client put the focus.
// The first page after login is the back end's self-test page, which asks for prints, an
// import and a page print as it loads and posts every answer it gets back to the server.
#include "EventLoopWait.h"
#include "ClientTestProcess.h"
#include "CupsOutput.h"
#include "DemoServer.h"
#include "ImportWorkbook.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <memory>

namespace {

QString U(const char* text) { return QString::fromUtf8(text); }

// The keyboard, through the X server's test extension: keys reach the focused window.
namespace Keyboard {

bool Type(const QString& text) { return QProcess::execute("xdotool", {"type", "--delay", "20", text}) == 0; }
bool Press(const QString& key) { return QProcess::execute("xdotool", {"key", key}) == 0; }

QString FocusedTitle()
{
    QProcess xdotool;
    xdotool.start("xdotool", {"getwindowfocus", "getwindowname"});
    xdotool.waitForFinished(5000);
    return QString::fromUtf8(xdotool.readAllStandardOutput()).trimmed();
}

// Titles of the windows whose title contains text, as the window system has them.
QStringList WindowTitles(const QString& text)
{
    QProcess xdotool;
    xdotool.start("xdotool", {"search", "--name", text, "getwindowname", "%@"});
    xdotool.waitForFinished(5000);
    return QString::fromUtf8(xdotool.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
}

// Waits until the focused window's title satisfies wanted.
template <typename Wanted>
bool WaitForFocus(Wanted wanted, int timeoutMs = 60000)
{
    return EventLoopWait::Until([&] { return wanted(FocusedTitle()); }, timeoutMs);
}

} // namespace Keyboard

struct Report {
    std::string call;
    std::string tag;
    int status = -1;
    std::string message;
};

} // namespace

class ClientProcessTest : public QObject {
    Q_OBJECT

private:
    // The client started in a working folder that holds nothing but its configuration for
    // the demo back end (printers included), whose main page is the self-test page asking
    // for services.
    bool StartClient(const QString& services)
    {
        if (!m_server->Control({{"main_page", "/cbs/selftest/" + services.toStdString()}, {"welcome", false}}))
            return false;
        QFile config(m_work->filePath("VelmoConfig.cfg"));
        if (!config.open(QIODevice::WriteOnly))
            return false;
        config.write(QByteArray::fromStdString(m_server->ClientConfig()));
        config.write("\r\n[RunTimeInfo]\r\nLabelPrinterName=LABEL\r\nBillPrinterName=BILL\r\nDocPrinterName=A4\r\n");
        config.close();
        m_client.setWorkingDirectory(m_work->path());
        m_client.setProcessChannelMode(QProcess::ForwardedChannels);
        m_client.start(VELMO_BINARY_DIR "/src/app/velmo", {});
        return m_client.waitForStarted();
    }

    // The user logs in at the dialog that has the focus: account, Tab, password, Enter.
    static bool LogIn()
    {
        return Keyboard::WaitForFocus([](const QString& title) { return title == "Brenvik"; })
            && Keyboard::Type("demo") && Keyboard::Press("Tab") && Keyboard::Type("demo123") && Keyboard::Press("Return");
    }

    // The user types the workbook's full path into the file dialog that has the focus.
    static bool ChooseFile(const QString& path)
    {
        return Keyboard::WaitForFocus([](const QString& title) { return title == "Open"; })
            && Keyboard::Type(path) && Keyboard::Press("Return");
    }

    QString WriteWorkbook(std::size_t rows) const
    {
        const QString path = m_files->filePath("orders.xls");
        QFile file(path);
        const std::string bytes = NumberedWorkbook(rows);
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes.data(), qint64(bytes.size())) != qint64(bytes.size()))
            return {};
        return path;
    }

    std::vector<Report> Reports() const
    {
        std::vector<Report> reports;
        for (const DemoServer::Request& request : m_server->Requests()) {
            if (request.path != "/cbs/report.php")
                continue;
            const nlohmann::json entry = nlohmann::json::parse(request.body);
            reports.push_back({entry.value("call", ""), entry.value("tag", ""), entry.value("status", -1),
                               entry.value("message", "")});
        }
        return reports;
    }

    bool Requested(const std::string& pathStart) const
    {
        for (const DemoServer::Request& request : m_server->Requests()) {
            if (request.path.rfind(pathStart, 0) == 0)
                return true;
        }
        return false;
    }

    // The system asks the client to end; true when it has ended normally within limitMs.
    bool EndsWithin(int limitMs)
    {
        QElapsedTimer clock;
        clock.start();
        m_client.terminate();
        const bool ended = m_client.waitForFinished(30000);
        qInfo("the client ended %lld ms after it was asked to", static_cast<long long>(clock.elapsed()));
        return ended && clock.elapsed() <= limitMs && m_client.exitStatus() == QProcess::NormalExit
            && m_client.exitCode() == 0;
    }

    // The session id the server gave the pages.
    std::string SessionId() const
    {
        for (const DemoServer::Request& request : m_server->Requests()) {
            const auto sid = request.query.find("sid");
            if (sid != request.query.end() && !sid->second.empty())
                return sid->second.front();
        }
        return {};
    }

    // The support log of the run above: a line for the start, the login, each print, the
    // import and the end, and nothing of the password, the session id, the tags or cells.
    void CheckSupportLog() const
    {
        QFile file(ClientTestProcess::StateFolder() + "/velmo/velmo.log");
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QString log = QString::fromUtf8(file.readAll());
        const QStringList lines = log.split('\n', Qt::SkipEmptyParts);
        const QString host = QRegularExpression::escape(QString::fromStdString(m_server->Url("")).section('/', 2, 2));
        auto count = [&lines](const QString& pattern) {
            const QRegularExpression line(R"(^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z )" + pattern + "$");
            return std::count_if(lines.begin(), lines.end(), [&](const QString& text) { return line.match(text).hasMatch(); });
        };
        QCOMPARE(count(R"(INFO  app: Velmo [\d.]+ starts in .+)"), 1);
        QCOMPARE(count("INFO  login: login of demo at " + host + " accepted"), 1);
        QCOMPARE(count(R"(INFO  print: \w+ from )" + host + R"( on (LABEL|BILL|A4): printed, download \d+ ms, in all \d+ ms)"), 4);
        QCOMPARE(count("INFO  import: 2500 rows in 3 chunks to http://" + host
                       + R"(/cbs/upload.php: all accepted, 3 accepted, status 1, \d+ ms)"),
                 1);
        QCOMPARE(count("INFO  app: Velmo ends"), 1);
        const std::string sid = SessionId();
        QVERIFY(!sid.empty());
        for (const QString& secret : {QString("demo123"), QString::fromStdString(sid), QString("sid="),
                                      QString("label-again"), QString("name 17")})
            QVERIFY2(!log.contains(secret), qPrintable(secret + " is in the log:\n" + log));
    }

private slots:
    void init()
    {
        ClientTestProcess::StartCase();
        m_server = std::make_unique<DemoServer>();
        m_work = std::make_unique<QTemporaryDir>();
        m_files = std::make_unique<QTemporaryDir>();
        QVERIFY(m_work->isValid() && m_files->isValid());
    }

    void cleanup()
    {
        if (m_client.state() != QProcess::NotRunning) {
            m_client.kill();
            m_client.waitForFinished();
        }
        ClientTestProcess::EndCase();
    }

    void firstPageHearsEveryAnswer()
    {
        const QStringList labels = CupsOutput::Printed("LABEL"), bills = CupsOutput::Printed("BILL"),
                          documents = CupsOutput::Printed("A4");
        const QString workbook = WriteWorkbook(2500);
        QVERIFY(StartClient("print,import,page"));
        QVERIFY(LogIn());
        QVERIFY(ChooseFile(workbook));

        QVERIFY(EventLoopWait::Until([&] { return Reports().size() == 5; }, 120000));
        // The first page is the current one from the start, and the title says so once.
        QCOMPARE(Keyboard::WindowTitles(U("服务自测")), QStringList{U("Brenvik - 服务自测")});
        std::vector<Report> reports = Reports();
        const auto import = std::find_if(reports.begin(), reports.end(), [](const Report& r) { return r.call == "import"; });
        QVERIFY(import != reports.end());
        QCOMPARE(import->status, 1);
        QCOMPARE(QString::fromStdString(import->message), U("文件上传成功"));
        reports.erase(import);
        QStringList tags;
        for (const Report& report : reports) {
            QCOMPARE(report.call, std::string("print"));
            QCOMPARE(report.status, 1);
            QCOMPARE(QString::fromStdString(report.message), U("订单打印成功"));
            tags << QString::fromStdString(report.tag);
        }
        // One page's answers arrive in the order it asked.
        QCOMPARE(tags, QStringList({"label", "bill", "a4", "label-again"}));

        const nlohmann::json uploads = nlohmann::json::parse(m_server->Get("/control/uploads").body);
        QCOMPARE(uploads.size(), std::size_t{3});
        QCOMPARE(uploads[2]["rows"].back()["no"].get<std::string>(), std::string("2500"));

        QTRY_COMPARE_WITH_TIMEOUT(CupsOutput::Printed("LABEL").size(), labels.size() + 2, 60000);
        QTRY_COMPARE_WITH_TIMEOUT(CupsOutput::Printed("BILL").size(), bills.size() + 1, 60000);
        // The A4 document and the page itself.
        QTRY_COMPARE_WITH_TIMEOUT(CupsOutput::Printed("A4").size(), documents.size() + 2, 60000);
        const QStringList newDocuments = CupsOutput::Printed("A4").mid(documents.size());
        // The self-test page's black square: the page print, not a document.
        QVERIFY(std::any_of(newDocuments.begin(), newDocuments.end(),
                            [](const QString& pdf) { return CupsOutput::DarkShare(pdf) > 0.05; }));

        QVERIFY(EndsWithin(10000));
        QCOMPARE(QDir(m_work->path()).entryList(QDir::Files), QStringList({"VelmoConfig.cfg"}));
        CheckSupportLog();
    }

    // A back end that serves HTTPS under its own authority (the configuration names it) and
    // an .xlsx workbook: the page's import arrives as the .xls it was made from would.
    void xlsxImportOverHttps()
    {
        m_server = std::make_unique<DemoServer>(std::vector<std::string>{"--https"});
        QFile fixture(XLSX_FIXTURE_DIR "/lo_from_xlwt_unicode.xlsx");
        QVERIFY(fixture.open(QIODevice::ReadOnly));
        const QString workbook = m_files->filePath("orders.xlsx");
        QFile copy(workbook);
        QVERIFY(copy.open(QIODevice::WriteOnly) && copy.write(fixture.readAll()) > 0);
        copy.close();
        QFile expected(XLS2JSON_EXPECTED_DIR "/xlwt_unicode.xls.json");
        QVERIFY(expected.open(QIODevice::ReadOnly));

        QVERIFY(StartClient("import"));
        QVERIFY(LogIn());
        QVERIFY(ChooseFile(workbook));
        QVERIFY(EventLoopWait::Until([&] { return Reports().size() == 1; }, 120000));
        const Report report = Reports().front();
        QCOMPARE(report.call, std::string("import"));
        QCOMPARE(report.status, 1);
        QCOMPARE(QString::fromStdString(report.message), U("文件上传成功"));
        const nlohmann::json uploads = nlohmann::json::parse(m_server->Get("/control/uploads").body);
        QCOMPARE(uploads.size(), std::size_t{1});
        QCOMPARE(QByteArray::fromStdString(uploads[0]["data"].get<std::string>()), expected.readAll());
        QVERIFY(QString::fromStdString(m_server->Url("")).startsWith("https://"));
        QVERIFY(EndsWithin(10000));
    }

    // Quitting while a transfer hangs on the server: the transfers are cancelled and the
    // threads joined at once.
    void quitEndsStalledTransfers_data()
    {
        QTest::addColumn<QString>("services");
        QTest::addColumn<QString>("stall");
        QTest::addColumn<QString>("stalledPath");
        QTest::newRow("PDF download") << "print" << "pdf_delay" << "/pdf/doc.pdf";
        QTest::newRow("upload") << "import" << "upload_delay" << "/cbs/upload.php";
    }

    void quitEndsStalledTransfers()
    {
        QFETCH(QString, services);
        QFETCH(QString, stall);
        QFETCH(QString, stalledPath);
        QVERIFY(m_server->Control({{stall.toStdString(), 600}}));
        const QString workbook = WriteWorkbook(10);
        QVERIFY(StartClient(services));
        QVERIFY(LogIn());
        if (services == "import")
            QVERIFY(ChooseFile(workbook));
        QVERIFY(EventLoopWait::Until([&] { return Requested(stalledPath.toStdString()); }, 60000));
        QVERIFY(EndsWithin(2000));
        // The page goes with the client: nothing may tell it the transfer failed.
        for (const Report& report : Reports())
            QFAIL(qPrintable(QString::fromStdString(report.call + " answered: " + report.message)));
    }

private:
    // Each case starts from nothing: a new back end, an empty working folder, a new client.
    std::unique_ptr<DemoServer> m_server;
    std::unique_ptr<QTemporaryDir> m_work;
    std::unique_ptr<QTemporaryDir> m_files;
    QProcess m_client;
};

VELMO_GUI_TEST(ClientProcessTest);
#include "ClientProcessTest.moc"
