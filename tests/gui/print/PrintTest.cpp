// Printing from the server's pages in the running client, logged in to the demo back end
// and printing on the private CUPS of the test run: documents by printer kind with their
// results in the page, from a menu page of another origin that the login reply names, the
// printer settings asked for when a kind has no printer, the page printing itself, the
// wait dialog.
#include "EventLoopWait.h"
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
#include "pages/ChildFrame.h"
#include "pages/VelmoView.h"
#include "platform/CodePage.h"
#include "services/gui/SetupDialog.h"
#include "services/gui/WaitDialog.h"

#include <QComboBox>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QMdiArea>
#include <QMovie>
#include <QPushButton>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTest>
#include <QUrlQuery>

#include <memory>
#include <thread>

namespace {

// Used for page loads, results and printer output alike; the plain QTRY macros in this test keep
// Qt's shorter default.
constexpr int kPrintTimeoutMs = 60000;

QString U(const char* text) { return QString::fromUtf8(text); }

// One entry of the page's printResults array. The tests expect status 1 for a printed document and
// 0 for a failed one; the -1 here is neither, so an entry that was never filled cannot pass for an
// answer.
struct PageResult {
    QString tag;
    int status = -1;
    QString message;
};

} // namespace

// Qt Test runs the slots in the order of their declaration, all on one login, one main window and
// one set of printers. Tabs and printed files pile up from slot to slot, so each test opens its
// own page and compares printer output with a count taken beforehand.
class PrintTest : public QObject {
    Q_OBJECT
public:
    explicit PrintTest(CVelmoApp& app) : m_app(app) { m_user.AnswerAnyWith(QMessageBox::Ok); }

private:
    // Opens the demo print page in a new tab, in front, and waits until it has loaded; at
    // the server's own address unless url names another.
    CVelmoView* OpenPrintPage(std::string url = {})
    {
        // An empty url stands for the server's own address, which can't be a default argument
        // because it depends on m_world.
        m_frame->OpenPage(url.empty() ? m_world->Url("/cbs/print.php") : url, "打印", {});
        CVelmoView* view = ClientWorld::ActiveView(m_frame);
        if (!view)
            return nullptr;
        // Polls for the array that the page's script creates: typeof gives "undefined" before that
        // and "object" afterwards. Asking for a print earlier could lose the answer. The caller
        // gets null when the time runs out.
        const auto ready = [&] { return PageScript::Run(view, "typeof window.printResults").toString() == "object"; };
        if (!EventLoopWait::Until(ready, kPrintTimeoutMs))
            return nullptr;
        return view;
    }

    // Takes a fresh copy from the page at each call, so it can be polled. A page without results
    // gives an empty list; a missing status reads as 0 and a missing text as an empty string.
    static QList<PageResult> Results(CVelmoView* view)
    {
        QList<PageResult> results;
        const QJsonArray array =
            QJsonDocument::fromJson(PageScript::Run(view, "JSON.stringify(window.printResults)").toString().toUtf8()).array();
        for (const QJsonValue& value : array) {
            const QJsonObject result = value.toObject();
            results.append({result["tag"].toString(), result["status"].toInt(), result["message"].toString()});
        }
        return results;
    }

    // The address of a demo PDF of width × 3 by height × 3 points that shows text.
    std::string PdfUrl(int width, int height, const QString& text) const
    {
        // With 100 by 150 the sheet measures 300 by 450 points. Full encoding keeps spaces and
        // characters beyond ASCII in text from breaking the address.
        QUrlQuery query;
        query.addQueryItem("w", QString::number(width));
        query.addQueryItem("h", QString::number(height));
        query.addQueryItem("text", text);
        return m_world->Url("/pdf/doc.pdf?" + query.toString(QUrl::FullyEncoded).toStdString());
    }

    // Asks for a print from view's page, as the page's own script would.
    static void AskToPrint(CVelmoView* view, const std::string& url, const QString& kind, int width, int height,
                           const QString& tag)
    {
        const QString arguments = QString::fromUtf8(
            QJsonDocument(QJsonArray{QString::fromStdString(url), kind, width, height, tag}).toJson(QJsonDocument::Compact));
        // A single arg call does not look again at what it inserts, so percent signs in an encoded
        // address stay untouched.
        PageScript::Run(view, QStringLiteral("velmo.printDocument.apply(null, %1)").arg(arguments));
    }

