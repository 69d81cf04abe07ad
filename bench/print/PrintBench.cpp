// Printing a label: a job pushed into our print queue until its result is reported (the
// worker downloads the PDF, runs Ghostscript and lp, and CUPS has accepted the job), against
// the same Ghostscript and lp commands run by hand on the same PDF. Runs alternate between
// the two; medians are compared. Needs a CUPS with a printer LABEL (CUPS_SERVER; run_bench.sh
// starts a private one).
//   print_bench [--runs N]
#include "config/ConfigData.h"
#include "config/IniFile.h"
#include "platform/ChildProcess.h"
#include "services/print/PdfPrinting.h"
#include "services/print/PrintQueue.h"
#include "services/print/PrintWorker.h"

#include "HttpTestServer.h"
#include "TestFolder.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

constexpr int kWidth = 100;
constexpr int kHeight = 150;
const std::string kPrinter = "LABEL";

double Milliseconds(Clock::duration duration)
{
    return std::chrono::duration<double, std::milli>(duration).count();
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const std::size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

// A label of kWidth x kHeight times three points with a few lines of text.
bool MakeLabel(const std::string& path)
{
    std::string program = "<< /PageSize [" + std::to_string(kWidth * 3) + " " + std::to_string(kHeight * 3)
        + "] >> setpagedevice /Helvetica findfont 14 scalefont setfont";
    for (int line = 0; line < 20; ++line)
        program += " 10 " + std::to_string(20 + line * 20) + " moveto (WAYBILL 2026-" + std::to_string(line) + " ORDER) show";
    program += " showpage";
    return ChildProcess::Run("gs",
        {"-q", "-dSAFER", "-dNOPAUSE", "-dBATCH", "-sDEVICE=pdfwrite", "-sOutputFile=" + path, "-c", program}, 60s)
        .Succeeded();
}

// Runs a command as one would by hand: posix_spawnp, output dropped, waitpid.
bool RunByHand(std::vector<std::string> words)
{
    std::vector<char*> argv;
    for (std::string& word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    const int failed = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    return !failed && waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// The same commands as the print worker's, on a local copy of the label.
bool PrintByHand(const std::string& pdf)
{
    const std::string rendered = pdf + ".pdf";
    const std::string width = std::to_string(kWidth * 3);
    const std::string height = std::to_string(kHeight * 3);
    const bool printed = RunByHand({"gs", "-dSAFER", "-dFIXEDMEDIA", "-dDEVICEWIDTHPOINTS=" + width,
                                    "-dDEVICEHEIGHTPOINTS=" + height, "-dNoCancel", "-dNOPAUSE", "-dBATCH", "-q",
                                    "-sDEVICE=pdfwrite", "-sOutputFile=" + rendered, pdf})
        && RunByHand({"lp", "-d", kPrinter, "-o", "media=Custom." + width + "x" + height, rendered});
    std::filesystem::remove(rendered);
    return printed;
}

// Lets CUPS finish the jobs before, so that its work does not fall into the next run.
void WaitForIdlePrinter()
{
    for (int i = 0; i < 600; ++i) {
        if (ChildProcess::Run("/bin/sh", {"-c", "[ -z \"$(lpstat -o \"$0\")\" ]", kPrinter}, 60s).Succeeded())
            return;
        std::this_thread::sleep_for(50ms);
    }
}

// The print worker with a way to wait for each reported result.
class QueuedPrinting {
public:
    QueuedPrinting()
    {
        m_worker.Start();
    }

    std::optional<PrintOutcome> Print(const PrintJob& job)
    {
        std::unique_lock lock(m_lock);
        m_outcome.reset();
        lock.unlock();
        m_queue.Push(job);
        lock.lock();
        if (!m_reported.wait_for(lock, 120s, [this] { return m_outcome.has_value(); }))
            return std::nullopt;
        return m_outcome;
    }

private:
    std::mutex m_lock;
    std::condition_variable m_reported;
    std::optional<PrintOutcome> m_outcome;
    PrintQueue m_queue;
    PrintWorker m_worker{m_queue,
                         [](const PrintJob& job, std::stop_token stop) { return FetchPrintJob(job, {}, stop); },
                         [this](const PrintJob&, PrintOutcome outcome) {
                             std::lock_guard lock(m_lock);
                             m_outcome = outcome;
                             m_reported.notify_all();
                         }};
};

} // namespace

int main(int argc, char** argv)
{
    int runs = 15;
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], "--runs") == 0)
            runs = std::max(1, std::atoi(argv[++i]));
    }
    if (!std::getenv("CUPS_SERVER")) {
        std::fprintf(stderr, "print_bench: CUPS_SERVER is not set; run it through bench/print/run_bench.sh\n");
        return 2;
    }

    TestFolder folder;
    const std::filesystem::path temp = folder.Path() / "temp";
    std::filesystem::create_directories(temp);
    setenv("TMPDIR", temp.c_str(), 1);
    CConfigData::InitPaths("velmo");
    CIniFile::GetInstance().SetFileName(folder.File("VelmoConfig.cfg"));
    CConfigData::SavePrinters(kPrinter.c_str(), "", "");

    const std::filesystem::path served = folder.Path() / "served";
    std::filesystem::create_directories(served);
    const std::string label = (served / "label.pdf").string();
    const std::string local = folder.File("label-local.pdf");
    HttpTestServer server(served.string());
    if (!MakeLabel(label) || server.Port() == 0) {
        std::fprintf(stderr, "print_bench: no label or no web server\n");
        return 1;
    }
    std::filesystem::copy_file(label, local);
    const PrintJob job = MakePrintJob(server.Url("/files/label.pdf"), "LABELPRINTER", kWidth, kHeight, "bench");

    QueuedPrinting queued;
    // One of each first: programs and files in the page cache, connections warm.
    if (queued.Print(job) != PrintOutcome::Printed || !PrintByHand(local)) {
        std::fprintf(stderr, "print_bench: the label does not print on %s\n", kPrinter.c_str());
        return 1;
    }

    std::vector<double> ours;
    std::vector<double> byHand;
    for (int run = 0; run < runs; ++run) {
        // Alternate which goes first, so that drift falls on both alike.
        for (int turn = 0; turn < 2; ++turn) {
            WaitForIdlePrinter();
            const bool oursNow = (run + turn) % 2 == 0;
            const Clock::time_point start = Clock::now();
            const bool printed = oursNow ? queued.Print(job) == PrintOutcome::Printed : PrintByHand(local);
            const double elapsed = Milliseconds(Clock::now() - start);
            if (!printed) {
                std::fprintf(stderr, "print_bench: a print failed\n");
                return 1;
            }
            (oursNow ? ours : byHand).push_back(elapsed);
        }
    }

    const double oursMedian = Median(ours);
    const double handMedian = Median(byHand);
    std::printf("print bench (%s build), %d runs each, label %dx%d points on %s\n", VELMO_BUILD_TYPE, runs,
                kWidth * 3, kHeight * 3, kPrinter.c_str());
    std::printf("  queue to result (download, gs, lp): median %8.2f ms\n", oursMedian);
    std::printf("  gs and lp by hand:                  median %8.2f ms\n", handMedian);
    std::printf("  ratio %.3f (overhead %+.1f %%; goal: at most +10 %%)\n", oursMedian / handMedian,
                (oursMedian / handMedian - 1) * 100);
    return 0;
}
