/*
 * Loads small pages into the client's embedded Qt WebEngine browser and checks what they can make
 * the client do, and what the client can do to them. Pages are written to a temporary folder and
 * served by a local HTTP server, whose origin is trusted once, before the browser engine is
 * started. For a test, a fresh widget and handler are set up, and OpenPage creates the browser on
 * them and hooks the recorder to the page's bridge before the load is waited for. Accepted script
 * calls then end up in g_calls, refused ones in g_refusals by way of a Qt message handler, and
 * titles, open requests and close requests in the widget standing in for the view. Most of this
 * arrives asynchronously, so the checks poll with the event loop running.
 */
#include "PageScript.h"
#include "libs/BrowserHost.h"
#include "libs/BrowserPage.h"
#include "libs/CallerOrigins.h"
#include "libs/ClientHandler.h"
#include "libs/PageBridge.h"
#include "libs/PageMessageEvent.h"

#include "ClientTestProcess.h"
#include "HttpTestServer.h"
#include "TestPage.h"

#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLineEdit>
#include <QPrintDialog>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QWebEnginePage>

#include <algorithm>
#include <atomic>
#include <csignal>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

// Limit in milliseconds for page loads and for other slow waits on the renderer. The QTRY checks
// without it use Qt Test's own default of five seconds.
constexpr int kLoadTimeoutMs = 30000;

// Every call a page made, one line each: the call's name and its arguments joined by '|',
// texts as the page's bridge handed them on (UTF-8).
std::vector<std::string> g_calls;

// Has to be called before the event loop runs again after the browser is created, or calls made
// while the page loads would be missed. The lambdas have no context object, so the connections
// last as long as the bridge; they touch nothing but globals, so they cannot outlive what they
// use.
void RecordCalls(PageBridge* bridge)
{
    QObject::connect(bridge, &PageBridge::PrintDocumentRequested,
                     [](const QString& url, const QString& printerKind, int width, int height, const QString& tag) {
                         // The tag goes in last, so a percent sign followed by a digit inside it
                         // stays plain text and is not taken for a place marker.
                         g_calls.push_back(QStringLiteral("printDocument|%1|%2|%3|%4|%5")
                                               .arg(url, printerKind)
                                               .arg(width)
                                               .arg(height)
                                               .arg(tag)
                                               .toStdString());
                     });
    QObject::connect(bridge, &PageBridge::PrintPageRequested, [] { g_calls.emplace_back("printPage"); });
    QObject::connect(bridge, &PageBridge::ImportSheetRequested, [](const QString& uploadUrl, int rowsPerChunk) {
        g_calls.push_back(QStringLiteral("importSheet|%1|%2").arg(uploadUrl).arg(rowsPerChunk).toStdString());
    });
}

// What the bridge said of the calls it refused.
QStringList g_refusals;

// Qt message handler that replaces the default one while a test expects refusals. It keeps
// matching warnings and drops other output for that time.
void NoteRefusals(QtMsgType type, const QMessageLogContext&, const QString& message)
{
    // The phrase must agree with the wording of the bridge's warning: if that is changed, nothing
    // is collected and the waits for three refusals time out.
    if (type == QtWarningMsg && message.contains(QLatin1String(" ignored from ")))
        g_refusals << message;
}

// Expected values are compared as UTF-8 bytes, the form in which calls and page messages are
// recorded.
QByteArray Utf8(const QString& text)
{
    return text.toUtf8();
}

// Stands where a page view stands: receives what its browser reports.
class MessageSink : public QWidget {
public:
    // Holds copies of type and text, because the event itself does not outlive its delivery.
    struct Message {
        QEvent::Type type;
        QByteArray text;
    };

    // Searches the whole history and not just the latest message, so a title that has since been
    // replaced still counts. The text must match byte for byte.
    bool Received(QEvent::Type type, const QByteArray& text) const
    {
        for (const Message& m : m_messages)
            if (m.type == type && m.text == text)
                return true;
        return false;
    }

    // Counts messages of the type whatever their text; the comparison adds 0 or 1.
    int Count(QEvent::Type type) const
    {
        int n = 0;
        for (const Message& m : m_messages)
            n += m.type == type;
        return n;
    }

protected:
    bool event(QEvent* e) override
    {
        // The cast below rests on this test: these three types are carried by PageMessageEvent.
        // Another event that carries one of these types would be misread.
        if (e->type() == WM_PAGE_TITLE || e->type() == WM_PAGE_OPEN_URL || e->type() == WM_PAGE_CLOSE) {
            m_messages.push_back({e->type(), QByteArray::fromStdString(static_cast<PageMessageEvent*>(e)->Text())});
            // True marks the message as handled, so QWidget does not see it.
            return true;
        }
        return QWidget::event(e);
    }

private:
    // Grows for as long as the widget lives; init() makes a new widget, so a test starts with an
    // empty history.
    std::vector<Message> m_messages;
};

} // namespace