    // Every file in the client's temporary folder, hidden ones too. Tests compare it with an empty
    // list once a job is answered, so a download left behind by an earlier test would show up as
    // well.
    static QStringList TempPdfFiles()
    {
        const QString folder = QString::fromStdString(CConfigData::GetInstance()->GetTempPathA());
        return QDir(folder).entryList(QDir::Files | QDir::Hidden);
    }

    // The configuration as it is on disk, not as the client holds it in memory. The file is in the
    // ANSI code page and is converted before comparing; if it can't be opened the text is empty.
    static QString ConfigFileText()
    {
        QFile file("VelmoConfig.cfg");
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return QString::fromStdString(CodePage::AnsiToUtf8(file.readAll().toStdString()));
    }

    ModalUser m_user;
    CVelmoApp& m_app;
    std::unique_ptr<ClientWorld> m_world;
    // QPointer turns null when the window is deleted, so a test fails on a check instead of using
    // a dead frame.
    QPointer<CMainFrame> m_frame;

private slots:
    void initTestCase()
    {
        CupsOutput::PrinterFolder("A4");
        m_world = std::make_unique<ClientWorld>(std::vector<std::string>{"--no-welcome"});
        // The menu names the print page at another origin than the server's own.
        QVERIFY(m_world->Server().Control(
            {{"service_pages", true},
             {"service_host", "localhost:" + std::to_string(QUrl(QString::fromStdString(m_world->Url("/"))).port())}}));
        m_frame = LoggedInMainFrame(m_app, m_user);
        QVERIFY(m_frame);
        QTRY_VERIFY(m_frame->isVisible());
    }

    // Qt Test runs this before each slot and again before each data row. It puts back the printer
    // names that single tests empty or replace, so their order doesn't matter.
    void init()
    {
        CIniFile::GetInstance().SetFileName("VelmoConfig.cfg");
        CConfigData::SavePrinters("LABEL", "BILL", "A4");
    }

    void twoPrintsArriveInOrderEachWithItsTag()
    {
        CVelmoView* page = OpenPrintPage();
        QVERIFY(page);
        const int before = static_cast<int>(CupsOutput::Printed("LABEL").size());
        // 誠 is D5 5C in GBK: its trail byte is a backslash that must not be escaped. The
        // characters after it are beyond GBK, the separators line breaks in older engines.
        const QString first = U("单号'7\\8\r\n誠-一 王𠀀明 😀\u2028\u2029");
        // A plain second tag shows that the odd characters of the first do not spill over into the
        // next answer.
        const QString second = U("二");
        AskToPrint(page, PdfUrl(100, 150, "FIRST-LABEL"), "labelprinter", 100, 150, first);
        // Asked for without waiting for the first, so two jobs are pending together. The kinds
        // differ only in case and must both lead to the label printer.
        AskToPrint(page, PdfUrl(100, 150, "SECOND-LABEL"), "LABELPRINTER", 100, 150, second);

        QTRY_COMPARE_WITH_TIMEOUT(Results(page).size(), 2, kPrintTimeoutMs);
        const QList<PageResult> results = Results(page);
        QCOMPARE(results[0].tag, first);
        QCOMPARE(results[1].tag, second);
        for (const PageResult& result : results) {
            QCOMPARE(result.status, 1);
            QCOMPARE(result.message, U("订单打印成功"));
        }

        // In order, on the label printer, at label size.
        QTRY_COMPARE_WITH_TIMEOUT(static_cast<int>(CupsOutput::Printed("LABEL").size()), before + 2, kPrintTimeoutMs);
        // Leaves out what earlier tests printed. The list runs from oldest to newest, so index 0
        // is the first of the two jobs.
        const QStringList printed = CupsOutput::Printed("LABEL").mid(before);
        QVERIFY(CupsOutput::Text(printed[0]).contains("FIRST-LABEL"));
        QVERIFY(CupsOutput::Text(printed[1]).contains("SECOND-LABEL"));
        const QSizeF size = CupsOutput::PageSize(printed[0]);
        // 100 × 3 = 300 and 150 × 3 = 450 points; half a point is left for rounding between units.
        QVERIFY2(qAbs(size.width() - 300) < 0.5 && qAbs(size.height() - 450) < 0.5,
                 qPrintable(QStringLiteral("%1 x %2").arg(size.width()).arg(size.height())));
        // Both jobs are answered and printed by now, so their downloaded files must be gone.
        QCOMPARE(TempPdfFiles(), QStringList());
    }

