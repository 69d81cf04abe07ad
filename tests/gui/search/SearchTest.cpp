// The search box in the running client, logged in to the demo back end: where it stands,
// Enter and "查询" as a user uses them, and the query page each opens; and how page
// addresses carry the session id, as the server reads them.
#include "ClientTestProcess.h"
#include "ClientWorld.h"
#include "ModalUser.h"
#include "app/VelmoApp.h"
#include "config/ConfigData.h"
#include "libs/FrameMessageEvent.h"
#include "mainframe/MainFrame.h"
#include "mainframe/SearchEdit.h"
#include "pages/PageOperations.h"
#include "pages/VelmoView.h"

#include <QClipboard>
#include <QMdiArea>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <QWebEngineView>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

using QueryFields = std::map<std::string, std::vector<std::string>>;

namespace {

// How a row opens its page: typed into the search box, asked for by a library given the
// main window, or as the main page.
enum class Opening { Search, PageUrl, MainPage };

// "$SID" in an expected text stands for the session id, "$SERVER" for the server's address
// as the client knows it, "$OTHER" for an origin the server never named.
struct AddressRow {
    const char* name;
    Opening opening;
    // What is typed or opened, before Expand() fills in the tokens.
    std::string input;
    // The address the view must report, fragment included.
    std::string loaded;
    // The path the server must see, without the query.
    std::string path;
    // The query as the server decodes it, so "12%233" in the address is "12#3" here.
    QueryFields fields;
};

// The session id is joined with "?" when the address has no query and with "&" when it has one,
// and it goes before a fragment: behind the "#" it would never reach the server. The row with
// "$OTHER" expects its address unchanged, with no "sid" field.
const std::vector<AddressRow> kAddressRows = {
    {"search text with '#'", Opening::Search, "12#3", "$SERVER/cbs/query.php?q=12%233&sid=$SID", "/cbs/query.php",
     {{"q", {"12#3"}}, {"sid", {"$SID"}}}},
    {"search text with '&'", Opening::Search, "a&b", "$SERVER/cbs/query.php?q=a%26b&sid=$SID", "/cbs/query.php",
     {{"q", {"a&b"}}, {"sid", {"$SID"}}}},
    {"search text with Chinese and a space", Opening::Search, "运单 1",
     "$SERVER/cbs/query.php?q=%E8%BF%90%E5%8D%95%201&sid=$SID", "/cbs/query.php",
     {{"q", {"运单 1"}}, {"sid", {"$SID"}}}},
    {"search text with '%'", Opening::Search, "100%", "$SERVER/cbs/query.php?q=100%25&sid=$SID", "/cbs/query.php",
     {{"q", {"100%"}}, {"sid", {"$SID"}}}},
    {"address without query", Opening::PageUrl, "$SERVER/cbs/label.php", "$SERVER/cbs/label.php?sid=$SID",
     "/cbs/label.php", {{"sid", {"$SID"}}}},
    {"address with a query", Opening::PageUrl, "$SERVER/cbs/page.php?name=notice",
     "$SERVER/cbs/page.php?name=notice&sid=$SID", "/cbs/page.php", {{"name", {"notice"}}, {"sid", {"$SID"}}}},
    {"address with a query and a fragment", Opening::PageUrl, "$SERVER/cbs/page.php?name=notice#part",
     "$SERVER/cbs/page.php?name=notice&sid=$SID#part", "/cbs/page.php", {{"name", {"notice"}}, {"sid", {"$SID"}}}},
    {"address of an origin the server never named", Opening::PageUrl, "$OTHER/cbs/label.php?from=x",
     "$OTHER/cbs/label.php?from=x", "/cbs/label.php", {{"from", {"x"}}}},
    {"main page with a query", Opening::MainPage, "$SERVER/cbs/main.php?tab=2#news",
     "$SERVER/cbs/main.php?tab=2&sid=$SID#news", "/cbs/main.php", {{"tab", {"2"}}, {"sid", {"$SID"}}}},
};

} // namespace