// Fixture run by Qt Test: initTestCase() once at the start, then init() and cleanup() around each
// test function and around each data row of it. Rows therefore share the folder and the page
// server, but not the widget, the handler or the recorded calls.
class BrowserHostTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void pageCallsReachCallbacks_data();
    void pageCallsReachCallbacks();
    void callsFromOtherOriginsAreIgnored_data();
    void callsFromOtherOriginsAreIgnored();
    void callsFromABlankPageAreIgnored();
    void callsAfterChannelOpenedReachCallbacks();
    void scriptFromWorkerThreadRunsInPage();
    void scriptForGoneBrowserIsDropped_data();
    void scriptForGoneBrowserIsDropped();
    void pageRequestsReachView_data();
    void pageRequestsReachView();
    void newPagesOpenOnlyForWebAddresses_data();
    void newPagesOpenOnlyForWebAddresses();
    void historyFlagsFollowNavigation();
    void reloadLoadsPageAgain();
    void crashedPageLoadsAgainOnceThenOffersALink();
    void browserHoldsHandlerWhileItLives();
    void printPrintsPageOnChosenPrinter_data();
    void printPrintsPageOnChosenPrinter();

private:
    // Writes a page into the test's folder; returns its address on the test's page server,
    // whose origin may call the client, as CreateBrowser takes it.
    std::string WritePage(const QString& name, const QString& head, const QString& body = {});
    // Creates the browser on the sink and waits until its page has loaded.
    QPointer<QWebEngineView> OpenPage(const std::string& url);
    QVariant Evaluate(const QString& script);

    // Declared before the server that serves it, so on destruction the server goes first and the
    // folder is removed afterwards.
    QTemporaryDir m_dir;
    std::unique_ptr<HttpTestServer> m_pages;
    // Parent of the browsers: destroying it destroys them too, which one of the tests relies on.
    std::unique_ptr<MessageSink> m_sink;
    // The fixture's own counted reference. A live browser holds a second one.
    CefRefPtr<ClientHandler> m_handler;
};

void BrowserHostTest::initTestCase()
{
    QVERIFY(m_dir.isValid());
    m_pages = std::make_unique<HttpTestServer>(m_dir.path().toStdString());
    QVERIFY(m_pages->Port() > 0);
    // The server's address is known only once it has started, so its origin cannot be registered
    // earlier. Without this, the tests that expect calls to arrive would see them refused.
    CallerOrigins::Trust(m_pages->Url("/"));
    // 1 means success. It has to come before the first CreateBrowser call.
    QCOMPARE(InitializeCef(), 1);
}

void BrowserHostTest::init()
{
    // The list is global and would otherwise carry the calls of the previous row into this one.
    g_calls.clear();
    m_sink = std::make_unique<MessageSink>();
    m_sink->resize(800, 600);
    m_sink->show();
    // Mouse clicks and layout in the page need a window that is really on screen.
    QVERIFY(QTest::qWaitForWindowExposed(m_sink.get()));
    m_handler = new ClientHandler;
    // Set before a browser exists, so that the first title a page reports already has a receiver.
    m_handler->SetMainHwnd(m_sink.get());
}

void BrowserHostTest::cleanup()
{
    // Browsers are closed while the handler and the parent widget still exist. This also runs
    // after a test that has already closed its browser or destroyed the widget, so both must be
    // allowed to be gone.
    m_handler->CloseAllBrowsers();
    m_handler = nullptr;
    m_sink.reset();
}

// The name goes into the address without escaping, so it must be plain ASCII as in the calls here.
// If the file cannot be written the result is an empty string.
std::string BrowserHostTest::WritePage(const QString& name, const QString& head, const QString& body)
{
    if (WriteTestPage(m_dir.path(), name, head, body).empty())
        return {};
    return m_pages->Url("/files/" + name.toStdString());
}

// Returns a null pointer if the browser cannot be created, the load fails or it takes too long, so
// callers check the result with QVERIFY. A QPointer is used because several tests destroy the
// browser and then look for it to become null.
QPointer<QWebEngineView> BrowserHostTest::OpenPage(const std::string& url)
{
    if (CreateBrowser(m_sink.get(), QRect(0, 0, 800, 600), m_handler, url) != 1)
        return {};
    QPointer<QWebEngineView> browser = m_handler->GetBrowser();
    if (!browser)
        return {};
    // Recorder and spy are attached right after creation, with no event loop run in between. The
    // page loads through events, so neither an early call nor the end of the load can slip past.
    RecordCalls(static_cast<BrowserPage*>(browser->page())->Bridge());
    QSignalSpy loaded(browser.data(), &QWebEngineView::loadFinished);
    // The signal's argument tells whether the load succeeded; just the first loadFinished is
    // looked at.
    if (!loaded.wait(kLoadTimeoutMs) || !loaded.first().first().toBool())
        return {};
    return browser;
}

// Needs a live browser on the fixture's handler, since the page is fetched without a null check.
// The script's value is returned, so it can be polled inside the QTRY macros.
QVariant BrowserHostTest::Evaluate(const QString& script)
{
    return PageScript::Run(m_handler->GetBrowser()->page(), script, kLoadTimeoutMs);
}

