// The barcode print dialog as a clerk uses it, printing on the A4 printer (cups-pdf) of the
// private CUPS that tools/cups/start-cups.sh starts, the destination the print dialog
// preselects. The print dialog is confirmed by the print confirmation, as in the client.
// What comes out is read back with zbarimg and measured in printer dots.
#include "EventLoopWait.h"
#include "services/gui/BarcodePrint.h"

#include "ClientTestProcess.h"
#include "ModalUser.h"
#include "PrintedPages.h"
#include "libs/UserMessage.h"
#include "platform/PrinterResolution.h"
#include "services/barcode/Code128.h"

#include <QDialogButtonBox>
#include <QFile>
#include <QImageReader>
#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>

#include <memory>
#include <vector>

namespace {

const QString kPrinter = "A4";
constexpr int kOrigin = 20;
constexpr int kScanDpi = 300;
constexpr int kPrintTimeoutMs = 60000;

// Each test process gets a home of its own, where the user's printer options live.
QString UserOptionsFile() { return qEnvironmentVariable("HOME") + "/.cups/lpoptions"; }

std::vector<int> ExpectedWidths(const QString& text, int module)
{
    std::string encoded;
    CCode128::Encode(text.toStdString(), encoded);
    std::vector<int> widths;
    for (const char digit : encoded)
        widths.push_back((digit - '0') * module);
    return widths;
}

} // namespace

class BarcodePrintTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY2(PrintedPages::CupsIsSet(),
                 "CUPS_SERVER and VELMO_CUPS_PDF_DIR are not set: start tools/cups/start-cups.sh DIR and source DIR/env");
        QCOMPARE(QPrinterInfo::defaultPrinterName(), kPrinter);
        QVERIFY(QDir().mkpath(QFileInfo(UserOptionsFile()).path()));
        // A whole page at 600 dpi is more than images may take by default.
        QImageReader::setAllocationLimit(512);
    }

    void init()
    {
        QFile::remove(UserOptionsFile());
        m_pages = std::make_unique<PrintedPages>(kPrinter);
        m_dialog = std::make_unique<CBarcodePrint>();
        m_dialog->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_dialog.get()));
    }

    void cleanup()
    {
        m_dialog.reset();
        m_pages.reset();
        QFile::remove(UserOptionsFile());
    }

    void dialogHasItsControls()
    {
        QCOMPARE(m_dialog->windowTitle(), QString::fromUtf8("条码打印"));
        QVERIFY(m_dialog->findChild<QLabel*>()->text() == QString::fromUtf8("条码："));
        auto* print = m_dialog->findChild<QPushButton*>("printButton");
        QCOMPARE(print->text(), QString::fromUtf8("打印"));
        QVERIFY(print->isDefault());
        auto* exit = m_dialog->findChild<QPushButton*>("exitButton");
        QCOMPARE(exit->text(), QString::fromUtf8("退出"));
        QTest::mouseClick(exit, Qt::LeftButton);
        QTRY_VERIFY(!m_dialog->isVisible());
        QCOMPARE(m_dialog->result(), int(QDialog::Rejected));
    }

    void printedTextReadsBack_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("digits") << "0123456789";
        QTest::newRow("letters and punctuation") << "Parcel-12/B: (ok)! #7 \"x\" 'y' \\~{}[]|`^_@$%&*";
        QTest::newRow("a blank") << " ";
        QTest::newRow("longest that fits") << LongestTextThatFits();
    }

    void printedTextReadsBack()
    {
        QFETCH(QString, text);
        const QString pdf = PrintAndWait(text);
        QVERIFY(!pdf.isEmpty());
        QCOMPARE(PrintedPages::PageCount(pdf), 1);
        // cups-pdf names the file after the job and the document (and may add bytes of its own).
        QVERIFY(QFileInfo(pdf).fileName().contains(
            QRegularExpression("^job_\\d+-" + QRegularExpression::escape(UserMessage::Title()))));
        const QImage page = m_pages->Render(pdf, kScanDpi);
        QCOMPARE(m_pages->Decode(page), QStringList{text});
        // The whole symbol is on the page: it ends before the printable area does.
        const MeasuredBars bars = MeasuredBars::On(page);
        QCOMPARE(bars.widths, ExpectedWidths(text, 4));
    }

    // Bars in the chosen printer's own dots: its default resolution, or the one the user has
    // set for it; below 73 dpi the module is still one dot.
    void barsAreDrawnInPrinterDots_data()
    {
        QTest::addColumn<QString>("userOptions");
        QTest::addColumn<int>("dpi");
        QTest::addColumn<int>("module");
        QTest::addColumn<int>("barHeight");
        QTest::newRow("printer default 300 dpi") << "" << 300 << 4 << 188;
        QTest::newRow("user's 600 dpi") << "Dest A4 Resolution=600dpi\n" << 600 << 8 << 377;
        QTest::newRow("user's 72 dpi") << "Dest A4 Resolution=72dpi\n" << 72 << 1 << 45;
    }

    void barsAreDrawnInPrinterDots()
    {
        QFETCH(QString, userOptions);
        QFETCH(int, dpi);
        QFETCH(int, module);
        QFETCH(int, barHeight);
        if (!userOptions.isEmpty()) {
            QFile options(UserOptionsFile());
            QVERIFY(options.open(QIODevice::WriteOnly));
            options.write(userOptions.toLatin1());
        }
        QCOMPARE(PrinterResolution::DotsPerInch(kPrinter.toStdString()), dpi);

        const QString text = "VELMO-0042";
        const QString pdf = PrintAndWait(text);
        QVERIFY(!pdf.isEmpty());
        const QImage page = m_pages->Render(pdf, dpi);
        const MeasuredBars bars = MeasuredBars::On(page);
        QCOMPARE(bars.widths, ExpectedWidths(text, module));
        QCOMPARE(bars.height, barHeight);
        const QPoint printable = PrintableOrigin(dpi);
        const QPoint origin = printable + QPoint(kOrigin, kOrigin);
        QVERIFY2((bars.topLeft - origin).manhattanLength() <= 2,
                 qPrintable(QString("bars at %1,%2, expected %3,%4").arg(bars.topLeft.x()).arg(bars.topLeft.y())
                                .arg(origin.x()).arg(origin.y())));

        // The text in its box below the bars: 4 mm high, 4 mm a character wide, nothing beyond.
        const float dotsPerMillimetre = dpi / 25.4f;
        const int textTop = kOrigin + barHeight;
        const QRect textBox(printable + QPoint(0, textTop),
                            QPoint(printable.x() + int(dotsPerMillimetre * 4 * text.size()),
                                   printable.y() + int(textTop + dotsPerMillimetre * 4)));
        QVERIFY(DarkPixels(page, textBox.adjusted(0, 1, 0, 0)) > 0);
        const int belowText = textBox.bottom() + 2;
        QCOMPARE(DarkPixels(page, QRect(0, belowText, page.width(), page.height() - belowText)), 0);
        QCOMPARE(m_pages->Decode(m_pages->Render(pdf, kScanDpi)), QStringList{text});
    }

    void refusedTextPrintsNothing_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("empty") << "";
        QTest::newRow("Chinese") << QString::fromUtf8("条码");
        QTest::newRow("ASCII with one Chinese character") << QString::fromUtf8("AB条12");
        QTest::newRow("accented letter") << QString::fromUtf8("café");
    }

    void refusedTextPrintsNothing()
    {
        QFETCH(QString, text);
        const int jobs = m_pages->JobCount();
        ModalUser user;
        user.Ok();
        Print(text);
        QCOMPARE(user.Texts(), QStringList{QString::fromUtf8("输入非法字符")});
        QCOMPARE(m_pages->JobCount(), jobs);
        QVERIFY(m_dialog->isVisible());
    }

    void cancelledPrintDialogIsAnError()
    {
        const int jobs = m_pages->JobCount();
        ModalUser user;
        user.Then<QPrintDialog>([](QPrintDialog* dialog) {
            QCOMPARE(dialog->windowTitle(), QString::fromUtf8("打印"));
            QTest::mouseClick(dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Cancel), Qt::LeftButton);
        });
        user.Ok();
        QElapsedTimer shown;
        shown.start();
        Print("12345");
        QVERIFY2(shown.elapsed() < 500 + 5000, "the print dialog was not answered in time");
        QCOMPARE(user.Texts(), QStringList{QString::fromUtf8("打印错误。")});
        QTRY_VERIFY(m_pages->Idle());
        QCOMPARE(m_pages->JobCount(), jobs);
        QVERIFY(m_dialog->isVisible());
    }

    void dialogStaysOpenForTheNextBarcode()
    {
        const QStringList before = m_pages->Pdfs();
        const int jobs = m_pages->JobCount();
        Print("FIRST-1");
        QVERIFY(m_dialog->isVisible());
        Print("SECOND-2");
        QVERIFY(m_dialog->isVisible());
        QTRY_COMPARE_WITH_TIMEOUT(m_pages->NewSince(before).size(), 2, kPrintTimeoutMs);
        QCOMPARE(m_pages->JobCount(), jobs + 2);
        QStringList decoded;
        for (const QString& pdf : m_pages->NewSince(before)) {
            QCOMPARE(PrintedPages::PageCount(pdf), 1);
            decoded << m_pages->Decode(m_pages->Render(pdf, kScanDpi));
        }
        decoded.sort();
        QCOMPARE(decoded, (QStringList{"FIRST-1", "SECOND-2"}));
    }

