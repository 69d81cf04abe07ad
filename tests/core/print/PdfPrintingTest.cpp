/*
 * Sends print jobs through the real path, from download to finished job, and judges them by the
 * outcome returned and by the PDF files a private CUPS server writes for its printers. A test
 * first writes the configuration with Configure, then calls ProcessPrintJob or runs a PrintWorker
 * over a PrintQueue, and finally looks for its own unique text in the printed files. Small shell
 * scripts take the place of Ghostscript where a test must know whether it ran, or make it fail or
 * hang. The demo server and the CUPS printers are shared between tests, so files from earlier jobs
 * are told apart by text or job number.
 */
#include "config/ConfigData.h"
#include "config/IniFile.h"
#include "platform/ChildProcess.h"
#include "platform/PdfPrinter.h"
#include "services/print/PdfPrinting.h"
#include "services/print/PrintQueue.h"
#include "services/print/PrintWorker.h"

#include "PdfPrintingFixture.h"

#include <cups/cups.h>
#include <gtest/gtest.h>

#include <atomic>
#include <csignal>
#include <chrono>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <condition_variable>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

// An unset variable and an empty one look alike to the caller, which lets SetUp check both cases
// with empty().
std::string Environment(const char* name)
{
    // getenv gives null for an unset variable, and a std::string must not be built from null.
    const char* value = std::getenv(name);
    return value ? value : "";
}

// What pdfinfo reads in a printed file, through a scratch file.
std::string PdfInfo(const std::string& pdf, const std::string& scratch)
{
    // With sh -c, the arguments after the command become $0 and $1. The paths therefore never form
    // part of the command text, and blanks in them do not split it.
    return ChildProcess::Run("/bin/sh", {"-c", "pdfinfo \"$0\" > \"$1\"", pdf, scratch}, 60s).Succeeded()
        ? TestFolder::Read(scratch)
        : "";
}

// The jobs that wait on printer, as lpstat lists them, through a scratch file.
std::string PendingJobs(const std::string& printer, const std::string& scratch)
{
    // The shell empties the scratch file before lpstat starts, so a listing from an earlier call
    // cannot be read again.
    ChildProcess::Run("/bin/sh", {"-c", "lpstat -o \"$0\" > \"$1\"", printer, scratch}, 60s);
    return TestFolder::Read(scratch);
}

// The demo back end's PDF documents: W×3 by H×3 points, showing one line of ASCII text.
std::string Document(const DemoServer& server, int width, int height, const std::string& text)
{
    // The text enters the query as it is, without escaping, so it has to consist of characters a
    // URL allows, like the letters and digits of UniqueText. A width of 100 and a height of 150
    // give a page of 300 x 450 points.
    return server.Url("/pdf/doc.pdf?w=" + std::to_string(width) + "&h=" + std::to_string(height) + "&text=" + text);
}

// Adds to the fixture what these tests share: a check for the private CUPS, the configuration
// file, scripts to run as Ghostscript, and the page size of a printed file.
class PdfPrintingTest : public PdfPrintingFixture {
protected:
    void SetUp() override
    {
        // A missing environment fails the test instead of skipping it. The fatal assertion leaves
        // SetUp at once, and googletest then does not run the test body.
        ASSERT_FALSE(Environment("CUPS_SERVER").empty() || Environment("VELMO_CUPS_PDF_DIR").empty())
            << "no private CUPS: run tools/cups/start-cups.sh DIR and source DIR/env";
        PdfPrintingFixture::SetUp();
    }