void BrowserHostTest::pageCallsReachCallbacks_data()
{
    QTest::addColumn<QString>("head");
    QTest::addColumn<QString>("body");
    QTest::addColumn<QByteArray>("expected");

    // Chinese characters and the query must come back as they were written, not percent-encoded.
    const QString url = QStringLiteral("http://127.0.0.1:8765/单据/打印.php?id=7&kind=标签");
    QTest::newRow("document print with Chinese texts")
        << QStringLiteral("<script>velmo.printDocument('%1', 'LABELPRINTER', 100, 60, '订单-001');</script>").arg(url)
        << QString() << Utf8(QStringLiteral("printDocument|%1|LABELPRINTER|100|60|订单-001").arg(url));

    // Some of these characters lie outside the Basic Multilingual Plane: they take two UTF-16
    // units in the script and four bytes in UTF-8, so a split pair would show up here.
    QTest::newRow("characters beyond the old code page")
        << QStringLiteral("<script>velmo.printDocument('%1', 'LABELPRINTER', 1, 2, '王𠀀明 䶮 😀 naïve ½');</script>")
               .arg(url)
        << QString() << Utf8(QStringLiteral("printDocument|%1|LABELPRINTER|1|2|王𠀀明 䶮 😀 naïve ½").arg(url));

    // Several KB, with what a script string must escape.
    QString tag;
    // A round adds eight fixed characters and the digits of the current length: the first adds 9
    // (number 0), the second 9 more (number 9), the third 10 (number 18). The numbers make the
    // pieces differ, so a lost or swapped piece is noticed.
    while (tag.size() < 6000)
        tag += QStringLiteral("标签'\"\\\r\n%1;").arg(tag.size());
    // A one-element JSON array is also a valid script literal, with quotes, backslashes and line
    // ends escaped. The script takes the text back out with [0].
    const QString tagLiteral = QString::fromUtf8(QJsonDocument(QJsonArray{tag}).toJson(QJsonDocument::Compact));
    // The sizes are a negative number and the largest 32-bit int, to show that sign and range
    // survive the way from script to C++.
    QTest::newRow("document print with a long tag")
        << QStringLiteral("<script>velmo.printDocument('%1', '面单', -5, 2147483647, %2[0]);</script>")
               .arg(url, tagLiteral)
        << QString() << Utf8(QStringLiteral("printDocument|%1|面单|-5|2147483647|%2").arg(url, tag));

    // Texts such as '80' must reach the signal's int parameters as 80. The empty tag leaves the
    // closing '|' with nothing after it.
    QTest::newRow("numbers given as texts")
        << QStringLiteral("<script>velmo.printDocument('a.pdf', 'BILLPRINTER', '80', '120', '');</script>")
        << QString() << QByteArray("printDocument|a.pdf|BILLPRINTER|80|120|");

    // The call is made while the page is still being parsed, the earliest moment a page can make
    // one.
    QTest::newRow("page print from a page script")
        << QStringLiteral("<script>velmo.printPage();</script>") << QString() << QByteArray("printPage");

    QTest::newRow("page print from onload")
        << QString() << QStringLiteral("<body onload=\"window.velmo.printPage()\"></body>")
        << QByteArray("printPage");

    QTest::newRow("sheet import")
        << QStringLiteral("<script>velmo.importSheet('http://127.0.0.1:8765/导入.php?t=运单', 500);</script>")
        << QString() << Utf8(QStringLiteral("importSheet|http://127.0.0.1:8765/导入.php?t=运单|500"));
}

void BrowserHostTest::pageCallsReachCallbacks()
{
    QFETCH(QString, head);
    QFETCH(QString, body);
    QFETCH(QByteArray, expected);

    QVERIFY(OpenPage(WritePage(QStringLiteral("calls.html"), head, body)));
    // The call crosses from the renderer process and may arrive after the load has been reported,
    // so it is waited for.
    QTRY_COMPARE_WITH_TIMEOUT(g_calls.size(), std::size_t(1), kLoadTimeoutMs);
    QCOMPARE(QByteArray::fromStdString(g_calls.front()), expected);
}

void BrowserHostTest::callsFromOtherOriginsAreIgnored_data()
{
    // Rows name a case and not an address, because the addresses contain ports that are known only
    // while the test runs.
    QTest::addColumn<QString>("where");
    QTest::newRow("another host") << QStringLiteral("host");
    QTest::newRow("another port") << QStringLiteral("port");
    QTest::newRow("a local file") << QStringLiteral("file");
    QTest::newRow("redirected from a trusted page") << QStringLiteral("redirect");
    QTest::newRow("sent on by a trusted page's script") << QStringLiteral("script");
    QTest::newRow("a data address") << QStringLiteral("data");
}