// All cases share one running client, and the pages they open stay open. Each case therefore
// compares the number of pages with the number at its own start, and relies on a search having
// emptied the box before it.
class SearchTest : public QObject {
    Q_OBJECT
public:
    explicit SearchTest(CVelmoApp& app) : m_app(app) { m_user.AnswerAnyWith(QMessageBox::Ok); }

private:
    CSearchEdit* Box() const { return m_frame->findChild<CSearchEdit*>("searchEdit"); }

    // The action itself cannot be clicked; the toolbar makes a widget for it, and that is what the
    // mouse needs.
    QToolButton* SearchButton() const
    {
        auto* bar = m_frame->findChild<QToolBar*>("searchToolBar");
        return qobject_cast<QToolButton*>(bar->widgetForAction(m_frame->findChild<QAction*>("searchButton")));
    }

    // Takes the text already percent-encoded, as in "a%26b%20c", and puts it into the address as
    // it stands.
    std::string QueryAddress(const std::string& typed) const
    {
        return CConfigData::GetInstance()->GetQueryUrl() + "?q=" + typed + "&sid=" + ClientWorld::SessionId();
    }

    // Waits for the focus because "查询" searches only while the box has it.
    void FocusBox()
    {
        QTest::mouseClick(Box(), Qt::LeftButton);
        QTRY_VERIFY(Box()->hasFocus());
    }

    // "$SERVER" becomes the relay's address, which the client's configuration names, and "$OTHER"
    // the demo server's own address behind the relay. Both lead to the same server, so it records
    // the requests of either origin, yet to the client they are different origins.
    std::string Expand(std::string text) const
    {
        for (const auto& [token, value] : {std::pair<std::string, std::string>{"$SID", ClientWorld::SessionId()},
                                           {"$SERVER", m_world->Url("")},
                                           {"$OTHER", m_world->Server().Url("")}}) {
            // The search goes on behind the inserted value, so a value that held the token itself
            // would not be expanded again and again.
            for (std::size_t at = text.find(token); at != std::string::npos; at = text.find(token, at + value.size()))
                text.replace(at, token.size(), value);
        }
        return text;
    }

    // The query fields, as "name=value" lines, of the first recorded request for exactly
    // this path and query, once there is one.
    std::optional<QStringList> FieldsRequestedAt(const std::string& pathAndQuery) const
    {
        for (const DemoServer::Request& request : m_world->Server().Requests()) {
            // The recorded path still includes the query, while request.query holds the same query
            // split into fields.
            if (request.path == pathAndQuery)
                return Lines(request.query);
        }
        return std::nullopt;
    }

    // Brings expected and recorded fields into one form for comparison. The map sorts by name, so
    // the order of the fields in the address does not matter; the values of a repeated name keep
    // their order. {"q": "12#3", "sid": "$SID"} gives "q=12#3" and "sid=" with the session id.
    QStringList Lines(const QueryFields& fields) const
    {
        QStringList lines;
        for (const auto& [name, values] : fields) {
            for (const std::string& value : values)
                lines << QString::fromStdString(name + "=" + Expand(value));
        }
        return lines;
    }

private slots:
    // The order matters: ClientWorld writes the configuration that InitInstance() starts from, and
    // the login is prepared first because the login dialog comes up inside InitInstance().
    void initTestCase()
    {
        m_world = std::make_unique<ClientWorld>(std::vector<std::string>{"--no-welcome"});
        m_user.LogIn();
        QVERIFY(m_app.InitInstance());
        m_frame = m_app.MainFrame();
        QVERIFY(m_frame);
        m_frame->activateWindow();
        // A widget has the keyboard focus only in the active window, so without this FocusBox()
        // could not succeed.
        QVERIFY(QTest::qWaitForWindowActive(m_frame));
        QVERIFY(Box());
        QVERIFY(SearchButton());
        QCOMPARE(CConfigData::GetInstance()->GetQueryUrl(), m_world->Url("/cbs/query.php"));
    }