    // Printers by kind, the Ghostscript program ("" for the usual one), the engine and the
    // job time limit ("" for the usual ones).
    void Configure(const std::string& label, const std::string& bill, const std::string& doc,
                   const std::string& ghostscript, const std::string& engine = "ghostscript",
                   const std::string& timeLimit = "")
    {
        // Writes the whole file anew, so nothing from an earlier call in the same test remains.
        // The path is the one the base SetUp gave to CIniFile, which is why Configure must come
        // after it.
        TestFolder::Write(m_folder.File("VelmoConfig.cfg"),
                          "[RunTimeInfo]\r\nLabelPrinterName=" + label + "\r\nBillPrinterName=" + bill
                              + "\r\nDocPrinterName=" + doc + "\r\n[Print]\r\nGhostscriptProgram=" + ghostscript
                              + "\r\nEngine=" + engine + "\r\nJobTimeLimit=" + timeLimit + "\r\n");
        // Loads the new values into the running configuration; tests that loop over cases rely on
        // this to switch printer and engine between jobs.
        CConfigData::LoadFromFile();
    }

    // A Ghostscript that notes each start in a file, then runs the real one.
    std::string RecordingGhostscript() { return Script("recording-gs", "echo ran >> '" + Marker() + "'\nexec gs \"$@\""); }
    // Once the recording script has run, this file stays until someone removes it. A test that
    // checks several jobs in turn must delete it between them.
    std::string Marker() const { return m_folder.File("gs-ran"); }
    bool GhostscriptRan() const { return fs::exists(Marker()); }

    // Creates a shell script in the test's folder and returns its full path, ready to be set as
    // GhostscriptProgram.
    std::string Script(const std::string& name, const std::string& body)
    {
        const std::string path = m_folder.File(name);
        TestFolder::Write(path, "#!/bin/sh\n" + body + "\n");
        // Without the execute bit the script could not be started, and a test would see a missing
        // program instead of the behaviour it scripted.
        chmod(path.c_str(), 0755);
        return path;
    }

    // Width and height of the first page in points.
    std::pair<double, double> PageSize(const std::string& pdf)
    {
        // The match keeps iterators into the searched string, so info has to be a named variable
        // that lives as long as size is read. A line "Page size: 300 x 450 pts" gives {300, 450};
        // without such a line the result is {0, 0}, which fails the callers' size checks.
        std::smatch size;
        const std::string info = PdfInfo(pdf, m_folder.File("info"));
        if (!std::regex_search(info, size, std::regex("Page size:\\s+([0-9.]+) x ([0-9.]+) pts")))
            return {0, 0};
        return {std::stod(size[1]), std::stod(size[2])};
    }
};

// Plays the user who is asked for a printer: counts the questions and gives a fixed answer.
// beforeAnswer lets a test act while the question is open, for example by saving printers.
struct AskCount {
    int calls = 0;
    bool answer = false;
    std::function<void()> beforeAnswer = [] {};

    AskForPrinterFunction Function()
    {
        // The function keeps a pointer to this object, which must outlive the job. The count goes
        // up before the hook runs, so the hook sees 1 at the first question.
        return [this] {
            ++calls;
            beforeAnswer();
            return answer;
        };
    }
};

// Straight to CUPS (the usual engine, and what the engine's name does not say) or through
// Ghostscript first: the label comes out at three times the page's size, in points.
TEST_F(PdfPrintingTest, LabelKindInLowerCasePrintsOnTheLabelPrinterAtThreeTimesTheSize)
{
    struct Case {
        const char* engine;
        std::string printer;
        bool throughGhostscript;
    };
    // "Ghostscript" with a capital still selects that engine, while an empty or unknown name goes
    // straight to CUPS. Both routes are tried on LABEL and on LABELPDF.
    const std::vector<Case> cases = {
        {"", "LABEL", false},
        {"Ghostscript", "LABEL", true},
        {"cups", "LABELPDF", false},
        {"no-such-engine", "LABELPDF", false},
        {"ghostscript", "LABELPDF", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.engine) + " on " + c.printer);
        // Clears the trace of the previous round; otherwise a round straight to CUPS after one
        // through Ghostscript would seem to have run it.
        fs::remove(Marker());
        Configure(c.printer, "BILL", "A4", RecordingGhostscript(), c.engine);
        const std::string text = UniqueText("LABEL");
        AskCount ask;

        const PrintJob job = MakePrintJob(Document(*s_server, 100, 150, text), "labelprinter", 100, 150, "t1");
        EXPECT_EQ(ProcessPrintJob(job, ask.Function()), PrintOutcome::Printed);

        EXPECT_EQ(GhostscriptRan(), c.throughGhostscript);
        EXPECT_EQ(ask.calls, 0);
        // The server keeps requests from earlier jobs too, so the last one is the download of this
        // job.
        const std::vector<DemoServer::Request> requests = s_server->Requests();
        ASSERT_FALSE(requests.empty());
        EXPECT_EQ(requests.back().method, "POST") << "documents are fetched by POST";
        EXPECT_EQ(s_server->Url(requests.back().path), job.url);
        // Completed means written: no waiting for the file.
        const std::string printed = FindPrinted(Environment("VELMO_CUPS_PDF_DIR"), c.printer, text);
        ASSERT_FALSE(printed.empty()) << "nothing with " << text << " on " << c.printer;
        // 100 x 3 = 300 and 150 x 3 = 450 points; one point of tolerance allows for rounding.
        const auto [width, height] = PageSize(printed);
        EXPECT_NEAR(width, 300, 1);
        EXPECT_NEAR(height, 450, 1);
    }
}