void BrowserHostTest::callsFromOtherOriginsAreIgnored()
{
    QFETCH(QString, where);
    const QString calls = QStringLiteral("<script>velmo.printDocument('http://127.0.0.1/d.pdf', 'LABELPRINTER', 1, 1, 't');"
                                         "velmo.printPage(); velmo.importSheet('http://127.0.0.1/u.php', 5);</script>");
    // The file lies in the folder that both servers share, so the same page can be had from the
    // trusted origin and from the other port.
    std::string url = WritePage(QStringLiteral("outside.html"), calls);
    // Must live until the end of the test, since the browser loads from it in the port, redirect
    // and script cases.
    HttpTestServer otherPort(m_dir.path().toStdString());
    const std::string outside = otherPort.Url("/files/outside.html");
    // The name leads to the same server and the same file, but an origin is compared by its host
    // text, so localhost is not 127.0.0.1. The 9 is the length of the address replaced.
    if (where == QLatin1String("host"))
        url.replace(url.find("127.0.0.1"), 9, "localhost");
    else if (where == QLatin1String("port"))
        url = outside;
    else if (where == QLatin1String("file"))
        url = WriteTestPage(m_dir.path(), QStringLiteral("outside.html"), calls, {});
    else if (where == QLatin1String("redirect"))
        url = m_pages->Url("/redirect?to=" + QUrl::toPercentEncoding(QString::fromStdString(outside)).toStdString());
    else if (where == QLatin1String("script"))
        url = WritePage(QStringLiteral("onward.html"),
                        QStringLiteral("<script>location.href = '%1';</script>").arg(QString::fromStdString(outside)));
    else
        url = "data:text/html;charset=utf-8," + QUrl::toPercentEncoding(calls).toStdString();

    g_refusals.clear();
    // Installed before the page is opened, because its calls are made during loading.
    const QtMessageHandler previous = qInstallMessageHandler(NoteRefusals);
    QVERIFY(OpenPage(url));
    // One warning is expected for each of the three calls: printDocument, printPage and
    // importSheet.
    QTRY_COMPARE_WITH_TIMEOUT(g_refusals.size(), 3, kLoadTimeoutMs);
    qInstallMessageHandler(previous);
    // Conclusive because the three refusals are in: no call is still on its way.
    QVERIFY(g_calls.empty());
}

// A blank page, as a new window starts, is no page of the server either.
void BrowserHostTest::callsFromABlankPageAreIgnored()
{
    // No server delivers this page, so there is no script of its own in it; the calls are sent
    // into it with Evaluate once it has loaded.
    QVERIFY(OpenPage("about:blank"));
    g_refusals.clear();
    const QtMessageHandler previous = qInstallMessageHandler(NoteRefusals);
    Evaluate(QStringLiteral("velmo.printDocument('http://127.0.0.1/d.pdf', 'LABELPRINTER', 1, 1, 't');"
                            "velmo.printPage(); velmo.importSheet('http://127.0.0.1/u.php', 5);"));
    // The script returns before the bridge has dealt with the calls, hence the wait.
    QTRY_COMPARE_WITH_TIMEOUT(g_refusals.size(), 3, kLoadTimeoutMs);
    qInstallMessageHandler(previous);
    QVERIFY(g_calls.empty());
}

void BrowserHostTest::callsAfterChannelOpenedReachCallbacks()
{
    // The first call waits for the channel; once it has arrived, the channel is open and the
    // following calls go out directly, still in order.
    QVERIFY(OpenPage(WritePage(QStringLiteral("later.html"), QStringLiteral("<script>velmo.printPage();</script>"))));
    QTRY_COMPARE_WITH_TIMEOUT(g_calls.size(), std::size_t(1), kLoadTimeoutMs);

    Evaluate(QStringLiteral("velmo.importSheet('http://127.0.0.1/i.php', 3);"
                            "velmo.printDocument('http://127.0.0.1/d.pdf', 'DOCPRINTER', 210, 297, 'a4');"));
    QTRY_COMPARE(g_calls.size(), std::size_t(3));
    // Fixed positions check the order as well: index 0 still holds the printPage made during
    // loading.
    QCOMPARE(g_calls[1], std::string("importSheet|http://127.0.0.1/i.php|3"));
    QCOMPARE(g_calls[2], std::string("printDocument|http://127.0.0.1/d.pdf|DOCPRINTER|210|297|a4"));
}

void BrowserHostTest::scriptFromWorkerThreadRunsInPage()
{
    QPointer<QWebEngineView> browser = OpenPage(WritePage(QStringLiteral("worker.html"), {}));
    QVERIFY(browser);

    // The copied handler reference keeps the handler alive for as long as the thread runs.
    std::thread worker([handler = m_handler] {
        handler->ExecuteJavaScript(handler->GetBrowser(),
                                   "document.title = '来自线程'; window.fromWorker = '打印成功';");
    });
    // Blocks this thread, so ExecuteJavaScript has to hand the script over and return. If it
    // waited for the GUI thread to run it, the two would wait for each other for good.
    worker.join();

    // The event loop runs again here and lets the script through. The title shows that it has run,
    // so the variable set by the same script can be read next.
    QTRY_VERIFY(m_sink->Received(WM_PAGE_TITLE, Utf8(QStringLiteral("来自线程"))));
    QCOMPARE(Evaluate(QStringLiteral("window.fromWorker")).toString(), QStringLiteral("打印成功"));
}

