// The search box in the running client, logged in to the demo back end: where it stands,
// Enter and "查询" as a user uses them, and the query page each opens.
#include "ClientTestProcess.h"
#include "ClientWorld.h"
#include "ModalUser.h"
#include "app/VelmoApp.h"
#include "config/ConfigData.h"
#include "mainframe/MainFrame.h"
#include "mainframe/SearchEdit.h"
#include "pages/VelmoView.h"

#include <QClipboard>
#include <QMdiArea>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <QWebEngineView>

#include <memory>

class SearchTest : public QObject {
    Q_OBJECT
public:
    explicit SearchTest(CVelmoApp& app) : m_app(app) { m_user.AnswerAnyWith(QMessageBox::Ok); }

private:
    CSearchEdit* Box() const { return m_frame->findChild<CSearchEdit*>("searchEdit"); }

    QToolButton* SearchButton() const
    {
        auto* bar = m_frame->findChild<QToolBar*>("searchToolBar");
        return qobject_cast<QToolButton*>(bar->widgetForAction(m_frame->findChild<QAction*>("searchButton")));
    }

    std::string QueryAddress(const std::string& typed) const
    {
        return CConfigData::GetInstance()->GetQueryUrl() + "?q=" + typed + "&sid=" + ClientWorld::SessionId();
    }

    void FocusBox()
    {
        QTest::mouseClick(Box(), Qt::LeftButton);
        QTRY_VERIFY(Box()->hasFocus());
    }

private slots:
    void initTestCase()
    {
        m_world = std::make_unique<ClientWorld>(std::vector<std::string>{"--no-welcome"});
        m_user.LogIn();
        QVERIFY(m_app.InitInstance());
        m_frame = m_app.MainFrame();
        QVERIFY(m_frame);
        m_frame->activateWindow();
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
        QTRY_VERIFY_WITH_TIMEOUT(m_world->PageRequested("/cbs/query.php?q=12345&sid=" + ClientWorld::SessionId()),
                                 30000);
    }

    void textGoesIntoTheAddressAsTyped()
    {
        FocusBox();
        QTest::keyClicks(Box(), "a&b c");
        QTest::keyClick(Box(), Qt::Key_Enter);
        QTRY_COMPARE(ClientWorld::ActiveView(m_frame)->Url(), QueryAddress("a&b c"));

        FocusBox();
        QTest::keyClick(Box(), Qt::Key_Return);
        QTRY_COMPARE(ClientWorld::ActiveView(m_frame)->Url(), QueryAddress(""));
    }

    void searchButtonSearchesWithTheFocusedBox()
    {
        const qsizetype pages = ClientWorld::Views(m_frame).size();
        FocusBox();
        QGuiApplication::clipboard()->setText(QString::fromUtf8("运单9"));
        QTest::keyClick(Box(), Qt::Key_V, Qt::ControlModifier);
        QTest::mouseClick(SearchButton(), Qt::LeftButton);
        QTRY_COMPARE(ClientWorld::Views(m_frame).size(), pages + 1);
        QCOMPARE(ClientWorld::ActiveView(m_frame)->Url(), QueryAddress("运单9"));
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
        QTest::mouseClick(page->focusProxy() ? page->focusProxy() : page, Qt::LeftButton);
        QTRY_VERIFY(!Box()->hasFocus());

        const qsizetype pages = ClientWorld::Views(m_frame).size();
        QTest::mouseClick(SearchButton(), Qt::LeftButton);
        QCoreApplication::processEvents();
        QCOMPARE(ClientWorld::Views(m_frame).size(), pages);
        QCOMPARE(Box()->text(), QString("777"));
    }

private:
    CVelmoApp& m_app;
    std::unique_ptr<ClientWorld> m_world;
    ModalUser m_user;
    CMainFrame* m_frame = nullptr;
};

VELMO_GUI_TEST(SearchTest);

#include "SearchTest.moc"