    void boxStandsBesideTheServersToolbar()
    {
        auto* bar = m_frame->findChild<QToolBar*>("searchToolBar");
        QToolBar* mainBar = m_frame->ToolBar();
        QVERIFY(mainBar);
        QVERIFY(bar->isVisible());
        QCOMPARE(m_frame->toolBarArea(bar), Qt::TopToolBarArea);
        QCOMPARE(m_frame->toolBarArea(mainBar), Qt::TopToolBarArea);
        // The same height and a greater x mean that both bars share one row, with the search box
        // to the right.
        QCOMPARE(bar->y(), mainBar->y());
        QVERIFY(bar->x() > mainBar->x());
        QVERIFY(Box()->isVisible());
        QCOMPARE(Box()->placeholderText(), QString::fromUtf8("请输入运单号"));
        QCOMPARE(SearchButton()->text(), QString::fromUtf8("查询"));
    }

    void enterOpensTheQueryPageAndEmptiesTheBox()
    {
        const qsizetype pages = ClientWorld::Views(m_frame).size();
        FocusBox();
        QTest::keyClicks(Box(), "12345");
        QTest::keyClick(Box(), Qt::Key_Return);

        QTRY_COMPARE(ClientWorld::Views(m_frame).size(), pages + 1);
        QCOMPARE(ClientWorld::ActiveView(m_frame)->Url(), QueryAddress("12345"));
        QCOMPARE(Box()->text(), QString());
        // The view knows its address as soon as it opens, but the request goes out only when the
        // browser engine loads the page, hence the long wait.
        QTRY_VERIFY_WITH_TIMEOUT(m_world->PageRequested("/cbs/query.php?q=12345&sid=" + ClientWorld::SessionId()),
                                 30000);
    }

    // An "&" left as it is would end the "q" field and start another. The space must become "%20",
    // not "+".
    void textGoesIntoTheAddressEncoded()
    {
        FocusBox();
        QTest::keyClicks(Box(), "a&b c");
        QTest::keyClick(Box(), Qt::Key_Enter);
        QTRY_COMPARE(ClientWorld::ActiveView(m_frame)->Url(), QueryAddress("a%26b%20c"));

        FocusBox();
        // The box was emptied by the search before, so this one sends an empty text and opens
        // "?q=&sid=" followed by the session id.
        QTest::keyClick(Box(), Qt::Key_Return);
        QTRY_COMPARE(ClientWorld::ActiveView(m_frame)->Url(), QueryAddress(""));
    }

    void pageAddressesCarryTheSessionToServerOriginsOnly_data()
    {
        QTest::addColumn<int>("row");
        // Passes the index of the row, because a test column needs a type known to Qt's meta-type
        // system and AddressRow is not registered there.
        for (std::size_t i = 0; i < kAddressRows.size(); ++i)
            QTest::newRow(kAddressRows[i].name) << static_cast<int>(i);
    }