void BrowserHostTest::scriptForGoneBrowserIsDropped_data()
{
    QTest::addColumn<bool>("deleteView");
    QTest::newRow("browser closed") << false;
    QTest::newRow("view destroyed with its browser") << true;
}

void BrowserHostTest::scriptForGoneBrowserIsDropped()
{
    QFETCH(bool, deleteView);
    QPointer<QWebEngineView> browser = OpenPage(WritePage(QStringLiteral("gone.html"), {}));
    QVERIFY(browser);

    // The worker keeps sending while the browser goes away on this thread.
    std::atomic<int> sent{0};
    // Both counters are shared between the two threads, so they are atomic.
    std::atomic<bool> stop{false};
    // The handler and the browser pointer are copied into the thread; the counters are captured by
    // reference, so the thread must be joined before this function ends.
    std::thread worker([&, handler = m_handler, target = browser] {
        // The upper bound ends the thread even if it is not stopped, and limits how many scripts
        // can pile up.
        for (int i = 0; i < 200000 && !stop; ++i) {
            handler->ExecuteJavaScript(target, "window.n = (window.n || 0) + 1;");
            ++sent;
        }
    });
    // Makes sure the worker is in full flow before the browser is taken away.
    QTRY_VERIFY(sent > 100);
    if (deleteView)
        m_sink.reset();
    else
        m_handler->CloseAllBrowsers();
    // The browser may be deleted by a later event and not at once, so its end is waited for in
    // both cases.
    QTRY_VERIFY(browser.isNull());
    const int sentWhenGone = sent;
    // At least a hundred more scripts must be sent after the browser has gone. For example, with
    // 5000 sent at that point the wait ends at 5101. The second condition covers a worker that has
    // already reached its bound and can send no more.
    QTRY_VERIFY(sent > sentWhenGone + 100 || sent == 200000);
    stop = true;
    worker.join();
    // Delivers what the worker has queued for this thread, so a script that still reached for the
    // browser would do so here.
    QCoreApplication::processEvents();

    QVERIFY(m_handler->GetBrowser().isNull());
    // A script for the browser that has gone goes nowhere: nothing comes to life for it.
    const qsizetype windows = QApplication::topLevelWidgets().size();
    // Same request once more, from the GUI thread and with a pointer that is already null.
    m_handler->ExecuteJavaScript(browser, "window.n = 0;");
    QCoreApplication::processEvents();
    QVERIFY(browser.isNull());
    QVERIFY(m_handler->GetBrowser().isNull());
    // An equal count shows that no new window was made to run the script in.
    QCOMPARE(QApplication::topLevelWidgets().size(), windows);
}

void BrowserHostTest::pageRequestsReachView_data()
{
    QTest::addColumn<QString>("head");
    QTest::addColumn<QString>("body");
    QTest::addColumn<bool>("click");
    QTest::addColumn<int>("message");
    QTest::addColumn<QByteArray>("text");

    // The event type travels as an int column and is cast back in the test.
    QTest::newRow("title") << QStringLiteral("<title>订单列表 😀</title>") << QString() << false
                           << int(WM_PAGE_TITLE) << Utf8(QStringLiteral("订单列表 😀"));
    // The address arrives percent-encoded from its UTF-8 bytes: 单 becomes %E5%8D%95 and 据 becomes
    // %E6%8D%AE, while the query stays as it was.
    QTest::newRow("window.open")
        << QStringLiteral("<script>window.open('http://127.0.0.1:8765/单据.php?id=7&sid=ab');</script>") << QString()
        << false << int(WM_PAGE_OPEN_URL) << QByteArray("http://127.0.0.1:8765/%E5%8D%95%E6%8D%AE.php?id=7&sid=ab");
    // The style fixes the link to the top left corner at 400 by 200 pixels, so a click at 100,100
    // hits it whatever the font.
    QTest::newRow("link with target _blank clicked")
        << QStringLiteral("<style>a{position:absolute;left:0;top:0;width:400px;height:200px;display:block}</style>")
        << QStringLiteral("<body><a href=\"http://127.0.0.1:8765/waybill.php?n=1\" target=\"_blank\">运单</a></body>")
        << true << int(WM_PAGE_OPEN_URL) << QByteArray("http://127.0.0.1:8765/waybill.php?n=1");
    QTest::newRow("window.close from a button")
        << QStringLiteral("<style>button{position:absolute;left:0;top:0;width:400px;height:200px}</style>")
        << QStringLiteral("<body><button onclick=\"window.close()\">关闭</button></body>") << true
        << int(WM_PAGE_CLOSE) << QByteArray();
}

