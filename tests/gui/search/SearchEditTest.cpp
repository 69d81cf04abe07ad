// The search box on a toolbar, typed into and pasted into as a user would: its byte limit,
// its hint and the text Enter hands to the main window.
#include "libs/FrameMessageEvent.h"
#include "mainframe/SearchEdit.h"
#include "mainframe/SearchEditButton.h"
#include "platform/CodePage.h"

#include "ClientTestProcess.h"

#include <QApplication>
#include <QClipboard>
#include <QMainWindow>
#include <QTest>
#include <QToolBar>

#include <memory>
#include <string>
#include <vector>

namespace {

// Stands where the main window stands: keeps the texts it is asked to search for.
class MainWindowStandIn : public QMainWindow {
public:
    std::vector<std::string> searched;

protected:
    // A search arrives here as an event of type WM_SEARCH_TEXT and is consumed. All other events
    // go on to QMainWindow, which needs them to show and lay out the window.
    bool event(QEvent* event) override
    {
        if (event->type() == WM_SEARCH_TEXT) {
            searched.push_back(static_cast<FrameMessageEvent*>(event)->Text());
            return true;
        }
        return QMainWindow::event(event);
    }
};

// Counts the pixels of exactly RGB 201, 201, 201 in a picture of the edit. Pixels blended with the
// background do not match, so the number itself means little: compare it with zero only.
int HintPixels(QWidget* edit)
{
    const QImage image = edit->grab().toImage();
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x)
            count += image.pixelColor(x, y) == QColor(201, 201, 201);
    }
    return count;
}

} // namespace

class SearchEditTest : public QObject {
    Q_OBJECT

private slots:
    // Gives each case a new window and box, so no text or recorded search carries over. The edit
    // is fetched from the button only after the button has been added to the toolbar as an action.
    void init()
    {
        m_window = std::make_unique<MainWindowStandIn>();
        QToolBar* toolBar = m_window->addToolBar("search");
        auto* button = new CSearchEditButton(m_window.get());
        toolBar->addAction(button);
        m_window->setCentralWidget(new QWidget);
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
        QCOMPARE(button->Edits().size(), 1);
        m_edit = button->Edits().first();
        m_edit->setFocus();
    }

    void cleanup()
    {
        // Leaves m_edit pointing at nothing usable until the next init() sets it.
        m_window.reset();
    }

    void textIsHeldToThirtyOneBytes_data()
    {
        QTest::addColumn<QString>("before");
        QTest::addColumn<int>("cursor");
        QTest::addColumn<QString>("pasted");
        QTest::addColumn<QString>("after");

        const QString digits40 = QString("1234567890").repeated(4);
        // Six characters four times are 24, cut to 20: 40 bytes at two bytes each.
        const QString han20 = QString::fromUtf8("运单号码查询").repeated(4).left(20);
        QTest::newRow("40 ASCII bytes keep 31") << "" << 0 << digits40 << digits40.left(31);
        // 15 characters take 30 bytes; a sixteenth would make 32, so one byte of the 31 stays
        // unused.
        QTest::newRow("20 double-byte characters keep 15") << "" << 0 << han20 << han20.left(15);
        // 30 bytes are taken and the character needs two, 32 in all. It is dropped whole, never
        // halved.
        QTest::newRow("a character that would split at the limit is left out")
            << QString(30, 'a') << 30 << QString::fromUtf8("号") << QString(30, 'a');
        // The six letters already there leave 31 - 6 = 25 bytes for the digits, which go in at the
        // cursor between "abc" and "def".
        QTest::newRow("a paste in the middle is cut, the text around it stays")
            << "abcdef" << 3 << digits40 << "abc" + digits40.left(25) + "def";
        QTest::newRow("a short paste goes in whole") << "12" << 2 << QString::fromUtf8("号 & x") << QString::fromUtf8("12号 & x");
    }

    void textIsHeldToThirtyOneBytes()
    {
        QFETCH(QString, before);
        QFETCH(int, cursor);
        QFETCH(QString, pasted);
        QFETCH(QString, after);

        m_edit->setText(before);
        // Must follow setText(), which moves the cursor to the end.
        m_edit->setCursorPosition(cursor);
        QGuiApplication::clipboard()->setText(pasted);
        QTest::keyClick(m_edit, Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(m_edit->text(), after);
        // Measures the limit in bytes of the ANSI code page, where a Chinese character counts two;
        // the length of the QString would count it as one.
        QVERIFY(CodePage::Utf16ToAnsi(m_edit->text().toStdU16String()).size() <= 31);
    }

    void typingStopsAtTheLimit()
    {
        QTest::keyClicks(m_edit, QString(35, '7'));
        QCOMPARE(m_edit->text(), QString(31, '7'));
    }

    void enterHandsTheTextToTheMainWindow()
    {
        QTest::keyClicks(m_edit, "12345");
        QTest::keyClick(m_edit, Qt::Key_Return);
        // Waits, because the text need not have arrived when keyClick() returns. Each later step
        // waits for the count to grow before it reads the new entry.
        QTRY_COMPARE(m_window->searched, std::vector<std::string>{"12345"});

        m_edit->setText(QString::fromUtf8("运单 a&b"));
        QTest::keyClick(m_edit, Qt::Key_Enter);
        QTRY_COMPARE(m_window->searched.size(), std::size_t(2));
        // The text is handed over in UTF-8, although the limit is counted in ANSI bytes.
        QCOMPARE(m_window->searched[1], std::string("运单 a&b"));

        // Enter in an empty box is still a search and hands over an empty text.
        m_edit->clear();
        QTest::keyClick(m_edit, Qt::Key_Return);
        QTRY_COMPARE(m_window->searched.size(), std::size_t(3));
        QCOMPARE(m_window->searched[2], std::string());
    }

    void hintShowsInGreyOnlyWhileTheBoxIsEmpty()
    {
        QCOMPARE(m_edit->placeholderText(), QString::fromUtf8("请输入运单号"));
        QVERIFY(m_edit->text().isEmpty());
        QVERIFY(HintPixels(m_edit) > 0);
        QTest::keyClicks(m_edit, "1");
        // Zero here also shows that nothing else in the box is painted in this grey, so the counts
        // above and below come from the hint alone.
        QCOMPARE(HintPixels(m_edit), 0);
        QTest::keyClick(m_edit, Qt::Key_Backspace);
        QVERIFY(HintPixels(m_edit) > 0);
    }

private:
    std::unique_ptr<MainWindowStandIn> m_window;
    CSearchEdit* m_edit = nullptr;
};

VELMO_GUI_TEST(SearchEditTest);
#include "SearchEditTest.moc"
