// Importing a workbook from the demo back end's import page in the running client, logged
// in: the user picks the file in the file-open dialog, the rows reach the back end in
// chunks, and the page hears how it went.
#include "EventLoopWait.h"
#include "PageScript.h"
#include "ClientTestProcess.h"
#include "ClientWorld.h"
#include "HostileWorkbooks.h"
#include "ImportWorkbook.h"
#include "ModalUser.h"
#include "TestFolder.h"
#include "UploadServer.h"
#include "XlsxPackageBuilder.h"
#include "app/VelmoApp.h"
#include "config/ConfigData.h"
#include "config/IniFile.h"
#include "libs/ClientHandler.h"
#include "mainframe/MainFrame.h"
#include "pages/ChildFrame.h"
#include "pages/VelmoView.h"
#include "services/gui/PageServiceHost.h"
#include "services/gui/WaitDialog.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFile>
#include <QFileDialog>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMdiArea>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTest>
#include <QTimer>
#include <QUrl>
#include <QWebEnginePage>
#include <QWebEngineView>

#include <memory>
#include <set>
#include <vector>

namespace {

// Upper limit for the waits on page loads, conversions and uploads. A wait ends as soon as its
// condition holds, so only a failing test takes the full minute.
constexpr int kImportTimeoutMs = 60000;

QString U(const char* text) { return QString::fromUtf8(text); }

// One answer the page heard, read back from its window.importResults. In these tests status 1
// means every chunk was accepted, 0 that none was, and 2 that the import failed after at least one
// chunk had been accepted.
struct PageResult {
    // A value that none of the tests expects from a page, so an entry that was never filled in
    // cannot pass for an answer.
    int status = -1;
    QString message;
    bool operator==(const PageResult& other) const { return status == other.status && message == other.message; }
};

using PageResults = QList<PageResult>;

} // namespace

namespace QTest {
// Lets a failing QCOMPARE print both lists of answers. It has to stand before the first comparison
// that uses it, and in namespace QTest, where the primary template lives.
template <>
char* toString(const PageResults& results)
{
    QStringList texts;
    for (const PageResult& result : results)
        texts << QStringLiteral("(%1, %2)").arg(result.status).arg(result.message);
    // QTest frees the returned text with delete[], so it must be a copy made by qstrdup and not a
    // pointer into the temporary byte array.
    return qstrdup(texts.join(", ").toUtf8().constData());
}
} // namespace QTest

// Drives real imports from end to end: a test opens the import page in a new tab, plans what the
// user does in the next dialogs, presses the button and then checks both ends. The page's end is
// its importResults array, the back end's is the list of uploads the demo server recorded. One
// server, one main frame and one simulated user serve all tests, so init resets the server's
// switches and notes how many boxes were already answered, and cleanup checks that no planned
// answer is left over. Dialog steps must be planned before the button is pressed.
class ImportSheetTest : public QObject {
    Q_OBJECT
public:
    // Set here so that the standing answer is in place before initTestCase logs in, and stays in
    // place for the tests.
    explicit ImportSheetTest(CVelmoApp& app) : m_app(app) { m_user.AnswerAnyWith(QMessageBox::Ok); }

private:
    // The demo import page in a new tab, in front and loaded, sending rowsPerChunk rows at a
    // time to upload (the back end's own upload address when empty); the page comes from
    // the server's own address unless pageBase names another.
    CVelmoView* OpenImportPage(int rowsPerChunk, const std::string& upload = {}, std::string pageBase = {})
    {
        const std::string target = upload.empty() ? m_world->Url("/cbs/upload.php") : upload;
        // The upload address is encoded because it is a URL inside a query: an & in it would
        // otherwise end the upload parameter early.
        const QByteArray query = "upload=" + QUrl::toPercentEncoding(QString::fromStdString(target))
            + "&rows=" + QByteArray::number(rowsPerChunk);
        if (pageBase.empty())
            pageBase = m_world->Url("");
        m_frame->OpenPage(pageBase + "/cbs/import.php?" + query.toStdString(), "导入", {});
        CVelmoView* view = ClientWorld::ActiveView(m_frame);
        // typeof gives "undefined" until the page's own script has created the array, so "object"
        // means the page is loaded and can take answers. The lambda uses view, but it runs only
        // after the null check in the condition below.
        const auto ready = [&] { return PageScript::Run(view, "typeof window.importResults").toString() == "object"; };
        // QVERIFY cannot be used in a function that returns a value, so failure is reported as
        // null and each caller has to check it.
        if (!view || !EventLoopWait::Until(ready, kImportTimeoutMs))
            return nullptr;
        return view;
    }

    // The user presses the page's import button.
    static void PressImport(CVelmoView* view) { PageScript::Run(view, "document.getElementById('importSheet').click()"); }

    // Reads the page's array afresh on every call, as JSON text, since the tests poll it while an
    // import runs. Each tab has its own array, so the answers are those of this view alone. If the
    // script gives no JSON array, the list is empty, the same as when there is no answer yet.
    static PageResults Results(CVelmoView* view)
    {
        PageResults results;
        const QJsonArray array =
            QJsonDocument::fromJson(PageScript::Run(view, "JSON.stringify(window.importResults)").toString().toUtf8()).array();
        for (const QJsonValue& value : array)
            results.append({value["status"].toInt(), value["message"].toString()});
        return results;
    }

