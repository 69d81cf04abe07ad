// Printing labels, from the page's call until CUPS reports the jobs completed: our print
// queue and worker (the PDF straight to CUPS through libcups, the next ones downloading
// meanwhile; and with [Print] Engine=ghostscript) against Ghostscript and lp run by hand
// on the same PDF, as the client printed before, waiting for CUPS the same way. One label
// at a time, and bursts of labels from one page against as many runs by hand. Runs
// alternate between the contenders; medians are compared. Needs a CUPS with the printers
// of tools/cups/start-cups.sh (CUPS_SERVER; run_bench.sh starts a private one).
//   print_bench [--runs N] [--burst-runs N] [--burst N] [--printer NAME]...
#include "config/ConfigData.h"
#include "config/IniFile.h"
#include "platform/ChildProcess.h"
#include "services/print/PdfPrinting.h"
#include "services/print/PrintQueue.h"
#include "services/print/PrintWorker.h"

#include "HttpTestServer.h"
#include "TestFolder.h"

#include <cups/cups.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <mutex>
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

// The commands the client ran before, on a local copy of the label: Ghostscript renders
// a PDF of the page size, lp hands it to CUPS.
bool GhostscriptAndLp(const std::string& pdf, const std::string& printer)
{
    const std::string rendered = pdf + ".pdf";
    const std::string width = std::to_string(kWidth * 3);
    const std::string height = std::to_string(kHeight * 3);
    const std::string size = "Custom." + width + "x" + height;
    const bool printed = RunByHand({"gs", "-dSAFER", "-dFIXEDMEDIA", "-dDEVICEWIDTHPOINTS=" + width,
                                    "-dDEVICEHEIGHTPOINTS=" + height, "-dNoCancel", "-dNOPAUSE", "-dBATCH", "-q",
                                    "-sDEVICE=pdfwrite", "-sOutputFile=" + rendered, pdf})
        && RunByHand({"lp", "-d", printer, "-o", "media=" + size, "-o", "PageSize=" + size, rendered});
    std::filesystem::remove(rendered);
    return printed;
}

// Waits until the printer has no job that is not done, asking CUPS as often as our worker
// does; false after two minutes per job waiting.
bool WaitUntilDone(const std::string& printer)
{
    const Clock::time_point deadline = Clock::now() + 120s;
    while (Clock::now() < deadline) {
        cups_job_t* jobs = nullptr;
        const int active = cupsGetJobs2(CUPS_HTTP_DEFAULT, &jobs, printer.c_str(), 0, CUPS_WHICHJOBS_ACTIVE);
        cupsFreeJobs(active, jobs);
        if (active == 0)
            return true;
        std::this_thread::sleep_for(5ms);
    }
    return false;
}

// The print worker, as the client runs it, with a way to wait for the reported results.
class QueuedPrinting {
public:
    QueuedPrinting() { m_worker.Start(); }

    // Queues the jobs and waits for all of their results: true when every one printed.
    bool Print(const PrintJob& job, int count)
    {
        {
            std::lock_guard lock(m_lock);
            m_printed = m_failed = 0;
        }
        for (int i = 0; i < count; ++i)
            m_queue.Push(job);
        std::unique_lock lock(m_lock);
        return m_reported.wait_for(lock, 120s * count, [&] { return m_printed + m_failed == count; })
            && m_failed == 0;
    }

private:
    std::mutex m_lock;
    std::condition_variable m_reported;
    int m_printed = 0;
    int m_failed = 0;
    PrintQueue m_queue;
    PrintWorker m_worker{m_queue,
                         [](const PrintJob& job, std::stop_token stop) { return FetchPrintJob(job, {}, stop); },
                         [this](const PrintJob&, PrintOutcome outcome) {
                             std::lock_guard lock(m_lock);
                             ++(outcome == PrintOutcome::Printed ? m_printed : m_failed);
                             m_reported.notify_all();
                         }};
};

struct Contender {
    const char* name;
    std::function<bool()> run;
    std::vector<double> times;
};

// Each run lets every contender go once, starting with another each time, so that drift
// falls on all alike; CUPS has finished the jobs before when a contender starts.
bool Interleave(std::vector<Contender>& contenders, int runs, const std::string& printer)
{
    for (int run = 0; run < runs; ++run) {
        for (std::size_t turn = 0; turn < contenders.size(); ++turn) {
            Contender& contender = contenders[(run + turn) % contenders.size()];
            if (!WaitUntilDone(printer))
                return false;
            const Clock::time_point start = Clock::now();
            if (!contender.run()) {
                std::fprintf(stderr, "print_bench: %s failed on %s\n", contender.name, printer.c_str());
                return false;
            }
            contender.times.push_back(Milliseconds(Clock::now() - start));
        }
    }
    return true;
}