void BrowserHostTest::pageRequestsReachView()
{
    QFETCH(QString, head);
    QFETCH(QString, body);
    QFETCH(bool, click);
    QFETCH(int, message);
    QFETCH(QByteArray, text);

    // Taken before the browser exists. The browser is a child of the sink and so does not add to
    // the top-level windows.
    const qsizetype windowsBefore = QApplication::topLevelWidgets().size();
    const std::string url = WritePage(QStringLiteral("request.html"), head, body);
    QPointer<QWebEngineView> browser = OpenPage(url);
    QVERIFY(browser);
    if (click) {
        // QWebEngineView passes input on to an inner widget, its focus proxy, which appears only
        // after a while. A click sent to the view itself would not reach the page.
        QTRY_VERIFY(browser->focusProxy());
        // Laid out, so the click lands on the link or button.
        QTRY_VERIFY(Evaluate(QStringLiteral("(function () { var e = document.elementFromPoint(100, 100);"
                                            " return !!e && (e.tagName === 'A' || e.tagName === 'BUTTON'); })()"))
                        .toBool());
        QTest::mouseClick(browser->focusProxy(), Qt::LeftButton, {}, QPoint(100, 100));
    }

    const auto type = static_cast<QEvent::Type>(message);
    QTRY_VERIFY_WITH_TIMEOUT(m_sink->Received(type, text), kLoadTimeoutMs);
    // The asking page stays where it is, and nothing opens a window of its own.
    QCOMPARE(browser->url().toEncoded().toStdString(), url);
    QCOMPARE(QApplication::topLevelWidgets().size(), windowsBefore);
    // A page may report more than one title while it loads, so titles are not counted. An open or
    // close request must come through exactly once.
    if (type != WM_PAGE_TITLE)
        QCOMPARE(m_sink->Count(type), 1);
}

void BrowserHostTest::newPagesOpenOnlyForWebAddresses_data()
{
    QTest::addColumn<QString>("refused");
    QTest::addColumn<bool>("click");
    // The rows cover a local file, a data address, a scheme that is not for web pages, no address
    // at all, and a local file reached by a click instead of a script.
    QTest::newRow("window.open of a local file") << QStringLiteral("file:///etc/hostname") << false;
    QTest::newRow("window.open of a data address") << QStringLiteral("data:text/html,<b>x</b>") << false;
    QTest::newRow("window.open of another scheme") << QStringLiteral("ftp://127.0.0.1/x") << false;
    QTest::newRow("window.open without an address") << QString() << false;
    QTest::newRow("link with target _blank to a local file") << QStringLiteral("file:///etc/hostname") << true;
}

// The refused address is asked for first, then a web address: once the web address has
// reached the view, the refused one would have too.
void BrowserHostTest::newPagesOpenOnlyForWebAddresses()
{
    QFETCH(QString, refused);
    QFETCH(bool, click);
    // Nothing has to answer at this address: the test ends when the request has reached the view.
    const QString allowed = QStringLiteral("https://127.0.0.1:8765/waybill.php?n=2");
    QString head;
    QString body;
    if (click) {
        head = QStringLiteral("<style>a{position:absolute;left:0;top:0;width:400px;height:200px;display:block}</style>");
        // The link's own action follows its onclick handler. The zero timeout puts the permitted
        // window.open after that action, so the refused address is still asked for first.
        body = QStringLiteral("<body><a href=\"%1\" target=\"_blank\" onclick=\"setTimeout(function () {"
                              " window.open('%2'); }, 0)\">x</a></body>").arg(refused, allowed);
    } else {
        head = QStringLiteral("<script>window.open('%1'); window.open('%2');</script>").arg(refused, allowed);
    }
    QPointer<QWebEngineView> browser = OpenPage(WritePage(QStringLiteral("opener.html"), head, body));
    QVERIFY(browser);
    if (click) {
        QTRY_VERIFY(browser->focusProxy());
        QTRY_VERIFY(Evaluate(QStringLiteral("(function () { var e = document.elementFromPoint(100, 100);"
                                            " return !!e && e.tagName === 'A'; })()"))
                        .toBool());
        QTest::mouseClick(browser->focusProxy(), Qt::LeftButton, {}, QPoint(100, 100));
    }
    QTRY_VERIFY_WITH_TIMEOUT(m_sink->Received(WM_PAGE_OPEN_URL, allowed.toLatin1()), kLoadTimeoutMs);
    // A second message could only stem from the refused address.
    QCOMPARE(m_sink->Count(WM_PAGE_OPEN_URL), 1);
}