    // Throws when the value is not a JSON string, so a cell that arrived as a number would not go
    // unnoticed.
    static QString Text(const nlohmann::json& value) { return QString::fromStdString(value.get<std::string>()); }

    // Asks the demo server for what it recorded since init cleared it. Each call is a new request,
    // so a test that needs a consistent view keeps the result in a variable.
    nlohmann::json Uploads() const { return nlohmann::json::parse(m_world->Server().Get("/control/uploads").body); }

    // The "no" values of each upload's rows.
    QList<QStringList> UploadedNumbers() const
    {
        QList<QStringList> uploads;
        for (const nlohmann::json& upload : Uploads()) {
            QStringList numbers;
            for (const nlohmann::json& row : upload.at("rows"))
                numbers << Text(row.at("no"));
            // An upload without rows adds an empty list rather than nothing, so that the closing
            // empty chunk stays visible to the tests.
            uploads << numbers;
        }
        return uploads;
    }

    // Both ends are included: Numbers(6, 10) gives "6" to "10".
    static QStringList Numbers(int first, int last)
    {
        QStringList numbers;
        for (int i = first; i <= last; ++i)
            numbers << QString::number(i);
        return numbers;
    }

    // A file in the client's working folder, where the file dialog opens; its name.
    static QString WriteWorkbook(const std::string& name, const std::string& bytes)
    {
        TestFolder::Write(name, bytes);
        return QString::fromStdString(name);
    }

    // The next file-open dialog: the user checks it offers workbooks, chooses "All Files"
    // when asked to, waits for the file to show in the list, types its name and presses
    // the open button.
    void ChooseFile(const QString& name, bool allFiles = false)
    {
        // The steps run later, when the dialog opens, so name and allFiles are captured by value:
        // the caller's arguments may be gone by then.
        m_user.Then<QFileDialog>([this, name, allFiles](QFileDialog* dialog) {
            // The findings go into a member because a QVERIFY in here would only leave the lambda.
            // Plain assignment starts the check afresh for each dialog; the later steps can only
            // turn it false.
            m_dialogLooks = dialog->nameFilters() == QStringList({"Microsoft Excel(*.xls *.xlsx)", "All Files(*.*)"})
                && dialog->fileMode() == QFileDialog::ExistingFile && dialog->acceptMode() == QFileDialog::AcceptOpen
                && !dialog->parentWidget();
            // One press of the Down key moves from the first filter to the second, and the
            // selected filter is then read back to confirm it.
            if (allFiles) {
                auto* types = dialog->findChild<QComboBox*>("fileTypeCombo");
                types->setFocus();
                QTest::keyClick(types, Qt::Key_Down);
                m_dialogLooks = m_dialogLooks && dialog->selectedNameFilter() == "All Files(*.*)";
            }
            auto* list = dialog->findChild<QListView*>("listView");
            // The dialog's file model fills in the background, so the file may not be listed at
            // first. While the folder has no rows, index(0, 0) is invalid and the search is put
            // off to the next try.
            const bool listed = EventLoopWait::Until([list, name] {
                const QModelIndex first = list->model()->index(0, 0, list->rootIndex());
                return first.isValid() && !list->model()->match(first, Qt::DisplayRole, name, 1, Qt::MatchExactly).isEmpty();
            }, 10000);
            auto* nameEdit = dialog->findChild<QLineEdit*>("fileNameEdit");
            nameEdit->clear();
            QTest::keyClicks(nameEdit, name);
            QPushButton* open = dialog->findChild<QDialogButtonBox*>("buttonBox")->button(QDialogButtonBox::Open);
            // Waiting for the list can time out without stopping the steps, so the outcome is
            // added to the flag for the test body to check.
            m_dialogLooks = m_dialogLooks && listed && open->isEnabled();
            // A dialog that will not open the file is cancelled, so that the test fails at once.
            QTest::mouseClick(open->isEnabled() ? open : dialog->findChild<QDialogButtonBox*>("buttonBox")->button(QDialogButtonBox::Cancel),
                              Qt::LeftButton);
        });
    }

    void CancelFileDialog()
    {
        // Plans the next file dialog as one that the user cancels. Like ChooseFile, it has to be
        // called before the import button is pressed.
        m_user.Then<QFileDialog>([](QFileDialog* dialog) {
            auto* buttons = dialog->findChild<QDialogButtonBox*>("buttonBox");
            QTest::mouseClick(buttons->button(QDialogButtonBox::Cancel), Qt::LeftButton);
        });
    }

    // Imports a workbook of 2 rows (one chunk) from view and waits for its answer: by then
    // an import started before from view has ended, and an answer of it would be there too.
    void ImportOnceMore(CVelmoView* view)
    {
        // Counts from the answers already there, so the helper also works on a page that has
        // imported before.
        const qsizetype before = Results(view).size();
        ChooseFile(WriteWorkbook("more.xls", NumberedWorkbook(2)));
        PressImport(view);
        // A failure in here returns from this helper only. It marks the test as failed, but the
        // calling test goes on with its next line.
        QTRY_COMPARE_WITH_TIMEOUT(Results(view).size(), before + 1, kImportTimeoutMs);
        QCOMPARE(Results(view).last(), (PageResult{1, U("文件上传成功")}));
    }