    // Only the login reply makes the menu page's origin one that may call the client.
    void menuPageNamedByTheServerPrints()
    {
        QAction* entry = nullptr;
        // The menu entry has no fixed name to look up: it is found by the prefix of its object
        // name together with its visible text.
        for (QAction* action : m_frame->findChildren<QAction*>()) {
            if (action->objectName().startsWith("command") && action->text() == U("打印测试"))
                entry = action;
        }
        QVERIFY(entry);
        const qsizetype pagesBefore = ClientWorld::Views(m_frame).size();
        entry->trigger();
        // The new tab must be there before ActiveView is asked, or the page of an earlier test
        // would be taken for it.
        QTRY_COMPARE(ClientWorld::Views(m_frame).size(), pagesBefore + 1);
        CVelmoView* page = ClientWorld::ActiveView(m_frame);
        QVERIFY(page);
        QTRY_VERIFY_WITH_TIMEOUT(PageScript::Run(page, "typeof window.printResults").toString() == "object", kPrintTimeoutMs);
        // Makes sure that the page really comes from the other origin; on the server's own address
        // the print below would prove nothing about the login reply.
        QCOMPARE(QUrl(QString::fromStdString(page->Url())).host(), QStringLiteral("localhost"));

        const int before = static_cast<int>(CupsOutput::Printed("LABEL").size());
        AskToPrint(page, PdfUrl(100, 150, "MENU-PAGE-LABEL"), "LABELPRINTER", 100, 150, "menu");
        QTRY_COMPARE_WITH_TIMEOUT(Results(page).size(), 1, kPrintTimeoutMs);
        QCOMPARE(Results(page)[0].status, 1);
        QCOMPARE(Results(page)[0].message, U("订单打印成功"));
        QTRY_COMPARE_WITH_TIMEOUT(static_cast<int>(CupsOutput::Printed("LABEL").size()), before + 1, kPrintTimeoutMs);
        QVERIFY(CupsOutput::Text(CupsOutput::Printed("LABEL").last()).contains("MENU-PAGE-LABEL"));
    }

    void failuresAnswerThePage_data()
    {
        // An empty path stands for a good PDF, so that row fails through its kind, printer or tag
        // alone. The message tells a failed download from a failed print.
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("docPrinter");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("tag");
        const QString tag = "failing";
        QTest::newRow("PDF not found") << "/pdf/missing.pdf" << "DOCPRINTER" << "A4" << U("文件下载失败") << tag;
        QTest::newRow("empty PDF") << "/pdf/empty.pdf" << "DOCPRINTER" << "A4" << U("文件下载失败") << tag;
        QTest::newRow("printer refuses jobs") << "" << "DOCPRINTER" << "REFUSE" << U("打印失败") << tag;
        QTest::newRow("printer fails the job it took") << "" << "DOCPRINTER" << "FAILING" << U("打印失败") << tag;
        QTest::newRow("no such printer kind") << "" << "FAXPRINTER" << "A4" << U("打印失败") << tag;
        // A cut address would print another document; a cut tag would answer another job.
        QTest::newRow("address over its limit") << "/pdf/doc.pdf?w=70&h=99&pad=" + QString(5000, 'x') << "DOCPRINTER"
                                                << "A4" << U("打印失败") << tag;
        // Two characters repeated 1500 times make 3000 characters, or 9000 bytes in UTF-8. The
        // print is refused, yet the answer must still carry the tag in full.
        QTest::newRow("tag over its limit") << "" << "DOCPRINTER" << "A4" << U("打印失败") << U("标签").repeated(1500);
    }