private:
    // Types the text and presses "打印" as the clerk does; returns once the print has ended.
    void Print(const QString& text)
    {
        auto* edit = m_dialog->findChild<QLineEdit*>("barcodeEdit");
        edit->clear();
        // Keys for what a keyboard types; the rest is committed by an input method.
        for (const QChar c : text) {
            if (c.unicode() < 0x80) {
                QTest::keyClicks(edit, QString(c));
            } else {
                QInputMethodEvent input;
                input.setCommitString(QString(c));
                QApplication::sendEvent(edit, &input);
            }
        }
        QCOMPARE(edit->text(), text);
        QTest::mouseClick(m_dialog->findChild<QPushButton*>("printButton"), Qt::LeftButton);
    }

    // Prints the text and waits for its one PDF.
    QString PrintAndWait(const QString& text)
    {
        const QStringList before = m_pages->Pdfs();
        ModalUser user;
        user.AnswerAnyWith(QMessageBox::Ok);
        Print(text);
        if (!user.Texts().isEmpty()) {
            qWarning() << "message instead of a print:" << user.Texts();
            return {};
        }
        if (!EventLoopWait::Until([&] { return !m_pages->NewSince(before).isEmpty(); }, kPrintTimeoutMs))
            return {};
        const QStringList added = m_pages->NewSince(before);
        return added.size() == 1 ? added.first() : QString();
    }

    // Where the printable area starts on the page, in pixels at dpi.
    static QPoint PrintableOrigin(int dpi)
    {
        QPrinter printer(QPrinterInfo::printerInfo(kPrinter), QPrinter::HighResolution);
        const QMarginsF margins = printer.pageLayout().margins(QPageLayout::Inch);
        return QPoint(qRound(margins.left() * dpi), qRound(margins.top() * dpi));
    }

    // As many characters as fit across the printable area at 300 dpi: 11 modules of 4 dots
    // each, with 35 modules of start, check and stop, after the 20 dots before the bars.
    static QString LongestTextThatFits()
    {
        QPrinter printer(QPrinterInfo::printerInfo(kPrinter), QPrinter::HighResolution);
        const int width = printer.pageLayout().paintRectPixels(kScanDpi).width();
        const int characters = ((width - kOrigin) / 4 - 35) / 11;
        QString text;
        for (int i = 0; i < characters; ++i)
            text += QChar(33 + (i * 7) % 94);
        return text;
    }

    std::unique_ptr<PrintedPages> m_pages;
    std::unique_ptr<CBarcodePrint> m_dialog;
};

VELMO_GUI_TEST(BarcodePrintTest);

#include "BarcodePrintTest.moc"