    // What xls2json prints for the workbook name in the working folder; empty when it fails.
    static QByteArray ToolOutput(const QString& name)
    {
        QProcess tool;
        // The process inherits the working folder of the test, so the bare name finds the file
        // that WriteWorkbook put there.
        tool.start(XLS2JSON_PATH, {name});
        if (!tool.waitForFinished(30000) || tool.exitCode() != 0)
            return {};
        // Returned as raw bytes, undecoded, so that comparisons with an upload are exact to the
        // byte.
        return tool.readAllStandardOutput();
    }

    // Imports the workbook name from a new import page, 100 rows a chunk; true when the page
    // heard that every chunk was accepted.
    bool ImportInOneChunk(const QString& name)
    {
        CVelmoView* page = OpenImportPage(100);
        if (!page)
            return false;
        ChooseFile(name);
        PressImport(page);
        // Waits for any answer, not for the right one, so that an import that fails returns false
        // at once instead of using up the timeout.
        return EventLoopWait::Until([&] { return !Results(page).isEmpty(); }, kImportTimeoutMs)
            && Results(page) == PageResults{{1, U("文件上传成功")}};
    }

    // Texts of the message boxes answered during this test.
    QStringList Boxes() const { return m_user.Texts().mid(m_boxesBefore); }

    // The instance is checked first because there may be no wait dialog at all.
    static bool WaitDialogShown() { return WaitDialogInstance() && WaitDialogInstance()->isVisible(); }

    CVelmoApp& m_app;
    // Lives as long as the test object, so its list of box texts grows from test to test; Boxes
    // cuts off the older ones.
    ModalUser m_user;
    std::unique_ptr<ClientWorld> m_world;
    // A QPointer, so it turns null if the frame is deleted and does not dangle.
    QPointer<CMainFrame> m_frame;
    // What ChooseFile found in the dialog it handled last. It starts false in each test, so a test
    // that checks it also proves that the dialog appeared.
    bool m_dialogLooks = false;
    // How many boxes had been answered when the current test began, login included.
    qsizetype m_boxesBefore = 0;

private slots:
    void initTestCase()
    {
        // Created here and not in the constructor, and before the login. It then serves every
        // test, which is why init has to put its switches back.
        m_world = std::make_unique<ClientWorld>(std::vector<std::string>{"--no-welcome"});
        m_frame = LoggedInMainFrame(m_app, m_user);
        QVERIFY(m_frame);
        QTRY_VERIFY(m_frame->isVisible());
    }

    void init()
    {
        // The server keeps its switches until told otherwise, so each one a test may set is turned
        // off again here, and the recorded requests are cleared. This also runs before every data
        // row, so upload counts start from zero.
        QVERIFY(m_world->Server().Control({{"clear_requests", true}, {"upload_refuse", nullptr},
                                           {"upload_not_reply", false}, {"upload_http_error", 0},
                                           {"upload_delay", 0}, {"upload_redirect", false},
                                           {"upload_close_from", nullptr}}));
        m_dialogLooks = false;
        m_boxesBefore = m_user.Texts().size();
    }

    // Fails the test if a planned dialog or box never appeared. Without this, the unused step
    // would answer a dialog of the next test.
    void cleanup() { QVERIFY(m_user.Done()); }

    void rowsGoInChunks_data()
    {
        QTest::addColumn<int>("dataRows");
        QTest::addColumn<int>("rowsPerChunk");
        QTest::addColumn<QList<QStringList>>("uploads");
        // An import ends with a chunk that is shorter than asked for. Ten rows fill two chunks of
        // 5 exactly, so a third, empty one has to follow; twelve rows end with a chunk of 2 and
        // need none.
        QTest::newRow("10 by 5: the last chunk empty") << 10 << 5 << QList<QStringList>{Numbers(1, 5), Numbers(6, 10), {}};
        QTest::newRow("12 by 5: the last chunk of 2") << 12 << 5 << QList<QStringList>{Numbers(1, 5), Numbers(6, 10), Numbers(11, 12)};
        // A chunk size of 0 is taken as 1. Two rows then fill two chunks, and the empty one closes
        // the import.
        QTest::newRow("0 per chunk: one at a time") << 2 << 0 << QList<QStringList>{{"1"}, {"2"}, {}};
    }