// The user's own options for the printer (lpoptions) go with the job wherever ours are
// silent; the label's page size is ours.
TEST_F(PdfPrintingTest, ThePrintersOwnOptionsStandWhereOursAreSilent)
{
    Configure("LABELPDF", "BILL", "A4", "", "cups");
    const std::string home = m_folder.File("home");
    fs::create_directories(home + "/.cups");
    // One option on which the job's own options are silent, print-quality, and one that clashes
    // with them, media. The first must reach CUPS and the second must lose.
    TestFolder::Write(home + "/.cups/lpoptions", "Dest LABELPDF print-quality=5 media=A4\n");
    const std::string text = UniqueText("OWN");
    const PrintJob job = MakePrintJob(Document(*s_server, 100, 150, text), "LABELPRINTER", 100, 150, "t1");
    const std::string oldHome = Environment("HOME");
    // The environment belongs to the whole process, so HOME is put back as soon as the printing
    // thread has been joined.
    setenv("HOME", home.c_str(), 1);
    // libcups reads HOME once for each thread.
    PrintOutcome outcome = PrintOutcome::PrintFailed;
    std::thread([&] { outcome = ProcessPrintJob(job, [] { return false; }); }).join();
    setenv("HOME", oldHome.c_str(), 1);
    EXPECT_EQ(outcome, PrintOutcome::Printed);

    const std::string printed = FindPrinted(Environment("VELMO_CUPS_PDF_DIR"), "LABELPDF", text);
    ASSERT_FALSE(printed.empty());
    const auto [width, height] = PageSize(printed);
    EXPECT_NEAR(width, 300, 1);
    EXPECT_NEAR(height, 450, 1);
    // The file name starts with "job_" and the job number: skipping four characters leaves the
    // digits, and stoi stops at the first character that is none.
    const int number = std::stoi(fs::path(printed).filename().string().substr(4));
    // The printed PDF does not tell which quality was asked for, so CUPS is asked for the
    // attributes of the job.
    ipp_t* request = ippNewRequest(IPP_OP_GET_JOB_ATTRIBUTES);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, "ipp://localhost/printers/LABELPDF");
    ippAddInteger(request, IPP_TAG_OPERATION, IPP_TAG_INTEGER, "job-id", number);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr, cupsUser());
    // cupsDoRequest frees the request itself, which leaves just the response to delete.
    ipp_t* response = cupsDoRequest(CUPS_HTTP_DEFAULT, request, "/");
    ASSERT_NE(response, nullptr) << cupsLastErrorString();
    ipp_attribute_t* quality = ippFindAttribute(response, "print-quality", IPP_TAG_ENUM);
    EXPECT_TRUE(quality && ippGetInteger(quality, 0) == 5) << "the user's print-quality did not go with the job";
    // IPP_TAG_ZERO matches a value of any type, so the test does not depend on whether CUPS holds
    // media as a keyword or a name. A missing attribute gives null, which the check below turns
    // into a failure.
    ipp_attribute_t* media = ippFindAttribute(response, "media", IPP_TAG_ZERO);
    EXPECT_TRUE(media && std::string(ippGetString(media, 0, nullptr)) == "Custom.300x450");
    ippDelete(response);
}

