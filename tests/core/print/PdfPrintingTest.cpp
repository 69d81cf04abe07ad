#include "config/ConfigData.h"
#include "config/IniFile.h"
#include "platform/ChildProcess.h"
#include "platform/PdfPrinter.h"
#include "services/print/PdfPrinting.h"
#include "services/print/PrintQueue.h"
#include "services/print/PrintWorker.h"

#include "PdfPrintingFixture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <csignal>
#include <chrono>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <functional>
#include <memory>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

std::string Environment(const char* name)
{
    const char* value = std::getenv(name);
    return value ? value : "";
}

// What pdfinfo reads in a printed file, through a scratch file.
std::string PdfInfo(const std::string& pdf, const std::string& scratch)
{
    return ChildProcess::Run("/bin/sh", {"-c", "pdfinfo \"$0\" > \"$1\"", pdf, scratch}, 60s).Succeeded()
        ? TestFolder::Read(scratch)
        : "";
}

// The demo back end's PDF documents: W×3 by H×3 points, showing one line of ASCII text.
std::string Document(const DemoServer& server, int width, int height, const std::string& text)
{
    return server.Url("/pdf/doc.pdf?w=" + std::to_string(width) + "&h=" + std::to_string(height) + "&text=" + text);
}

class PdfPrintingTest : public PdfPrintingFixture {
protected:
    void SetUp() override
    {
        ASSERT_FALSE(Environment("CUPS_SERVER").empty() || Environment("VELMO_CUPS_PDF_DIR").empty())
            << "no private CUPS: run tools/cups/start-cups.sh DIR and source DIR/env";
        PdfPrintingFixture::SetUp();
    }

    // Printers by kind and the Ghostscript program ("" for the usual one).
    void Configure(const std::string& label, const std::string& bill, const std::string& doc,
                   const std::string& ghostscript)
    {
        TestFolder::Write(m_folder.File("VelmoConfig.cfg"),
                          "[RunTimeInfo]\r\nLabelPrinterName=" + label + "\r\nBillPrinterName=" + bill
                              + "\r\nDocPrinterName=" + doc + "\r\n[Print]\r\nGhostscriptProgram=" + ghostscript + "\r\n");
        CConfigData::LoadFromFile();
    }

    // A Ghostscript that notes each start in a file, then runs the real one.
    std::string RecordingGhostscript() { return Script("recording-gs", "echo ran >> '" + Marker() + "'\nexec gs \"$@\""); }
    std::string Marker() const { return m_folder.File("gs-ran"); }
    bool GhostscriptRan() const { return fs::exists(Marker()); }

    std::string Script(const std::string& name, const std::string& body)
    {
        const std::string path = m_folder.File(name);
        TestFolder::Write(path, "#!/bin/sh\n" + body + "\n");
        chmod(path.c_str(), 0755);
        return path;
    }

    // Width and height of the first page in points.
    std::pair<double, double> PageSize(const std::string& pdf)
    {
        std::smatch size;
        const std::string info = PdfInfo(pdf, m_folder.File("info"));
        if (!std::regex_search(info, size, std::regex("Page size:\\s+([0-9.]+) x ([0-9.]+) pts")))
            return {0, 0};
        return {std::stod(size[1]), std::stod(size[2])};
    }
};

struct AskCount {
    int calls = 0;
    bool answer = false;
    std::function<void()> beforeAnswer = [] {};

    AskForPrinterFunction Function()
    {
        return [this] {
            ++calls;
            beforeAnswer();
            return answer;
        };
    }
};

TEST_F(PdfPrintingTest, LabelKindInLowerCasePrintsOnTheLabelPrinterAtThreeTimesTheSize)
{
    Configure("LABEL", "BILL", "A4", RecordingGhostscript());
    const std::string text = UniqueText("LABEL");
    AskCount ask;

    const PrintJob job = MakePrintJob(Document(*s_server, 100, 150, text), "labelprinter", 100, 150, "t1");
    EXPECT_EQ(ProcessPrintJob(job, ask.Function()), PrintOutcome::Printed);

    EXPECT_TRUE(GhostscriptRan());
    EXPECT_EQ(ask.calls, 0);
    const std::vector<DemoServer::Request> requests = s_server->Requests();
    ASSERT_FALSE(requests.empty());
    EXPECT_EQ(requests.back().method, "POST") << "documents are fetched by POST";
    EXPECT_EQ(s_server->Url(requests.back().path), job.url);
    const std::string printed = WaitForPrinted(Environment("VELMO_CUPS_PDF_DIR"), "LABEL", text);
    ASSERT_FALSE(printed.empty()) << "nothing with " << text << " on LABEL";
    const auto [width, height] = PageSize(printed);
    EXPECT_NEAR(width, 300, 1);
    EXPECT_NEAR(height, 450, 1);
}