    void rowsGoInChunks()
    {
        QFETCH(int, dataRows);
        QFETCH(int, rowsPerChunk);
        QFETCH(QList<QStringList>, uploads);
        CVelmoView* page = OpenImportPage(rowsPerChunk);
        QVERIFY(page);
        ChooseFile(WriteWorkbook("numbered.xls", NumberedWorkbook(static_cast<std::size_t>(dataRows))));
        PressImport(page);

        // Waits for the number of answers first and compares their content afterwards, so that a
        // wrong answer fails at once with both lists printed.
        QTRY_COMPARE_WITH_TIMEOUT(Results(page).size(), 1, kImportTimeoutMs);
        QCOMPARE(Results(page), (PageResults{{1, U("文件上传成功")}}));
        QVERIFY(m_dialogLooks);
        QCOMPARE(UploadedNumbers(), uploads);
        // The closing chunk must still carry a JSON array, an empty one, and not an empty text.
        if (uploads.last().isEmpty())
            QCOMPARE(Text(Uploads().back()["data"]), QStringLiteral("[]"));
        const auto connections = nlohmann::json::parse(m_world->Server().Get("/control/upload-connections").body)
                                     .get<std::vector<int>>();
        // The server gives one connection number per upload. Turned into a set they must leave a
        // single value: the chunks share one connection.
        QCOMPARE(std::set<int>(connections.begin(), connections.end()).size(), std::size_t(1));
        // The page may hear its answer shortly before the dialog closes, so this is waited for and
        // not checked once.
        QTRY_VERIFY(!WaitDialogShown());
        QVERIFY(Boxes().isEmpty());
    }

    void cellsArriveExactlyAsTheConversionToolWritesThem()
    {
        const SheetRow headings = {"单号", "备注", "金额"};
        // These cells hold what form encoding gives a meaning to (&, =, + and %) and what JSON has
        // to escape. "%41" must not arrive as "A". The literal with \x01 is split in two because
        // the c of "ctl" is a hex digit and would otherwise become part of the escape.
        const std::vector<SheetRow> rows = {
            {"A&B=1", "50% + 2 = \"best\" \\ back", "a+b"},
            {"行\n二", "tab\there\x01" "ctl", "%41%zz&x=y"},
            {"中文 & 符号", "'single' <tag>", "~-._!*()"},
        };
        const QString name = WriteWorkbook("cells.xls", ImportWorkbook(headings, rows));
        const QByteArray expected = ToolOutput(name);
        // ToolOutput is empty when the tool fails, so this stops the test before it compares
        // against nothing. It also shows that the tool leaves & and = unencoded.
        QVERIFY(expected.contains("A&B=1"));

        QVERIFY(ImportInOneChunk(name));
        const nlohmann::json uploads = Uploads();
        QCOMPARE(uploads.size(), std::size_t(1));
        // Compares the whole text as sent; the loop below then checks that each cell, once parsed,
        // equals the one written to the workbook.
        QCOMPARE(Text(uploads[0]["data"]).toUtf8(), expected);
        for (std::size_t i = 0; i < rows.size(); ++i) {
            for (std::size_t column = 0; column < headings.size(); ++column)
                QCOMPARE(Text(uploads[0]["rows"][i][headings[column]]), QString::fromStdString(rows[i][column]));
        }
    }

    // Texts beyond GBK, in 16-bit and 8-bit cells of a workbook written by xlwt, reach the
    // back end unchanged and exactly as the conversion tool prints them.
    void textsBeyondGbkArriveUnchanged()
    {
        QFile workbook(UNICODE_WORKBOOK);
        QVERIFY(workbook.open(QIODevice::ReadOnly));
        const QString name = WriteWorkbook("unicode.xls", workbook.readAll().toStdString());
        const QByteArray expected = ToolOutput(name);
        QVERIFY(!expected.isEmpty());

        QVERIFY(ImportInOneChunk(name));
        const nlohmann::json uploads = Uploads();
        QCOMPARE(uploads.size(), std::size_t(1));
        QCOMPARE(Text(uploads[0]["data"]).toUtf8(), expected);
        const nlohmann::json& rows = uploads[0]["rows"];
        QCOMPARE(rows.size(), std::size_t(2));
        const QStringList first = {Text(rows[0]["姓名"]), Text(rows[0]["表情"]), Text(rows[0]["拉丁"]),
                                   Text(rows[0]["希腊"]), Text(rows[0]["分数"])};
        // U+20000 and the emoji lie beyond the 16-bit range: a surrogate pair in UTF-16, four
        // bytes in UTF-8. Handling them one 16-bit unit at a time would break them.
        QCOMPARE(first, (QStringList{U("王\U00020000明 䶮"), U("😀"), U("naïve"), U("Ωμέγα"), U("½")}));
        // U+2028 and U+2029 are allowed unescaped in JSON, though they count as line ends in many
        // other places.
        QCOMPARE(Text(rows[1]["希腊"]), U("line\u2028para\u2029end"));
        QCOMPARE(Text(rows[1]["分数"]), U("O'Brien \\ 'x'"));
    }

    // An .xlsx that LibreOffice saved of one of our .xls workbooks, picked with the
    // dialog's first filter, sends what the .xls sends, byte for byte, and what the
    // conversion tool prints for it.
    void xlsxArrivesAsItsXlsWould()
    {
        const QString name = "unicode.xlsx";
        QFile workbook(XLSX_FIXTURE_DIR "/lo_from_xlwt_unicode.xlsx");
        QVERIFY(workbook.open(QIODevice::ReadOnly));
        WriteWorkbook(name.toStdString(), workbook.readAll().toStdString());
        // The expected text comes from the .xls side, so the test ties the two formats together
        // and not just the client to the tool.
        QFile xlsText(XLS2JSON_EXPECTED_DIR "/xlwt_unicode.xls.json");
        QVERIFY(xlsText.open(QIODevice::ReadOnly));
        const QByteArray expected = xlsText.readAll();
        QCOMPARE(ToolOutput(name), expected);

        QVERIFY(ImportInOneChunk(name));
        QVERIFY(m_dialogLooks);
        const nlohmann::json uploads = Uploads();
        QCOMPARE(uploads.size(), std::size_t(1));
        QCOMPARE(Text(uploads[0]["data"]).toUtf8(), expected);
        QCOMPARE(Text(uploads[0]["rows"][0]["表情"]), U("😀"));
    }