void BrowserHostTest::historyFlagsFollowNavigation()
{
    const std::string first = WritePage(QStringLiteral("first.html"), {});
    const std::string second = WritePage(QStringLiteral("second.html"), {});
    QPointer<QWebEngineView> browser = OpenPage(first);
    QVERIFY(browser);
    // The first page is the start of the history, so both directions must be closed.
    QVERIFY(!m_handler->m_bCanGoBack);
    QVERIFY(!m_handler->m_bCanGoForward);

    m_handler->LoadUrl(second);
    // The flag changes when the navigation takes effect, not when LoadUrl returns.
    QTRY_VERIFY_WITH_TIMEOUT(m_handler->m_bCanGoBack, kLoadTimeoutMs);
    QVERIFY(!m_handler->m_bCanGoForward);

    m_handler->GoBack();
    // Going back is asynchronous too: the address is waited for first, then the flag.
    QTRY_COMPARE_WITH_TIMEOUT(browser->url().toEncoded().toStdString(), first, kLoadTimeoutMs);
    QTRY_VERIFY(m_handler->m_bCanGoForward);
    // Checked without a wait: once one flag has changed, the other must be up to date as well.
    QVERIFY(!m_handler->m_bCanGoBack);

    m_handler->GoForward();
    QTRY_COMPARE_WITH_TIMEOUT(browser->url().toEncoded().toStdString(), second, kLoadTimeoutMs);
    QTRY_VERIFY(m_handler->m_bCanGoBack);
    QVERIFY(!m_handler->m_bCanGoForward);

    // A page's own history entries count too.
    Evaluate(QStringLiteral("history.pushState({}, '', '#step'); history.back();"));
    // pushState adds an entry without loading anything, and back() leaves it ahead of the current
    // one. So the flag has to follow history changes that come without a page load.
    QTRY_VERIFY(m_handler->m_bCanGoForward);
}

void BrowserHostTest::reloadLoadsPageAgain()
{
    // The browser's navigation timing gives "navigate" for a first load and "reload" for a
    // repeated one. Put into the title, it reaches the sink as a message and tells the two loads
    // apart.
    const QString head = QStringLiteral(
        "<script>document.title = performance.getEntriesByType('navigation')[0].type;</script>");
    QVERIFY(OpenPage(WritePage(QStringLiteral("reload.html"), head)));
    // The first title must be in before the reload, or the page could be asked to reload while
    // still loading.
    QTRY_VERIFY(m_sink->Received(WM_PAGE_TITLE, "navigate"));

    m_handler->ReLoad();
    QTRY_VERIFY_WITH_TIMEOUT(m_sink->Received(WM_PAGE_TITLE, "reload"), kLoadTimeoutMs);
}

// The renderer of a page is killed: the page shows a notice and loads again; killed again
// within a minute, it keeps a notice with a link that loads it. Another page, in a renderer
// of its own, goes on.
void BrowserHostTest::crashedPageLoadsAgainOnceThenOffersALink()
{
    const std::string url = WritePage(QStringLiteral("crash.html"), QStringLiteral("<title>运单</title>"),
                                      QStringLiteral("<p id=\"alive\">1</p>"));
    QPointer<QWebEngineView> browser = OpenPage(url);
    QVERIFY(browser);
    // Another site, so another renderer.
    std::string otherUrl = WritePage(QStringLiteral("other.html"), {}, QStringLiteral("<p>2</p>"));
    otherUrl.replace(otherUrl.find("127.0.0.1"), 9, "localhost");
    // A handler of its own, so that GetBrowser() and Evaluate() keep meaning the page under test.
    CefRefPtr<ClientHandler> otherHandler(new ClientHandler);
    QCOMPARE(CreateBrowser(m_sink.get(), QRect(0, 0, 400, 300), otherHandler, otherUrl), 1);
    QPointer<QWebEngineView> other = otherHandler->GetBrowser();
    QSignalSpy otherLoaded(other.data(), &QWebEngineView::loadFinished);
    QVERIFY(otherLoaded.wait(kLoadTimeoutMs));
    // Remembered to show at the end that this process was neither killed nor replaced.
    const qint64 otherRenderer = other->page()->renderProcessPid();
    // The element exists in the real page and not in the notice, so it tells which of them is
    // showing.
    const QString alive = QStringLiteral("document.getElementById('alive') !== null");
    // Records titles from here on. The first notice is soon replaced by the reloaded page, so
    // polling the current title could miss it.
    QSignalSpy titles(browser.data(), &QWebEngineView::titleChanged);

    // SIGKILL cannot be caught, so the renderer ends as in a crash. A result of 0 says just that
    // the signal was sent; the browser notices the death later.
    QVERIFY(kill(static_cast<pid_t>(browser->page()->renderProcessPid()), SIGKILL) == 0);
    const auto noticeShown = [&titles] {
        return std::any_of(titles.begin(), titles.end(),
                           [](const QList<QVariant>& title) { return title.first() == QStringLiteral("页面已停止响应"); });
    };
    // Both halves are needed: the old title alone would also be true before the crash has been
    // noticed.
    QTRY_VERIFY_WITH_TIMEOUT(noticeShown() && browser->title() == QStringLiteral("运单"), kLoadTimeoutMs);
    QCOMPARE(browser->url().toString().toStdString(), url);
    QTRY_VERIFY_WITH_TIMEOUT(Evaluate(alive).toBool(), kLoadTimeoutMs);

    // The process id is read again, because the page now runs in a new renderer.
    QVERIFY(kill(static_cast<pid_t>(browser->page()->renderProcessPid()), SIGKILL) == 0);
    // Gives an empty text while the link is not there yet, so the comparison below keeps polling
    // instead of failing on a script error.
    const QString link = QStringLiteral("document.getElementById('reload') ? document.getElementById('reload').href : ''");
    // A script sent to the dead renderer would get no answer: the title comes first.
    QTRY_COMPARE_WITH_TIMEOUT(browser->title(), QStringLiteral("页面已停止响应"), kLoadTimeoutMs);
    QTRY_COMPARE_WITH_TIMEOUT(Evaluate(link).toString().toStdString(), url, kLoadTimeoutMs);
    Evaluate(QStringLiteral("document.getElementById('reload').click()"));
    QTRY_VERIFY_WITH_TIMEOUT(browser->title() == QStringLiteral("运单") && Evaluate(alive).toBool(), kLoadTimeoutMs);

    QCOMPARE(other->page()->renderProcessPid(), otherRenderer);
    // Shared with the callback, so the value it writes to still exists if the answer comes after
    // this function has given up.
    auto done = std::make_shared<QVariant>();
    other->page()->runJavaScript(QStringLiteral("1 + 1"), [done](const QVariant& value) { *done = value; });
    // An answer proves that the other page still runs scripts, which an unchanged process id alone
    // would not.
    QTRY_COMPARE(done->toInt(), 2);
    otherHandler->CloseAllBrowsers();
}