// Configure's default engine is Ghostscript, so a missing marker really shows that the job ended
// before rendering, not that another engine was in use.
TEST_F(PdfPrintingTest, NoDocumentMeansDownloadFailedAndNoGhostscript)
{
    Configure("LABEL", "BILL", "A4", RecordingGhostscript());
    // A document the server does not have and one without content must give the same outcome.
    for (const std::string& url : {s_server->Url("/pdf/missing.pdf"), s_server->Url("/pdf/empty.pdf")}) {
        SCOPED_TRACE(url);
        AskCount ask;
        EXPECT_EQ(ProcessPrintJob(MakePrintJob(url, "LABELPRINTER", 100, 150, "t"), ask.Function()),
                  PrintOutcome::DownloadFailed);
        EXPECT_FALSE(GhostscriptRan());
        EXPECT_EQ(ask.calls, 0);
    }
}

TEST_F(PdfPrintingTest, ADownloadThatIsNoPdfFailsWithoutGhostscript)
{
    Configure("LABEL", "BILL", "A4", RecordingGhostscript());
    AskCount ask;
    // This address does deliver something, but a web page. The outcome is therefore PrintFailed
    // and not DownloadFailed as for a missing document.
    const PrintJob page = MakePrintJob(s_server->Url("/cbs/label.php"), "LABELPRINTER", 100, 150, "t");
    EXPECT_EQ(ProcessPrintJob(page, ask.Function()), PrintOutcome::PrintFailed);
    EXPECT_FALSE(GhostscriptRan());
}

// A link planted under the name of Ghostscript's output file: the file it points to stays
// as it was, and the print fails.
TEST_F(PdfPrintingTest, ALinkPlantedForTheOutputIsNeverWrittenThrough)
{
    const std::string victim = m_folder.File("victim");
    TestFolder::Write(victim, "precious");
    // PdfPrinter::Print is called directly because the test must know the file name beforehand to
    // plant the link next to it.
    const std::string pdf = m_folder.File("planted.TMP");
    TestFolder::Write(pdf, "%PDF-1.4\n");
    fs::create_symlink(victim, pdf + ".pdf");

    EXPECT_FALSE(PdfPrinter::Print({"gs", PdfPrinter::Engine::Ghostscript}, pdf, "LABEL", 300, 450));
    EXPECT_EQ(TestFolder::Read(victim), "precious");
}