    void failedUploadsAreTold_data()
    {
        // The columns are the switches sent to the server, whether to upload to an address where
        // no server answers, how many uploads the server should record, the one answer the page
        // hears, and whether a message box tells the user that the server cannot be reached.
        QTest::addColumn<QString>("control");
        QTest::addColumn<bool>("serverAway");
        QTest::addColumn<int>("uploads");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("toldUnreachable");
        // Chunks count from 0, and 12 rows by 5 make three. The refusal of chunk 1 stops the
        // import, so the third is never sent: 2 uploads, and status 2 because the first was
        // accepted.
        QTest::newRow("second of three refused") << R"({"upload_refuse": {"chunk": 1, "remark": "第 9 行收件人为空"}})"
                                                 << false << 2 << 2 << U("第 9 行收件人为空") << false;
        QTest::newRow("remark beyond GBK") << R"({"upload_refuse": {"chunk": 0, "remark": "第 4 行 王𠀀明 😀"}})"
                                           << false << 1 << 0 << U("第 4 行 王𠀀明 😀") << false;
        // With an empty remark the page gets the general failure text instead.
        QTest::newRow("first refused, no remark") << R"({"upload_refuse": {"chunk": 0, "remark": ""}})"
                                                  << false << 1 << 0 << U("文件上传失败") << false;
        // The uploads go to another address, so the demo server records none.
        QTest::newRow("server away") << "{}" << true << 0 << 0 << U("文件上传失败") << true;
        QTest::newRow("connection closed at the second") << R"({"upload_close_from": 1})" << false << 2 << 2
                                                         << U("文件上传失败") << true;
        QTest::newRow("HTTP 500") << R"({"upload_http_error": 500})" << false << 1 << 0 << U("文件上传失败") << true;
        // The redirect counts as a failure and is not followed to a page that would look like
        // success: one upload, and the user is told.
        QTest::newRow("redirect of an expired session") << R"({"upload_redirect": true})" << false << 1 << 0
                                                        << U("文件上传失败") << true;
        // A reply that is not the expected document does not stop the import, so all three chunks
        // go out and the page hears success.
        QTest::newRow("no reply document: accepted") << R"({"upload_not_reply": true})"
                                                     << false << 3 << 1 << U("文件上传成功") << false;
    }

    void failedUploadsAreTold()
    {
        QFETCH(QString, control);
        QFETCH(bool, serverAway);
        QFETCH(int, uploads);
        QFETCH(int, status);
        QFETCH(QString, message);
        QFETCH(bool, toldUnreachable);
        // Comes after init has reset the switches, and lasts until the next init.
        QVERIFY(m_world->Server().Control(nlohmann::json::parse(control.toStdString())));
        CVelmoView* page = OpenImportPage(5, serverAway ? UploadServer::AwayUrl() : std::string());
        QVERIFY(page);
        ChooseFile(WriteWorkbook("twelve.xls", NumberedWorkbook(12)));
        // Starts with a status that no page sends. If the box never showed, the list would keep
        // this entry and fail the comparison with the empty list below.
        PageResults whileTheBoxShows{{-2, {}}};
        if (toldUnreachable)
            m_user.Ok([&] { whileTheBoxShows = Results(page); });
        PressImport(page);

        QTRY_COMPARE_WITH_TIMEOUT(Results(page).size(), 1, kImportTimeoutMs);
        QCOMPARE(Results(page), (PageResults{{status, message}}));
        QCOMPARE(static_cast<int>(Uploads().size()), uploads);
        if (toldUnreachable) {
            QCOMPARE(Boxes(), QStringList{U("服务端链接失败，请确认网络是否正常。")});
            // While the box was open the page had no answer yet: the user is told first, and the
            // page hears after the box is closed.
            QCOMPARE(whileTheBoxShows, PageResults{});
        } else {
            QVERIFY(Boxes().isEmpty());
        }
        QTRY_VERIFY(!WaitDialogShown());
    }

    // A workbook of about 1 MB whose rows would make 1.9 GB of JSON: the first chunk is
    // too large to send, and the page hears which rows.
    void aChunkTooLargeToSendIsTold()
    {
        CVelmoView* page = OpenImportPage(1000);
        QVERIFY(page);
        // 16 headings of 60,000 characters come to 960,000 a row, since each row repeats the
        // headings as its keys. Of the 2,003 sheet rows 2,000 hold data, hence 1.9 GB in all and
        // about 960 MB for a chunk of 1,000. Data starts at sheet row 4, so the first chunk is
        // rows 4 to 1003, as the message says.
        ChooseFile(WriteWorkbook("long-headings.xls", LongHeadingsWorkbook(16, 60000, 2003)));
        PressImport(page);
        QTRY_COMPARE_WITH_TIMEOUT(Results(page).size(), 1, kImportTimeoutMs);
        QCOMPARE(Results(page),
                 (PageResults{{0, U("第 4 至 1003 行的数据超过单次上传的上限 16 MiB，这些行及其后的行都未上传")}}));
        // The size is checked before anything is sent, so the server has seen no upload at all.
        QVERIFY(Uploads().empty());
        QVERIFY(Boxes().isEmpty());
        QTRY_VERIFY(!WaitDialogShown());
    }