void BrowserHostTest::browserHoldsHandlerWhileItLives()
{
    // One reference, the fixture's; init() has created no browser yet.
    QCOMPARE(m_handler->GetRefCt(), 1);
    QVERIFY(OpenPage(WritePage(QStringLiteral("ref.html"), {})));
    QCOMPARE(m_handler->GetRefCt(), 2);

    m_handler->CloseAllBrowsers();
    // The handler forgets its browser at once, while the browser's own reference is released
    // later, which is why the count is waited for.
    QVERIFY(m_handler->GetBrowser().isNull());
    QTRY_COMPARE(m_handler->GetRefCt(), 1);
}

void BrowserHostTest::printPrintsPageOnChosenPrinter_data()
{
    QTest::addColumn<bool>("fromPage");
    QTest::newRow("client asks") << false;
    QTest::newRow("page calls window.print") << true;
}

void BrowserHostTest::printPrintsPageOnChosenPrinter()
{
    QFETCH(bool, fromPage);
    QPointer<QWebEngineView> browser =
        OpenPage(WritePage(QStringLiteral("print.html"), {}, QStringLiteral("<body><h1>出库单 4711</h1></body>")));
    QVERIFY(browser);

    // Either way the same dialog has to come up, as a child of the browser.
    if (fromPage)
        Evaluate(QStringLiteral("window.print();"));
    else
        m_handler->Print();

    QPrintDialog* dialog = nullptr;
    // The search starts after Print() or the script has returned, so the dialog must open without
    // blocking; a modal loop inside the call would keep the test from ever filling it in.
    QTRY_VERIFY((dialog = browser->findChild<QPrintDialog*>()) && dialog->isVisible());
    QCOMPARE(dialog->windowTitle(), QStringLiteral("打印"));

    // As a user would: print to a PDF file.
    const QString output = m_dir.filePath(QStringLiteral("page.pdf"));
    // Both rows write to this path. A file left by the first would satisfy the size check below
    // and could make the dialog ask about overwriting.
    QFile::remove(output);
    // The object names "printers" and "filename" belong to Qt's own print dialog, so a Qt release
    // that renames them breaks these lookups.
    auto* printers = dialog->findChild<QComboBox*>(QStringLiteral("printers"));
    QVERIFY(printers);
    // Qt's own entry, not a printer whose name holds "PDF".
    const int toFile = printers->findText(QStringLiteral("Print to File (PDF)"));
    QVERIFY(toFile >= 0);
    // Chosen before the file name is typed, as the dialog offers an output file for this entry.
    // The name it suggests is cleared first.
    printers->setCurrentIndex(toFile);
    auto* fileName = dialog->findChild<QLineEdit*>(QStringLiteral("filename"));
    QVERIFY(fileName);
    fileName->clear();
    QTest::keyClicks(fileName, output);
    QPushButton* ok = dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok);
    QVERIFY(ok);
    QTest::mouseClick(ok, Qt::LeftButton);

    // The page is turned into a PDF after the dialog has closed. A new QFile in each poll reads
    // the size afresh.
    QTRY_VERIFY_WITH_TIMEOUT(QFile(output).size() > 0, kLoadTimeoutMs);
    QFile pdf(output);
    QVERIFY(pdf.open(QIODevice::ReadOnly));
    // A PDF file starts with these five bytes, so an error text or an image in its place would be
    // noticed.
    QVERIFY(pdf.read(5) == "%PDF-");
}

VELMO_GUI_TEST(BrowserHostTest);
#include "BrowserHostTest.moc"