TEST_F(PdfPrintingTest, FailuresOfGhostscriptOrCupsMeanPrintFailed)
{
    struct Case {
        const char* name;
        std::string labelPrinter;
        std::string ghostscript;
        std::string engine;
    };
    // The cases fail at different stages: CUPS refusing the job, no such printer, a filter failing
    // later, and Ghostscript absent, failing or leaving no output. The filter case shows that
    // acceptance by CUPS is not yet success, and the last one that exit code 0 is not enough
    // either.
    const std::vector<Case> cases = {
        {"refusing printer", "REFUSE", "", "cups"},
        {"refusing printer after Ghostscript", "REFUSE", "", "ghostscript"},
        {"no such printer", "VELMO-NO-SUCH-PRINTER", "", "cups"},
        {"no such printer after Ghostscript", "VELMO-NO-SUCH-PRINTER", "", "ghostscript"},
        {"a filter failing after CUPS took the job", "FAILING", "", "cups"},
        {"missing Ghostscript", "LABEL", m_folder.File("no-such-gs"), "ghostscript"},
        {"Ghostscript failing", "LABEL", Script("failing-gs", "exit 3"), "ghostscript"},
        {"Ghostscript writing nothing", "LABEL", Script("silent-gs", "exit 0"), "ghostscript"},
    };
    const std::string url = Document(*s_server, 100, 150, UniqueText("FAIL"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Configure(c.labelPrinter, "BILL", "A4", c.ghostscript, c.engine);
        AskCount ask;
        EXPECT_EQ(ProcessPrintJob(MakePrintJob(url, "LABELPRINTER", 100, 150, "t"), ask.Function()),
                  PrintOutcome::PrintFailed);
        // A printer is configured for the kind, so even a failing one does not lead to a question.
        EXPECT_EQ(ask.calls, 0);
    }
    EXPECT_TRUE(TestFolder::NamesIn(Environment("VELMO_CUPS_PDF_DIR") + "/FAILING").empty());
}

// A job that CUPS keeps waiting past the time limit is answered as failed and cancelled
// there, so that it never prints once the printer is started again.
TEST_F(PdfPrintingTest, AJobNotDoneWithinTheTimeLimitIsCancelledInCups)
{
    // The last argument sets a job time limit of one second, and PAUSED holds the job past it.
    Configure("PAUSED", "BILL", "A4", "", "cups", "1");
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(ProcessPrintJob(MakePrintJob(Document(*s_server, 100, 150, UniqueText("LATE")), "LABELPRINTER", 100,
                                           150, "t"),
                              {}),
              PrintOutcome::PrintFailed);
    const auto took = std::chrono::steady_clock::now() - start;
    // The lower bound shows that the job was given its full second, the upper one that the wait
    // ended soon after.
    EXPECT_GE(took, 1s);
    EXPECT_LT(took, 20s);
    EXPECT_EQ(PendingJobs("PAUSED", m_folder.File("jobs")), "") << "a job still waits on PAUSED";
}

TEST_F(PdfPrintingTest, WithoutAPrinterForTheKindTheUserIsAsked)
{
    Configure("LABEL", "", "A4", RecordingGhostscript());
    const std::string text = UniqueText("BILL");
    const PrintJob job = MakePrintJob(Document(*s_server, 210, 297, text), "BILLPRINTER", 210, 297, "t");

    // A refusal ends the job after one question, before Ghostscript starts.
    AskCount declined;
    EXPECT_EQ(ProcessPrintJob(job, declined.Function()), PrintOutcome::PrintFailed);
    EXPECT_EQ(declined.calls, 1);
    EXPECT_FALSE(GhostscriptRan());

    // Saved without a bill printer: asked again, as long as none is chosen.
    AskCount chosen;
    // At the first question nothing is saved, so the yes leaves the bill printer empty and the
    // question comes again. At the second, calls is 2 and BILL is saved before the answer, so the
    // job can go on.
    chosen.beforeAnswer = [&chosen] {
        if (chosen.calls == 2)
            CConfigData::SavePrinters("LABEL", "BILL", "A4");
    };
    chosen.answer = true;
    EXPECT_EQ(ProcessPrintJob(job, chosen.Function()), PrintOutcome::Printed);
    EXPECT_EQ(chosen.calls, 2);
    EXPECT_FALSE(FindPrinted(Environment("VELMO_CUPS_PDF_DIR"), "BILL", text).empty()) << "nothing with " << text << " on BILL";
}

TEST_F(PdfPrintingTest, AnUnknownKindFailsWithoutAsking)
{
    Configure("LABEL", "BILL", "A4", RecordingGhostscript());
    const std::string url = Document(*s_server, 100, 150, UniqueText("KIND"));
    // The last kind is a known name with 30 more characters, 42 in all: a kind that merely begins
    // with a known name does not count as that kind.
    for (const std::string& kind : {std::string("A4PRINTER"), std::string(""), "LABELPRINTER" + std::string(30, 'X')}) {
        SCOPED_TRACE(kind);
        AskCount ask;
        // A question would be answered with yes, so a failure here cannot come from a refusal.
        ask.answer = true;
        EXPECT_EQ(ProcessPrintJob(MakePrintJob(url, kind, 100, 150, "t"), ask.Function()), PrintOutcome::PrintFailed);
        EXPECT_EQ(ask.calls, 0);
        EXPECT_FALSE(GhostscriptRan());
    }
}

TEST_F(PdfPrintingTest, StoppingTheWorkerAbandonsTheJobInProgress)
{
    const std::string started = m_folder.File("started");
    // The shell writes its own process number, and exec then replaces it with sleep under the same
    // number. The file thus names the very process that must be gone after Stop.
    Configure("LABEL", "BILL", "A4", Script("stuck-gs", "echo $$ > '" + started + "'\nexec sleep 600"));
    PrintQueue queue;
    std::atomic<int> reported{0};
    // The worker hands its stop token to FetchPrintJob, which is how Stop reaches a job that is
    // waiting for Ghostscript.
    PrintWorker worker(
        queue, [](const PrintJob& job, std::stop_token stop) { return FetchPrintJob(job, {}, stop); },
        [&](const PrintJob&, PrintOutcome) { ++reported; });
    queue.Push(MakePrintJob(Document(*s_server, 100, 150, UniqueText("STOP")), "LABELPRINTER", 100, 150, "t"));
    worker.Start();
    // Waits up to 3000 x 10 ms = 30 seconds. It looks at the content because the shell creates the
    // file before echo has written the number.
    for (int i = 0; i < 3000 && TestFolder::Read(started).empty(); ++i)
        std::this_thread::sleep_for(10ms);
    ASSERT_FALSE(TestFolder::Read(started).empty()) << "Ghostscript never started";

    worker.Stop();
    // An abandoned job is not reported at all, not even as failed.
    EXPECT_EQ(reported, 0);
    // Signal 0 sends nothing and just asks whether the process exists. A child that has ended but
    // was not waited for would still count as existing, so Stop must have collected it too.
    EXPECT_NE(kill(std::stoi(TestFolder::Read(started)), 0), 0) << "Ghostscript outlived the worker";
}

} // namespace