    void unreadableFilesAreTold_data()
    {
        // Two messages are told apart: one for a file that cannot be loaded as a workbook, and one
        // for a workbook that loads but has no sheet to read.
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("allFiles");
        QTest::addColumn<QString>("message");
        std::string cut = NumberedWorkbook(5);
        // Half of the file keeps its valid beginning, so the format is recognised and the loss
        // shows only on reading further.
        cut.resize(cut.size() / 2);
        QTest::newRow("workbook cut in half") << "cut.xls" << QByteArray::fromStdString(cut) << false << U("文件加载失败");
        QTest::newRow("text named .xls") << "text.xls" << QByteArray("no,workbook\n1,2\n") << false << U("文件加载失败");
        QTest::newRow("workbook without a sheet") << "nosheet.xls" << QByteArray::fromStdString(WorkbookWithoutSheets())
                                                  << false << U("文件解析失败");
        QFile xlsx(XLSX_FIXTURE_DIR "/xlsxwriter_kinds.xlsx");
        QVERIFY(xlsx.open(QIODevice::ReadOnly));
        QByteArray cutXlsx = xlsx.readAll();
        cutXlsx.resize(cutXlsx.size() / 2);
        QTest::newRow(".xlsx cut in half") << "cut.xlsx" << cutXlsx << false << U("文件加载失败");
        QTest::newRow(".xlsx zip bomb") << "bomb.xlsx" << QByteArray::fromStdString(ZipBombWorkbook()) << false
                                        << U("文件加载失败");
        QTest::newRow(".xlsx entity expansion") << "laughs.xlsx" << QByteArray::fromStdString(EntityExpansionWorkbook())
                                                << false << U("文件加载失败");
        QTest::newRow(".xlsx without a worksheet") << "nosheet.xlsx"
                                                   << QByteArray::fromStdString(WorkbookWithoutWorksheets()) << false
                                                   << U("文件解析失败");
    }