    void failuresAnswerThePage()
    {
        QFETCH(QString, path);
        QFETCH(QString, kind);
        QFETCH(QString, docPrinter);
        QFETCH(QString, message);
        QFETCH(QString, tag);
        // Replaces what init saved, for the document printer only. It has to come before the
        // request, which looks for its printer by kind.
        CConfigData::SavePrinters("LABEL", "BILL", docPrinter.toUtf8().constData());
        CVelmoView* page = OpenPrintPage();
        QVERIFY(page);
        // Counted on A4, where the rows with a wrong kind, address or tag would print if the
        // client let them through.
        const int before = static_cast<int>(CupsOutput::Printed("A4").size());

        const std::string url = path.isEmpty() ? PdfUrl(70, 99, "FAILING") : m_world->Url(path.toStdString());
        AskToPrint(page, url, kind, 70, 99, tag);
        QTRY_COMPARE_WITH_TIMEOUT(Results(page).size(), 1, kPrintTimeoutMs);
        // A failure is answered just like a success, under the tag of its request, so the page can
        // tell which of its jobs failed.
        QCOMPARE(Results(page)[0].tag, tag);
        QCOMPARE(Results(page)[0].status, 0);
        QCOMPARE(Results(page)[0].message, message);
        QCOMPARE(TempPdfFiles(), QStringList());
        QCOMPARE(static_cast<int>(CupsOutput::Printed("A4").size()), before);
    }

    void missingPrinterIsAskedFor_data()
    {
        QTest::addColumn<bool>("choose");
        QTest::newRow("a printer chosen and saved") << true;
        QTest::newRow("settings cancelled") << false;
    }

    void missingPrinterIsAskedFor()
    {
        QFETCH(bool, choose);
        // An empty name means that this kind has no printer yet, which is what brings up the
        // settings dialog.
        CConfigData::SavePrinters("LABEL", "", "A4");
        CVelmoView* page = OpenPrintPage();
        QVERIFY(page);
        const int before = static_cast<int>(CupsOutput::Printed("BILL").size());

        bool asked = false;
        // Set up before the request, because the dialog is modal and the handler has to be ready
        // when it opens. The captured locals stay alive since the test waits for the job's result
        // before it returns.
        m_user.Then<CSetupDialog>([&](CSetupDialog* dialog) {
            asked = true;
            if (!choose) {
                // Cancelling leaves the bill printer empty, so the job ends with the failure
                // message instead of waiting on.
                QTest::mouseClick(dialog->findChild<QPushButton*>("cancelButton"), Qt::LeftButton);
                return;
            }
            auto* bill = dialog->findChild<QComboBox*>("billPrinter");
            bill->setCurrentIndex(bill->findText("BILL"));
            QTest::mouseClick(dialog->findChild<QPushButton*>("saveButton"), Qt::LeftButton);
        });
        // The kind is written in mixed case here, a third spelling beside the two used for labels.
        AskToPrint(page, PdfUrl(80, 120, "THE-BILL"), "BillPrinter", 80, 120, "bill");
        QTRY_COMPARE_WITH_TIMEOUT(Results(page).size(), 1, kPrintTimeoutMs);
        // Without this the cancelled row would also pass if the job failed on its own and the user
        // was never asked.
        QVERIFY(asked);
        QCOMPARE(Results(page)[0].message, choose ? U("订单打印成功") : U("打印失败"));
        if (choose) {
            QTRY_COMPARE_WITH_TIMEOUT(static_cast<int>(CupsOutput::Printed("BILL").size()), before + 1, kPrintTimeoutMs);
            QVERIFY(CupsOutput::Text(CupsOutput::Printed("BILL").last()).contains("THE-BILL"));
            // Saving must reach both places: the running configuration, used by the next job, and
            // the file, read at the next start.
            QCOMPARE(CConfigData::GetInstance()->GetBillPrinter(), std::string("BILL"));
            QVERIFY(ConfigFileText().contains("BillPrinterName=BILL"));
        } else {
            QCOMPARE(CConfigData::GetInstance()->GetBillPrinter(), std::string());
        }
        QCOMPARE(TempPdfFiles(), QStringList());
    }