namespace {

// The print worker as the client runs it, with what it reports in order.
class BurstPrinting {
public:
    BurstPrinting()
        : m_worker(
            m_queue, [](const PrintJob& job, std::stop_token stop) { return FetchPrintJob(job, {}, stop); },
            [this](const PrintJob& job, PrintOutcome outcome) {
                // Reports arrive on a thread of the worker while the test thread reads the list in
                // WaitFor.
                std::lock_guard lock(m_lock);
                // A failed job gets a different entry from its plain tag, so one comparison with
                // the tags asked for checks order and success together.
                m_reported.push_back(job.tag + (outcome == PrintOutcome::Printed ? "" : "=failed"));
                m_changed.notify_all();
            })
    {
    }

    PrintQueue& Queue() { return m_queue; }
    PrintWorker& Worker() { return m_worker; }

    // Returns a copy, made under the lock, of what has been reported by then: fewer than count
    // entries when the time runs out, possibly more otherwise.
    std::vector<std::string> WaitFor(std::size_t count, std::chrono::seconds within)
    {
        std::unique_lock lock(m_lock);
        m_changed.wait_for(lock, within, [&] { return m_reported.size() >= count; });
        return m_reported;
    }

private:
    std::mutex m_lock;
    std::condition_variable m_changed;
    std::vector<std::string> m_reported;
    PrintQueue m_queue;
    // Declared last, so that it is destroyed first: its callbacks use the queue, the lock and the
    // list above.
    PrintWorker m_worker;
};

// Linux keeps one entry in /proc/self/task for each thread of the process.
std::size_t ThreadCount()
{
    std::size_t count = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator("/proc/self/task"))
        ++count;
    return count;
}

// The job files a pdf-folder printer holds, by job number.
std::map<int, std::string> PrintedJobs(const std::string& printer)
{
    // Numbers as keys put job 9 before job 10, where file names would sort the other way. Walking
    // the map therefore follows the order in which CUPS numbered the jobs.
    std::map<int, std::string> jobs;
    for (const auto& entry : fs::directory_iterator(Environment("VELMO_CUPS_PDF_DIR") + "/" + printer)) {
        const std::string name = entry.path().filename().string();
        if (name.starts_with("job_") && name.ends_with(".pdf"))
            jobs[std::stoi(name.substr(4))] = entry.path().string();
    }
    return jobs;
}

} // namespace