    void unreadableFilesAreTold()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, bytes);
        QFETCH(bool, allFiles);
        QFETCH(QString, message);
        CVelmoView* page = OpenImportPage(5);
        QVERIFY(page);
        ChooseFile(WriteWorkbook(name.toStdString(), bytes.toStdString()), allFiles);
        PressImport(page);
        // Waits for the dialog steps to finish before looking at m_dialogLooks, which they set.
        QTRY_VERIFY(m_user.Done());
        QVERIFY(m_dialogLooks);
        // The wait dialog has to appear even for a file that fails to load, and must be gone again
        // once the page has its answer.
        QTRY_VERIFY_WITH_TIMEOUT(WaitDialogShown(), kImportTimeoutMs);
        QTRY_COMPARE_WITH_TIMEOUT(Results(page).size(), 1, kImportTimeoutMs);
        QCOMPARE(Results(page), (PageResults{{0, message}}));
        QTRY_VERIFY(!WaitDialogShown());
        QVERIFY(Uploads().empty());
    }

    void cancellingTheFileDialogDoesNothing()
    {
        CVelmoView* page = OpenImportPage(5);
        QVERIFY(page);
        CancelFileDialog();
        PressImport(page);
        QTRY_VERIFY(m_user.Done());
        QVERIFY(!WaitDialogShown());

        // A missing answer cannot be waited for. A second import is run instead: an answer from
        // the cancelled one would be there by the time it ends, so a single result proves there
        // was none.
        ImportOnceMore(page);
        QCOMPARE(Results(page).size(), 1);
        QCOMPARE(Uploads().size(), std::size_t(1));
    }

    void aSheetOfThreeRowsSendsNothing()
    {
        CVelmoView* page = OpenImportPage(5);
        QVERIFY(page);
        // With 0 data rows the workbook holds just its three leading rows. Nothing is uploaded,
        // not even the empty closing chunk, and the page hears nothing.
        ChooseFile(WriteWorkbook("three.xls", NumberedWorkbook(0)));
        PressImport(page);
        QTRY_VERIFY(m_user.Done());
        QTRY_VERIFY(!WaitDialogShown());
        QVERIFY(Uploads().empty());

        ImportOnceMore(page);
        QCOMPARE(Results(page).size(), 1);
    }

    void progressShowsUnderTheAnimation()
    {
        CVelmoView* page = OpenImportPage(1000);
        QVERIFY(page);
        ChooseFile(WriteWorkbook("large.xls", NumberedWorkbook(20000)));
        QStringList seen;
        QLabel* progress = nullptr;
        QTimer watch;
        // With an interval of 0 the timer fires on each pass of the event loop, which keeps
        // running while the test waits. The dialog and its label are looked up every time because
        // they may not exist yet, and a text is kept only when it differs from the last one seen.
        connect(&watch, &QTimer::timeout, this, [&] {
            progress = WaitDialogInstance() ? WaitDialogInstance()->findChild<QLabel*>("waitProgress") : nullptr;
            if (progress && progress->isVisible() && (seen.isEmpty() || seen.last() != progress->text()))
                seen << progress->text();
        });
        watch.start(0);
        PressImport(page);
        QTRY_COMPARE_WITH_TIMEOUT(Results(page).size(), 1, kImportTimeoutMs);
        watch.stop();
        QCOMPARE(Results(page), (PageResults{{1, U("文件上传成功")}}));
        // 20,000 rows by 1,000 fill 20 chunks exactly, and the empty closing chunk makes 21.
        QCOMPARE(Uploads().size(), std::size_t(21));

        QVERIFY2(!seen.isEmpty(), "no progress shown");
        int last = 0;
        for (const QString& text : seen) {
            const QRegularExpressionMatch match = QRegularExpression(U("^已上传 (\\d+) / 20000 行$")).match(text);
            QVERIFY2(match.hasMatch(), qPrintable(text));
            const int sent = match.captured(1).toInt();
            // The counts must rise strictly and in full chunks. Since last starts at 0, a text
            // with 0 rows sent would fail too. Steps may be missing, because the timer need not
            // catch every one.
            QVERIFY2(sent > last && sent % 1000 == 0, qPrintable(seen.join(", ")));
            last = sent;
        }
        QTRY_VERIFY(!WaitDialogShown());
    }

    void twoTabsAtOnceEachGetTheirOwnAnswer()
    {
        CVelmoView* accepted = OpenImportPage(5);
        QVERIFY(accepted);
        CVelmoView* away = OpenImportPage(5, UploadServer::AwayUrl());
        QVERIFY(away);
        // The view's parent is the tab's window, which is what the MDI area needs in order to
        // bring a tab to the front.
        auto* acceptedTab = qobject_cast<CChildFrame*>(accepted->parentWidget());
        auto* awayTab = qobject_cast<CChildFrame*>(away->parentWidget());
        QVERIFY(acceptedTab && awayTab);
        const QString name = WriteWorkbook("ten.xls", NumberedWorkbook(10));

        // With the first tab's file dialog still open, the user turns to the other tab and
        // imports there too; both dialogs are answered, the later one first.
        QPointer<QFileDialog> firstDialog;
        // Runs while the first dialog is open. The script is started with runJavaScript, which
        // returns at once, so this step can end and leave the second dialog to the steps planned
        // next.
        m_user.Then<QFileDialog>([&](QFileDialog* dialog) {
            firstDialog = dialog;
            m_frame->MdiArea()->setActiveSubWindow(awayTab);
            away->Handler()->GetBrowser()->page()->runJavaScript("document.getElementById('importSheet').click()");
        });
        // Two plans for two dialogs: the second tab's, which opened later and lies on top, and
        // then the first tab's, still open underneath.
        ChooseFile(name);
        ChooseFile(name);
        // The second tab was opened last and is in front, so the first has to be activated before
        // its button is pressed.
        m_frame->MdiArea()->setActiveSubWindow(acceptedTab);
        PressImport(accepted);

        QTRY_COMPARE_WITH_TIMEOUT(Results(accepted).size(), 1, kImportTimeoutMs);
        QTRY_COMPARE_WITH_TIMEOUT(Results(away).size(), 1, kImportTimeoutMs);
        // The QPointer is null once the dialog is destroyed, so the dialog that stayed open
        // longest has not been left behind.
        QVERIFY(firstDialog.isNull());
        QCOMPARE(Results(accepted), (PageResults{{1, U("文件上传成功")}}));
        QCOMPARE(Results(away), (PageResults{{0, U("文件上传失败")}}));
        QCOMPARE(Boxes(), QStringList{U("服务端链接失败，请确认网络是否正常。")});
        // The three chunks are those of the accepted tab: 10 rows by 5, and the empty one. The
        // other tab's upload never reached this server.
        QCOMPARE(UploadedNumbers(), (QList<QStringList>{Numbers(1, 5), Numbers(6, 10), {}}));
        QTRY_VERIFY(!WaitDialogShown());
    }

    // The page that asks is behind a tab of an origin the server never named: the answer
    // reaches the page behind; the one in front may not import and hears nothing.
    void answerReachesThePageBehindNotTheForeignOneInFront()
    {
        CVelmoView* asking = OpenImportPage(5);
        QVERIFY(asking);
        // The same page from the same server process, but by the server's own address and not the
        // one the client is configured for, which makes it another origin.
        CVelmoView* foreign = OpenImportPage(5, {}, m_world->Server().Url(""));
        QVERIFY(foreign);
        QCOMPARE(ClientWorld::ActiveView(m_frame), foreign);
        PressImport(foreign);
        // The refusal shows in the status bar of the main frame. No file dialog is planned at this
        // point, so the steps below are left for the page that may import.
        QTRY_VERIFY(m_frame->statusBar()->currentMessage() == U("此页面不能使用打印和导入"));

        ChooseFile(WriteWorkbook("behind.xls", NumberedWorkbook(7)));
        PressImport(asking);
        QTRY_COMPARE_WITH_TIMEOUT(Results(asking).size(), 1, kImportTimeoutMs);
        QCOMPARE(Results(asking), (PageResults{{1, U("文件上传成功")}}));
        QCOMPARE(UploadedNumbers(), (QList<QStringList>{Numbers(1, 5), Numbers(6, 7)}));
        QCOMPARE(Results(foreign).size(), 0);
        QTRY_VERIFY(!WaitDialogShown());
    }

    // A page that calls in a loop gets one import: the calls made while it runs are
    // ignored, so one file dialog opens, not 1,500.
    void callsWhileAnImportRunsAreIgnored()
    {
        CVelmoView* page = OpenImportPage(5);
        QVERIFY(page);
        // Counts the calls as they reach the view, before any of them is ignored.
        QSignalSpy calls(page, &CVelmoView::ImportSheetRequested);
        int dialogs = 0;
        m_user.Then<QFileDialog>([&](QFileDialog* dialog) {
            ++dialogs;
            // Keeps the first dialog open until all 1,500 calls have arrived, so that every later
            // one falls within the running import. Closing it earlier would let a late call start
            // an import of its own.
            EventLoopWait::Until([&] { return calls.size() == 1500; }, kImportTimeoutMs);
            QTest::mouseClick(dialog->findChild<QDialogButtonBox*>("buttonBox")->button(QDialogButtonBox::Cancel),
                              Qt::LeftButton);
        });
        // Calls the client directly and not through the button, with the page's own upload and
        // rows variables.
        PageScript::Run(page, "for (var i = 0; i < 1500; ++i) velmo.importSheet(upload, rows)");
        QTRY_VERIFY_WITH_TIMEOUT(m_user.Done(), kImportTimeoutMs);
        QCOMPARE(calls.size(), 1500);
        QCOMPARE(dialogs, 1);
        // The page may import again once the first import has ended.
        ImportOnceMore(page);
    }

    // A print of another page that ends while an upload is on its way leaves the wait
    // dialog to the import, which closes it when it ends.
    void printEndingDuringAnImportLeavesTheWaitDialogUp()
    {
        CIniFile::GetInstance().SetFileName("VelmoConfig.cfg");
        CConfigData::SavePrinters("LABEL", "BILL", "A4");
        // Holds the reply back long enough for a whole print to start and finish during the
        // upload.
        QVERIFY(m_world->Server().Control({{"upload_delay", 15}}));
        CVelmoView* printing = OpenImportPage(5);
        CVelmoView* importing = OpenImportPage(5);
        QVERIFY(printing && importing);
        // The import page has no callback for prints, so one is added that collects each status
        // for the checks below.
        PageScript::Run(printing, "window.printResults = [];"
                           " window.printLabelCallback = function (tag, status) { printResults.push(status); }");
        ChooseFile(WriteWorkbook("slow.xls", NumberedWorkbook(4)));
        PressImport(importing);
        // The print must not start before the import has its wait dialog up, or the test would not
        // show who closes it.
        QTRY_VERIFY_WITH_TIMEOUT(WaitDialogShown(), kImportTimeoutMs);

        const QString document = QString::fromStdString(m_world->Url("/pdf/doc.pdf?w=100&h=150&text=DURING"));
        PageScript::Run(printing, QStringLiteral("velmo.printDocument('%1', 'LABELPRINTER', 100, 150, 'during')").arg(document));
        QTRY_VERIFY_WITH_TIMEOUT(PageScript::Run(printing, "printResults.length").toInt() == 1, kImportTimeoutMs);
        QCOMPARE(PageScript::Run(printing, "printResults[0]").toInt(), 1);
        // Shows that the import is still running, without which the next check would prove
        // nothing.
        QVERIFY(Results(importing).isEmpty());
        QVERIFY(WaitDialogShown());

        QTRY_COMPARE_WITH_TIMEOUT(Results(importing).size(), 1, kImportTimeoutMs);
        QTRY_VERIFY(!WaitDialogShown());
    }

    // Last, since nothing is asked of the user-interface thread afterwards: the application
    // going ends an import that waits for the user.
    void exitEndsAnImportWaitingForTheUser()
    {
        CVelmoView* page = OpenImportPage(5);
        QVERIFY(page);
        bool stopped = false;
        m_user.Then<QFileDialog>([&](QFileDialog* dialog) {
            // Stops the services from within the dialog's own event loop, while the import still
            // waits for the user's choice. The dialog is closed only afterwards, so its outcome
            // comes too late to be used.
            m_app.PageServices()->Stop();
            stopped = true;
            dialog->reject();
        });
        PressImport(page);
        // The flag is set after Stop has returned, so this also shows that stopping does not hang
        // on the open dialog.
        QTRY_VERIFY_WITH_TIMEOUT(stopped, kImportTimeoutMs);
        // Its thread has ended; a script it had sent would have run before this one.
        QCOMPARE(Results(page).size(), 0);
        QVERIFY(Uploads().empty());
        QVERIFY(!WaitDialogShown());
    }
};

VELMO_GUI_TEST(ImportSheetTest);

#include "ImportSheetTest.moc"