    // A page behind another tab asks; in front is a page of an origin the server never
    // named, which may not use the client and must never hear another page's answers.
    void answersReachThePageBehindNotTheForeignOneInFront()
    {
        // Opened first, so that the second page comes to the front and this one ends up behind it.
        CVelmoView* asking = OpenPrintPage();
        QVERIFY(asking);
        // Marks this page, and only this one, so that the printed picture tells which of the two
        // was printed.
        PageScript::Run(asking, "document.body.insertAdjacentHTML('beforeend',"
                         " '<div style=\"width:400px;height:400px;background:#000\"></div>')");
        CVelmoView* foreign = OpenPrintPage(m_world->Server().Url("/cbs/print.php"));
        QVERIFY(foreign);
        QCOMPARE(ClientWorld::ActiveView(m_frame), foreign);
        const int labels = static_cast<int>(CupsOutput::Printed("LABEL").size());
        const int documents = static_cast<int>(CupsOutput::Printed("A4").size());

        AskToPrint(foreign, PdfUrl(100, 150, "FOREIGN"), "LABELPRINTER", 100, 150, "foreign");
        // Waits for the refusal before the other page asks, so the message in the status bar can
        // only belong to the foreign page's request.
        QTRY_VERIFY(m_frame->statusBar()->currentMessage() == U("此页面不能使用打印和导入"));
        AskToPrint(asking, PdfUrl(100, 150, "BEHIND-1"), "LABELPRINTER", 100, 150, "first");
        AskToPrint(asking, PdfUrl(100, 150, "BEHIND-2"), "LABELPRINTER", 100, 150, "second");
        // Printing the page itself gives no entry in printResults, so the wait below counts just
        // the two documents.
        PageScript::Run(asking, "velmo.printPage()");

        QTRY_COMPARE_WITH_TIMEOUT(Results(asking).size(), 2, kPrintTimeoutMs);
        QCOMPARE(Results(asking)[0].tag, QStringLiteral("first"));
        QCOMPARE(Results(asking)[1].tag, QStringLiteral("second"));
        QTRY_COMPARE_WITH_TIMEOUT(static_cast<int>(CupsOutput::Printed("LABEL").size()), labels + 2, kPrintTimeoutMs);
        QVERIFY(CupsOutput::Text(CupsOutput::Printed("LABEL").last()).contains("BEHIND-2"));
        // The page that asked prints, with its black square, not the one in front.
        QTRY_COMPARE_WITH_TIMEOUT(static_cast<int>(CupsOutput::Printed("A4").size()), documents + 1, kPrintTimeoutMs);
        // At 96 pixels to the inch the square is about 106 mm wide, some 18% of an A4 sheet. The
        // limit of 5% leaves room for scaling but is far above what the page's text would blacken.
        QVERIFY(CupsOutput::DarkShare(CupsOutput::Printed("A4").last()) > 0.05);
        // Checked last, when all jobs have been answered, so an answer sent to the front page by
        // mistake would have arrived.
        QCOMPARE(Results(foreign).size(), 0);
    }