TEST_F(PdfPrintingTest, NoDocumentMeansDownloadFailedAndNoGhostscript)
{
    Configure("LABEL", "BILL", "A4", RecordingGhostscript());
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
    const std::string pdf = m_folder.File("planted.TMP");
    TestFolder::Write(pdf, "%PDF-1.4\n");
    fs::create_symlink(victim, pdf + ".pdf");

    EXPECT_FALSE(PdfPrinter::Print("gs", pdf, "LABEL", 300, 450));
    EXPECT_EQ(TestFolder::Read(victim), "precious");
}

TEST_F(PdfPrintingTest, FailuresOfGhostscriptOrCupsMeanPrintFailed)
{
    struct Case {
        const char* name;
        std::string labelPrinter;
        std::string ghostscript;
    };
    const std::vector<Case> cases = {
        {"refusing printer", "REFUSE", ""},
        {"no such printer", "VELMO-NO-SUCH-PRINTER", ""},
        {"missing Ghostscript", "LABEL", m_folder.File("no-such-gs")},
        {"Ghostscript failing", "LABEL", Script("failing-gs", "exit 3")},
        {"Ghostscript writing nothing", "LABEL", Script("silent-gs", "exit 0")},
    };
    const std::string url = Document(*s_server, 100, 150, UniqueText("FAIL"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Configure(c.labelPrinter, "BILL", "A4", c.ghostscript);
        AskCount ask;
        EXPECT_EQ(ProcessPrintJob(MakePrintJob(url, "LABELPRINTER", 100, 150, "t"), ask.Function()),
                  PrintOutcome::PrintFailed);
        EXPECT_EQ(ask.calls, 0);
    }
}

TEST_F(PdfPrintingTest, WithoutAPrinterForTheKindTheUserIsAsked)
{
    Configure("LABEL", "", "A4", RecordingGhostscript());
    const std::string text = UniqueText("BILL");
    const PrintJob job = MakePrintJob(Document(*s_server, 210, 297, text), "BILLPRINTER", 210, 297, "t");

    AskCount declined;
    EXPECT_EQ(ProcessPrintJob(job, declined.Function()), PrintOutcome::PrintFailed);
    EXPECT_EQ(declined.calls, 1);
    EXPECT_FALSE(GhostscriptRan());

    // Saved without a bill printer: asked again, as long as none is chosen.
    AskCount chosen;
    chosen.beforeAnswer = [&chosen] {
        if (chosen.calls == 2)
            CConfigData::SavePrinters("LABEL", "BILL", "A4");
    };
    chosen.answer = true;
    EXPECT_EQ(ProcessPrintJob(job, chosen.Function()), PrintOutcome::Printed);
    EXPECT_EQ(chosen.calls, 2);
    EXPECT_FALSE(WaitForPrinted(Environment("VELMO_CUPS_PDF_DIR"), "BILL", text).empty()) << "nothing with " << text << " on BILL";
}

TEST_F(PdfPrintingTest, AnUnknownKindFailsWithoutAsking)
{
    Configure("LABEL", "BILL", "A4", RecordingGhostscript());
    const std::string url = Document(*s_server, 100, 150, UniqueText("KIND"));
    for (const std::string& kind : {std::string("A4PRINTER"), std::string(""), "LABELPRINTER" + std::string(30, 'X')}) {
        SCOPED_TRACE(kind);
        AskCount ask;
        ask.answer = true;
        EXPECT_EQ(ProcessPrintJob(MakePrintJob(url, kind, 100, 150, "t"), ask.Function()), PrintOutcome::PrintFailed);
        EXPECT_EQ(ask.calls, 0);
        EXPECT_FALSE(GhostscriptRan());
    }
}

TEST_F(PdfPrintingTest, StoppingTheWorkerAbandonsTheJobInProgress)
{
    const std::string started = m_folder.File("started");
    Configure("LABEL", "BILL", "A4", Script("stuck-gs", "echo $$ > '" + started + "'\nexec sleep 600"));
    PrintQueue queue;
    std::atomic<int> reported{0};
    PrintWorker worker(
        queue, [](const PrintJob& job, std::stop_token stop) { return ProcessPrintJob(job, {}, stop); },
        [&](const PrintJob&, PrintOutcome) { ++reported; });
    queue.Push(MakePrintJob(Document(*s_server, 100, 150, UniqueText("STOP")), "LABELPRINTER", 100, 150, "t"));
    worker.Start();
    for (int i = 0; i < 3000 && TestFolder::Read(started).empty(); ++i)
        std::this_thread::sleep_for(10ms);
    ASSERT_FALSE(TestFolder::Read(started).empty()) << "Ghostscript never started";

    worker.Stop();
    EXPECT_EQ(reported, 0);
    EXPECT_NE(kill(std::stoi(TestFolder::Read(started)), 0), 0) << "Ghostscript outlived the worker";
}

} // namespace