    void pageAddressesCarryTheSessionToServerOriginsOnly()
    {
        QFETCH(int, row);
        const AddressRow& address = kAddressRows[static_cast<std::size_t>(row)];
        const qsizetype pages = ClientWorld::Views(m_frame).size();
        // Kept so that the main page address can be put back: the configuration is shared with the
        // cases that follow.
        const std::string mainUrl = CConfigData::GetInstance()->GetMainUrl();
        switch (address.opening) {
        case Opening::Search:
            FocusBox();
            // Pasted rather than typed, because the Chinese characters of one row have no key to
            // click.
            QGuiApplication::clipboard()->setText(QString::fromStdString(address.input));
            QTest::keyClick(Box(), Qt::Key_V, Qt::ControlModifier);
            QTest::keyClick(Box(), Qt::Key_Return);
            break;
        case Opening::PageUrl: {
            FrameMessageEvent open(WM_OPEN_PAGE_URL, Expand(address.input));
            // sendEvent() delivers before it returns, so the event may live on the stack.
            QCoreApplication::sendEvent(m_frame, &open);
            break;
        }
        case Opening::MainPage:
            CConfigData::GetInstance()->SetMainUrl(Expand(address.input).c_str());
            CVelmoView::LoadMainPage(OpenNewPage());
            // Put back right after the call, before any check can leave the function. This works
            // because LoadMainPage() has read the address by then.
            CConfigData::GetInstance()->SetMainUrl(mainUrl.c_str());
            break;
        }
        QTRY_COMPARE(ClientWorld::Views(m_frame).size(), pages + 1);
        const std::string loaded = Expand(address.loaded);
        QCOMPARE(ClientWorld::ActiveView(m_frame)->Url(), loaded);

        // The browser keeps the fragment to itself.
        const std::string origin = loaded.substr(0, loaded.find('/', loaded.find("//") + 2));
        const std::string requested = loaded.substr(origin.size(), loaded.find('#') - origin.size());
        QCOMPARE(requested.substr(0, requested.find('?')), address.path);
        QTRY_VERIFY_WITH_TIMEOUT(FieldsRequestedAt(requested).has_value(), 30000);
        // The optional can be read here because the wait above leaves the function when no request
        // came.
        QCOMPARE(*FieldsRequestedAt(requested), Lines(address.fields));
    }

    // The click on "查询" must leave the focus in the box, or there would be no focused box to
    // search with.
    void searchButtonSearchesWithTheFocusedBox()
    {
        const qsizetype pages = ClientWorld::Views(m_frame).size();
        FocusBox();
        QGuiApplication::clipboard()->setText(QString::fromUtf8("运单9"));
        QTest::keyClick(Box(), Qt::Key_V, Qt::ControlModifier);
        QTest::mouseClick(SearchButton(), Qt::LeftButton);
        QTRY_COMPARE(ClientWorld::Views(m_frame).size(), pages + 1);
        QCOMPARE(ClientWorld::ActiveView(m_frame)->Url(), QueryAddress("%E8%BF%90%E5%8D%959"));
        QCOMPARE(Box()->text(), QString());
        // The page asked for holds the text as typed, in UTF-8 as addresses carry it.
        QTRY_VERIFY_WITH_TIMEOUT(
            m_world->PageRequested("/cbs/query.php?q=%E8%BF%90%E5%8D%959&sid=" + ClientWorld::SessionId()), 30000);
    }

    void searchButtonDoesNothingWithTheFocusElsewhere()
    {
        FocusBox();
        QTest::keyClicks(Box(), "777");
        // The user clicks into the page, then on "查询".
        CVelmoView* view = ClientWorld::ActiveView(m_frame);
        QTRY_VERIFY(view->findChild<QWebEngineView*>());
        QWidget* page = view->findChild<QWebEngineView*>();
        // The web view hands its input to an inner widget, its focus proxy, so the click goes
        // there; the view itself is used when it has none.
        QTest::mouseClick(page->focusProxy() ? page->focusProxy() : page, Qt::LeftButton);
        QTRY_VERIFY(!Box()->hasFocus());

        const qsizetype pages = ClientWorld::Views(m_frame).size();
        QTest::mouseClick(SearchButton(), Qt::LeftButton);
        // There is no change to wait for, so pending events are run once to let a wrongly started
        // search open its page before the count is compared.
        QCoreApplication::processEvents();
        QCOMPARE(ClientWorld::Views(m_frame).size(), pages);
        // The text stays in the box after this case. A case added below it would have to clear the
        // box first.
        QCOMPARE(Box()->text(), QString("777"));
    }

private:
    CVelmoApp& m_app;
    std::unique_ptr<ClientWorld> m_world;
    ModalUser m_user;
    // Not owned. ClientTestProcess::EndCase() closes the main window after this object, and the
    // demo server with it, is gone.
    CMainFrame* m_frame = nullptr;
};

VELMO_GUI_TEST(SearchTest);

#include "SearchTest.moc"