    void closingEveryTabWhileAJobWaitsKeepsThePrinterGoing()
    {
        CVelmoView* page = OpenPrintPage();
        QVERIFY(page);
        // Notices the deletion of the view. The plain pointer dangles once the tabs are closed and
        // must not be used after that.
        const QPointer<CVelmoView> asking(page);
        const int before = static_cast<int>(CupsOutput::Printed("LABEL").size());
        // Emptied only now, with the page open, so that the request for a label has to stop at the
        // settings dialog.
        CConfigData::SavePrinters("", "BILL", "A4");
        // The settings dialog holds the job while the user closes all pages; the page that
        // asked is gone when the result is ready.
        m_user.Then<CSetupDialog>([&](CSetupDialog* dialog) {
            // Closes the pages while the dialog is still open and the job undecided; the choice of
            // a printer below then lets the job go on without its page.
            m_frame->findChild<QAction*>("closeAllPagesAction")->trigger();
            auto* label = dialog->findChild<QComboBox*>("labelPrinter");
            label->setCurrentIndex(label->findText("LABEL"));
            QTest::mouseClick(dialog->findChild<QPushButton*>("saveButton"), Qt::LeftButton);
        });
        AskToPrint(page, PdfUrl(100, 150, "NOBODY-ASKS"), "LABELPRINTER", 100, 150, "dropped");
        // No page is left to hold a result, so the printer's output is the only sign that the job
        // went through.
        QTRY_COMPARE_WITH_TIMEOUT(static_cast<int>(CupsOutput::Printed("LABEL").size()), before + 1, kPrintTimeoutMs);
        QTRY_VERIFY(asking.isNull());

        CVelmoView* next = OpenPrintPage();
        QVERIFY(next);
        AskToPrint(next, PdfUrl(100, 150, "NEXT-ONE"), "LABELPRINTER", 100, 150, "next");
        // Exactly one result, tagged "next": the dropped job neither blocks the printer for later
        // ones nor has its answer delivered to a page that didn't ask.
        QTRY_COMPARE_WITH_TIMEOUT(Results(next).size(), 1, kPrintTimeoutMs);
        QCOMPARE(Results(next)[0].tag, QStringLiteral("next"));
        QCOMPARE(Results(next)[0].status, 1);
    }

    void pagePrintsItselfOnThePreselectedPrinter()
    {
        CVelmoView* page = OpenPrintPage();
        QVERIFY(page);
        // The browser prints pages as pictures: a black square marks this page's content.
        PageScript::Run(page, "document.body.insertAdjacentHTML('beforeend',"
                       " '<div style=\"width:400px;height:400px;background:#000\"></div>')");
        // The document printer saved by init is the one that has to be preselected, so the count
        // is taken on A4.
        const int before = static_cast<int>(CupsOutput::Printed("A4").size());
        PageScript::Run(page, "velmo.printPage()");
        // A page print reports nothing back to the page, so the test waits for the output itself.
        QTRY_COMPARE_WITH_TIMEOUT(static_cast<int>(CupsOutput::Printed("A4").size()), before + 1, kPrintTimeoutMs);
        QVERIFY(CupsOutput::DarkShare(CupsOutput::Printed("A4").last()) > 0.05);
    }

    void settingsListPrintersAndSaveTheChoice()
    {
        // Neither name is exact: one is a shortened form and the other differs in case. The dialog
        // has to match them to real printers.
        CConfigData::SavePrinters("lab", "", "a4");
        CSetupDialog dialog;
        auto* doc = dialog.findChild<QComboBox*>("docPrinter");
        auto* bill = dialog.findChild<QComboBox*>("billPrinter");
        auto* label = dialog.findChild<QComboBox*>("labelPrinter");
        QStringList names;
        for (int i = 0; i < doc->count(); ++i)
            names << doc->itemText(i);
        // The printers of the test run in alphabetical order. Both the fallback for an empty name
        // and index 1 further down depend on this order.
        QCOMPARE(names, QStringList({"A4", "BILL", "FAILING", "LABEL", "LABELPDF", "PAUSED", "REFUSE"}));
        QCOMPARE(doc->currentText(), QStringLiteral("A4"));
        // The empty name falls back to the first entry, A4.
        QCOMPARE(bill->currentText(), QStringLiteral("A4"));
        // "lab" begins both LABEL and LABELPDF; the first of them is taken.
        QCOMPARE(label->currentText(), QStringLiteral("LABEL"));

        // Cancelling leaves the file as it was.
        const QString saved = ConfigFileText();
        // Moves the choice first: without a change, a cancel button that saved by mistake would go
        // unnoticed.
        bill->setCurrentIndex(bill->findText("REFUSE"));
        // exec blocks until the dialog closes, so the click is queued beforehand and runs inside
        // the dialog's own event loop.
        QTimer::singleShot(0, &dialog, [&] { QTest::mouseClick(dialog.findChild<QPushButton*>("cancelButton"), Qt::LeftButton); });
        QCOMPARE(dialog.exec(), int(QDialog::Rejected));
        QCOMPARE(ConfigFileText(), saved);

        CSetupDialog again;
        // Index 1 is BILL in the list checked above. The other two boxes stay as the dialog filled
        // them.
        again.findChild<QComboBox*>("billPrinter")->setCurrentIndex(1);
        QTimer::singleShot(0, &again, [&] { QTest::mouseClick(again.findChild<QPushButton*>("saveButton"), Qt::LeftButton); });
        QCOMPARE(again.exec(), int(QDialog::Accepted));
        const QString text = ConfigFileText();
        // The file held "lab" before; saving writes the full name that the box showed.
        QVERIFY(text.contains("LabelPrinterName=LABEL"));
        QVERIFY(text.contains("BillPrinterName=BILL"));
        QVERIFY(text.contains("DocPrinterName=A4"));
        // As the next start reads them.
        QVERIFY(CIniFile::GetInstance().Load());
        // Load has just read the file again, and this call passes its values on to the
        // configuration. Without the two steps the getters could still answer with what was in
        // memory.
        CConfigData::LoadFromFile();
        QCOMPARE(CConfigData::GetInstance()->GetBillPrinter(), std::string("BILL"));
        QCOMPARE(CConfigData::GetInstance()->GetLabelPrinter(), std::string("LABEL"));
        QCOMPARE(CConfigData::GetInstance()->GetDocPrinter(), std::string("A4"));
    }

