// Desktop notices as the user meets them: popups at the bottom right of the screen, their
// texts, clicks, closing and stacking.
#include "libs/FrameMessageEvent.h"
#include "libs/NoxtelInterface.h"
#include "libs/NoxtelPopup.h"

#include "ClientTestProcess.h"
#include "VisibleNotices.h"

#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QScreen>
#include <QTest>
#include <QToolButton>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace {

// Stands where the main window stands: keeps the addresses it is asked to open.
class MainWindowStandIn : public QWidget {
public:
    // Addresses in order of arrival. A repeated one is kept, so comparing the whole vector also
    // catches an address opened twice.
    std::vector<std::string> opened;

protected:
    // Takes only WM_OPEN_PAGE_URL and returns true to mark it handled; every other event goes on
    // to QWidget, which the window needs for its normal work.
    bool event(QEvent* event) override
    {
        if (event->type() == WM_OPEN_PAGE_URL) {
            // The cast is unchecked and rests on the type test above: an event of this type has to
            // be a FrameMessageEvent.
            opened.push_back(static_cast<FrameMessageEvent*>(event)->Text());
            return true;
        }
        return QWidget::event(event);
    }
};

// Finds the label by its object name. A popup without a "noticeTitle" label would crash the test
// here instead of failing a comparison.
QString Title(NoxtelPopup* popup)
{
    return popup->findChild<QLabel*>("noticeTitle")->text();
}

QString Content(NoxtelPopup* popup)
{
    return popup->findChild<QLabel*>("noticeContent")->text();
}

} // namespace