void UseEngine(const std::string& configFile, const std::string& printer, const char* engine)
{
    TestFolder::Write(configFile, "[RunTimeInfo]\r\nLabelPrinterName=" + printer + "\r\n[Print]\r\nEngine=" + engine + "\r\n");
    CConfigData::LoadFromFile();
}

} // namespace

int main(int argc, char** argv)
{
    int runs = 9;
    int burstRuns = 3;
    int burst = 100;
    std::vector<std::string> printers;
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], "--runs") == 0)
            runs = std::max(1, std::atoi(argv[++i]));
        else if (std::strcmp(argv[i], "--burst-runs") == 0)
            burstRuns = std::max(0, std::atoi(argv[++i]));
        else if (std::strcmp(argv[i], "--burst") == 0)
            burst = std::max(1, std::atoi(argv[++i]));
        else if (std::strcmp(argv[i], "--printer") == 0)
            printers.emplace_back(argv[++i]);
    }
    if (printers.empty())
        printers = {"LABELPDF", "LABEL"};
    if (!std::getenv("CUPS_SERVER")) {
        std::fprintf(stderr, "print_bench: CUPS_SERVER is not set; run it through bench/print/run_bench.sh\n");
        return 2;
    }

    TestFolder folder;
    const std::filesystem::path temp = folder.Path() / "temp";
    std::filesystem::create_directories(temp);
    setenv("TMPDIR", temp.c_str(), 1);
    CConfigData::InitPaths("velmo");
    const std::string configFile = folder.File("VelmoConfig.cfg");
    CIniFile::GetInstance().SetFileName(configFile);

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

    std::printf("print bench (%s build), label %dx%d points; until CUPS reports every job completed\n",
                VELMO_BUILD_TYPE, kWidth * 3, kHeight * 3);
    for (const std::string& printer : printers) {
        const auto ours = [&, printer](int count) {
            UseEngine(configFile, printer, "cups");
            return queued.Print(job, count);
        };
        const auto oursThroughGhostscript = [&, printer] {
            UseEngine(configFile, printer, "ghostscript");
            return queued.Print(job, 1);
        };
        const auto byHand = [&, printer](int count) {
            for (int i = 0; i < count; ++i) {
                if (!GhostscriptAndLp(local, printer))
                    return false;
            }
            return WaitUntilDone(printer);
        };
        // One of each first: programs and files in the page cache, connections warm.
        if (!ours(1) || !oursThroughGhostscript() || !byHand(1)) {
            std::fprintf(stderr, "print_bench: the label does not print on %s\n", printer.c_str());
            return 1;
        }

        std::vector<Contender> single = {
            {"queue to completed, straight to CUPS", [&] { return ours(1); }, {}},
            {"queue to completed, Engine=ghostscript", oursThroughGhostscript, {}},
            {"gs and lp by hand to completed", [&] { return byHand(1); }, {}},
        };
        if (!Interleave(single, runs, printer))
            return 1;
        const double oneOurs = Median(single[0].times);
        const double oneHand = Median(single[2].times);
        std::printf("%s, one label, %d runs each:\n", printer.c_str(), runs);
        for (const Contender& contender : single)
            std::printf("  %-40s median %9.2f ms\n", contender.name, Median(contender.times));
        std::printf("  ratio straight to CUPS / by hand: %.3f (goal: at most 0.35)\n", oneOurs / oneHand);

        if (burstRuns == 0)
            continue;
        std::vector<Contender> bursts = {
            {"burst from one page to all completed", [&] { return ours(burst); }, {}},
            {"gs and lp by hand, each, to all completed", [&] { return byHand(burst); }, {}},
        };
        if (!Interleave(bursts, burstRuns, printer))
            return 1;
        const double burstOurs = Median(bursts[0].times);
        const double burstHand = Median(bursts[1].times);
        std::printf("%s, a burst of %d labels, %d runs each:\n", printer.c_str(), burst, burstRuns);
        for (const Contender& contender : bursts)
            std::printf("  %-40s median %9.0f ms (%.1f ms a label)\n", contender.name, Median(contender.times),
                        Median(contender.times) / burst);
        std::printf("  speed-up over by hand: %.2fx (goal: at least 4x)\n", burstHand / burstOurs);
    }
    return 0;
}