    void waitDialogShowsOnceAndClosesAfterTheLastFromAnyThread()
    {
        CWaitDialog* dialog = WaitDialogInstance();
        QVERIFY(dialog);
        auto* movie = dialog->findChild<QLabel*>("waitAnimation")->movie();
        QVERIFY(movie->isValid());
        QCOMPARE(movie->frameCount(), 12);
        // A movie has no current image or delay until a frame has been read, so the next two
        // checks need this jump.
        QVERIFY(movie->jumpToFrame(0));
        QCOMPARE(movie->currentImage().size(), QSize(128, 128));
        // At 50 ms a frame, the twelve frames make a turn of 0.6 seconds.
        QCOMPARE(movie->nextFrameDelay(), 50);

        // Counted after the dialog exists, so that showing it twice must leave the number
        // unchanged.
        const qsizetype windowsBefore = QApplication::topLevelWidgets().size();
        // Services call these functions from their own threads. The join only ensures that the
        // calls have returned; the dialog changes in the GUI thread's event loop, hence the
        // waiting checks after it.
        std::thread([] {
            ShowWaitDialog();
            ShowWaitDialog();
            SetWaitProgress(QString::fromUtf8("已上传 1000 / 5000 行"));
        }).join();
        QTRY_VERIFY(dialog->isVisible());
        QTRY_COMPARE(dialog->findChild<QLabel*>("waitProgress")->text(), U("已上传 1000 / 5000 行"));
        QCOMPARE(QApplication::topLevelWidgets().size(), windowsBefore);
        QVERIFY(dialog->windowFlags() & Qt::FramelessWindowHint);
        QVERIFY(dialog->geometry().center().x() - dialog->screen()->geometry().center().x() <= 1);
        QCOMPARE(movie->state(), QMovie::Running);

        // Counted: the first service's end leaves it to the second.
        std::thread(CloseWaitDialog).join();
        // Gives a hide queued by mistake the chance to run; otherwise the dialog would still be
        // visible simply because nothing had been processed yet.
        QCoreApplication::processEvents();
        QVERIFY(dialog->isVisible());
        // Two shows need two closes: the count goes from 2 to 1 with the first and reaches 0 here,
        // which hides the dialog.
        std::thread(CloseWaitDialog).join();
        QTRY_VERIFY(!dialog->isVisible());
        // The text is cleared on closing, so the next service doesn't start with the progress of
        // the last one.
        QVERIFY(dialog->findChild<QLabel*>("waitProgress")->text().isEmpty());
    }
};

VELMO_GUI_TEST(PrintTest);

#include "PrintTest.moc"