class NoticeTest : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        m_window = std::make_unique<MainWindowStandIn>();
        // The interface gets a plain pointer while m_window keeps ownership, so the window has to
        // exist first and outlive its use there.
        NoxtelInterface::GetInstance()->InitMessageInterface(m_window.get());
    }

    void cleanup()
    {
        // Deleted before the window whose pointer it was given. This also keeps notices of one
        // test from being counted in the next.
        delete NoxtelInterface::GetInstance();
        m_window.reset();
    }

    void messagesStackFromTheCornerInOrderWithTheirTexts()
    {
        const std::string titles[] = {"通知一 😀", "通知二 𠀀", "通知三"};
        // The digit follows the text's UTF-8 bytes, so i = 0 gives "内容1" and i = 2 gives "内容3".
        for (int i = 0; i < 3; ++i)
            NoxtelInterface::GetInstance()->AddMessage(titles[i], std::string("内容").append(1, char('1' + i)), "", "info");

        QList<NoxtelPopup*> popups;
        // The macro evaluates its expression again on each try, so popups ends up holding the list
        // from the try that matched.
        QTRY_COMPARE((popups = VisibleNotices()).size(), 3);
        const QStringList expected = {QString::fromUtf8("通知一 😀"), QString::fromUtf8("通知二 𠀀"), QString::fromUtf8("通知三")};
        const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
        for (int i = 0; i < 3; ++i) {
            QCOMPARE(Title(popups[i]), expected[i]);
            QCOMPARE(Content(popups[i]), QString::fromUtf8("内容") + QChar('1' + i));
            QVERIFY(area.contains(popups[i]->frameGeometry()));
            // Together with the containment check, this puts the right edge within 40 pixels of
            // the screen area's right edge.
            QVERIFY(popups[i]->frameGeometry().right() > area.right() - 40);
        }
        QVERIFY(popups[0]->frameGeometry().bottom() > area.bottom() - 40);
        QVERIFY(!popups[0]->frameGeometry().intersects(popups[1]->frameGeometry()));
        QVERIFY(!popups[1]->frameGeometry().intersects(popups[2]->frameGeometry()));
    }

    void textsAreShownAsPlainText()
    {
        NoxtelInterface::GetInstance()->AddMessage("<b>bold?</b>", "a & b <i>c</i>", "http://127.0.0.1/x?a=1", "info");

        QList<NoxtelPopup*> popups;
        QTRY_COMPARE((popups = VisibleNotices()).size(), 1);
        QCOMPARE(Title(popups[0]), QString("<b>bold?</b>"));
        QCOMPARE(Content(popups[0]), QString("a & b <i>c</i>"));
        QCOMPARE(popups[0]->findChild<QLabel*>("noticeTitle")->textFormat(), Qt::PlainText);
        // The click shows that the address, query included, reaches the window unchanged.
        QTest::mouseClick(popups[0], Qt::LeftButton);
        QTRY_COMPARE(m_window->opened, std::vector<std::string>{"http://127.0.0.1/x?a=1"});
    }

    void clickOpensTheAddressAndClosesTheNotice()
    {
        const std::string url = "http://127.0.0.1/cbs/page.php?name=通知😀";
        NoxtelInterface::GetInstance()->AddMessage("plain", "no address", "", "info");
        NoxtelInterface::GetInstance()->AddMessage("linked", "has address", url.c_str(), "info");
        QList<NoxtelPopup*> popups;
        QTRY_COMPARE((popups = VisibleNotices()).size(), 2);
        // QPointer turns null when the popup is destroyed, so the waits below require deletion; a
        // merely hidden popup would not satisfy them.
        QPointer<NoxtelPopup> plain = popups[0];
        QPointer<NoxtelPopup> linked = popups[1];

        QTest::mouseClick(plain, Qt::LeftButton);
        QTRY_VERIFY(plain.isNull());
        QVERIFY(m_window->opened.empty());
        // The one left moves down into the corner.
        QTRY_VERIFY(linked->frameGeometry().bottom()
                    > QGuiApplication::primaryScreen()->availableGeometry().bottom() - 40);

        QTest::mouseClick(linked, Qt::LeftButton);
        QTRY_VERIFY(linked.isNull());
        QTRY_COMPARE(m_window->opened, std::vector<std::string>{url});
    }

    void closeButtonClosesWithoutOpening()
    {
        NoxtelInterface::GetInstance()->AddMessage("t", "c", "http://127.0.0.1/a", "warning");
        QList<NoxtelPopup*> popups;
        QTRY_COMPARE((popups = VisibleNotices()).size(), 1);
        QPointer<NoxtelPopup> popup = popups[0];
        QTest::mouseClick(popup->findChild<QToolButton*>("noticeClose"), Qt::LeftButton);
        QTRY_VERIFY(popup.isNull());
        // Lets an event still queued by the click reach the window; otherwise the check below
        // could pass too early.
        QCoreApplication::processEvents();
        QVERIFY(m_window->opened.empty());
    }

    void noticeHidesByItself()
    {
        NoxtelInterface::GetInstance()->AddMessage("t", "c", "", "info");
        QList<NoxtelPopup*> popups;
        QTRY_COMPARE((popups = VisibleNotices()).size(), 1);
        QPointer<NoxtelPopup> popup = popups[0];
        // The popup's own display time plus five seconds of slack, as the default wait of the QTRY
        // macros may be too short.
        QTRY_VERIFY_WITH_TIMEOUT(popup.isNull(), NoxtelPopup::kShownMilliseconds + 5000);
    }

    void noticesThatDoNotFitWaitForRoom()
    {
        const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
        // Has to exceed what the screen can hold; the size check below fails if all 60 fit.
        const int count = 60;
        for (int i = 0; i < count; ++i)
            NoxtelInterface::GetInstance()->AddMessage(std::to_string(i), "c", "", "info");
        QList<NoxtelPopup*> popups;
        QTRY_VERIFY(!(popups = VisibleNotices()).isEmpty());
        QVERIFY(popups.size() < count);
        for (NoxtelPopup* popup : popups)
            QVERIFY(area.contains(popup->frameGeometry()));
        const int shown = static_cast<int>(popups.size());

        QPointer<NoxtelPopup> first = popups[0];
        first->close();
        QTRY_VERIFY(first.isNull());
        // Titles count from 0, so with 8 shown they are "0" to "7". Closing "0" makes room for "8"
        // at the end and leaves "1" first.
        QTRY_COMPARE(Title(VisibleNotices().last()), QString::number(shown));
        QCOMPARE(Title(VisibleNotices().first()), QString("1"));
    }

    void deletingTheInterfaceClosesEveryNotice()
    {
        for (int i = 0; i < 3; ++i)
            NoxtelInterface::GetInstance()->AddMessage("t", "c", "", "info");
        QTRY_COMPARE(VisibleNotices().size(), 3);
        NoxtelInterface* before = NoxtelInterface::GetInstance();
        delete before;
        // Checked without waiting: the notices must be gone by the time the delete returns.
        QVERIFY(VisibleNotices().isEmpty());
        // Asking again after the delete must give an instance, which cleanup() then deletes.
        QVERIFY(NoxtelInterface::GetInstance() != nullptr);
    }

private:
    std::unique_ptr<MainWindowStandIn> m_window;
};

VELMO_GUI_TEST(NoticeTest);
#include "NoticeTest.moc"