// A burst of labels from one page, on a printer that takes PDF: every label is printed, in
// the order asked, at 300 x 450 points, and the answers come in that order.
TEST_F(PdfPrintingTest, ABurstOfLabelsPrintsInOrderAtLabelSize)
{
    constexpr int kLabels = 100;
    Configure("LABELPDF", "BILL", "A4", "", "cups");
    // Earlier tests print on LABELPDF too; their job numbers are noted here and skipped below.
    const std::map<int, std::string> before = PrintedJobs("LABELPDF");
    const std::string text = UniqueText("BURST");
    BurstPrinting printing;
    std::vector<std::string> asked;
    // The whole burst is queued before the worker starts. The X on both sides of the number keeps
    // label 1 from being mistaken for label 10.
    for (int i = 0; i < kLabels; ++i) {
        asked.push_back(std::to_string(i));
        printing.Queue().Push(MakePrintJob(Document(*s_server, 100, 150, text + "X" + std::to_string(i) + "X"),
                                           "LABELPRINTER", 100, 150, asked.back()));
    }
    printing.Worker().Start();
    EXPECT_EQ(printing.WaitFor(kLabels, 240s), asked);

    std::vector<std::string> printed;
    for (const auto& [number, file] : PrintedJobs("LABELPDF")) {
        if (before.count(number))
            continue;
        SCOPED_TRACE(file);
        const std::string shown = PdfText(file);
        const std::size_t at = shown.find(text + "X");
        ASSERT_NE(at, std::string::npos);
        // The number starts one character after the text, behind the first X, and ends before the
        // next X: "X42X" after the text yields "42".
        printed.push_back(shown.substr(at + text.size() + 1, shown.find('X', at + text.size() + 1) - at - text.size() - 1));
        const auto [width, height] = PageSize(file);
        EXPECT_NEAR(width, 300, 0.5);
        EXPECT_NEAR(height, 450, 0.5);
    }
    EXPECT_EQ(printed, asked);
}

// Quitting while a burst prints (a job in CUPS, the next ones downloading, slowly): the
// worker's threads end, no temporary file stays (the fixture checks its folder), and the
// job in progress is cancelled rather than left to print unannounced.
TEST_F(PdfPrintingTest, QuittingDuringABurstLeavesNoThreadAndNoFile)
{
    Configure("LABELPDF", "BILL", "A4", "", "cups");
    // Counted before the worker exists, so that the same number afterwards means its threads have
    // ended.
    const std::size_t threads = ThreadCount();
    {
        BurstPrinting printing;
        for (int i = 0; i < 30; ++i)
            printing.Queue().Push(
                MakePrintJob(Document(*s_server, 100, 150, UniqueText("QUIT")), "LABELPRINTER", 100, 150, "q"));
        // Slows down the documents so that downloads are still under way when the worker is
        // stopped. The server is shared by the suite, so the delay is taken back before the test
        // ends.
        ASSERT_TRUE(s_server->Control({{"pdf_delay", 0.05}}));
        printing.Worker().Start();
        // Three of 30 answers place the stop in the middle of the burst.
        EXPECT_EQ(printing.WaitFor(3, 60s).size(), 3u);
        printing.Worker().Stop();
        // Checked while the worker object still exists: Stop itself has to end the threads, not
        // the destructor.
        EXPECT_EQ(ThreadCount(), threads);
        EXPECT_TRUE(s_server->Control({{"pdf_delay", 0}}));
    }
    EXPECT_EQ(ThreadCount(), threads);
    // An empty list shows that the interrupted job does not stay behind in CUPS.
    EXPECT_EQ(PendingJobs("LABELPDF", m_folder.File("jobs")), "");
}
