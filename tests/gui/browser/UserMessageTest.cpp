// The client's message boxes as the user meets them, and the hook that answers the next
// one for tests whose subject is not the box.
#include "libs/UserMessage.h"

#include "ClientTestProcess.h"
#include "ModalUser.h"

#include <QApplication>
#include <QLabel>
#include <QTest>

class UserMessageTest : public QObject {
    Q_OBJECT

private slots:
    // Texts come from the server too: shown as they stand, never as markup.
    void boxCarriesTheTitleAndPlainText()
    {
        ModalUser user;
        QString shownText;
        user.Then<QMessageBox>([&](QMessageBox* box) {
            shownText = box->findChild<QLabel*>("qt_msgbox_label")->text();
            QTest::mouseClick(box->button(QMessageBox::Ok), Qt::LeftButton);
        });
        UserMessage::Show(nullptr, "<b>订单 😀</b>");
        QVERIFY(user.Done());
        QCOMPARE(user.Titles(), QStringList{"Brenvik"});
        QCOMPARE(shownText, QString("<b>订单 😀</b>"));
        QCOMPARE(user.Texts().size(), 1);
    }

    void questionAnswersWhatTheUserPressed_data()
    {
        QTest::addColumn<QMessageBox::StandardButton>("pressed");
        QTest::addColumn<bool>("yes");
        QTest::newRow("yes") << QMessageBox::Yes << true;
        QTest::newRow("no") << QMessageBox::No << false;
    }

    void questionAnswersWhatTheUserPressed()
    {
        QFETCH(QMessageBox::StandardButton, pressed);
        QFETCH(bool, yes);
        ModalUser user;
        user.Answer(pressed);
        QCOMPARE(UserMessage::Ask(nullptr, "有新版本，是否需要更新？"), yes);
        QVERIFY(user.Done());
    }

    // The set answer takes the next box only; the one after it is shown again.
    void nextAnswerTakesOneBoxWithoutShowingIt()
    {
        ModalUser user;
        UserMessage::SetNextAnswer(QMessageBox::Yes);
        QVERIFY(UserMessage::Ask(nullptr, "不显示"));
        QVERIFY(user.Texts().isEmpty());
        user.Answer(QMessageBox::No);
        QVERIFY(!UserMessage::Ask(nullptr, "显示"));
        QCOMPARE(user.Texts(), QStringList{"显示"});
    }
};

VELMO_GUI_TEST(UserMessageTest);
#include "UserMessageTest.moc"
