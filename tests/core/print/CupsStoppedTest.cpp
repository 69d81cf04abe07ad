#include "platform/ChildProcess.h"
#include "services/print/PdfPrinting.h"
#include "services/print/PrintQueue.h"
#include "services/print/PrintResult.h"
#include "services/print/PrintWorker.h"

#include "PrintFaultFixture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

using namespace std::chrono_literals;

// A CUPS scheduler of this test alone (tools/cups/start-cups.sh), so that stopping it
// disturbs no other test. Each start listens on a new port.
class PrivateCups {
public:
    explicit PrivateCups(std::string dir) : m_dir(std::move(dir)) {}
    ~PrivateCups() { Stop(); }
    PrivateCups(const PrivateCups&) = delete;
    PrivateCups& operator=(const PrivateCups&) = delete;

    bool Start()
    {
        if (!ChildProcess::Run(Script("start-cups.sh"), {m_dir}, 120s).Succeeded())
            return false;
        std::istringstream env(TestFolder::Read(m_dir + "/env"));
        for (std::string line; std::getline(env, line);) {
            const std::size_t equals = line.find('=');
            if (line.rfind("export ", 0) == 0 && equals != std::string::npos)
                m_variables[line.substr(7, equals - 7)] = line.substr(equals + 1);
        }
        return !Server().empty() && !PdfRoot().empty();
    }

    void Stop() { ChildProcess::Run(Script("stop-cups.sh"), {m_dir}, 60s); }

    std::string Server() const { return Variable("CUPS_SERVER"); }
    std::string PdfRoot() const { return Variable("VELMO_CUPS_PDF_DIR"); }

private:
    static std::string Script(const std::string& name) { return std::string(VELMO_SOURCE_DIR) + "/tools/cups/" + name; }

    std::string Variable(const std::string& name) const
    {
        const auto found = m_variables.find(name);
        return found == m_variables.end() ? "" : found->second;
    }

    std::string m_dir;
    std::map<std::string, std::string> m_variables;
};

// What the print worker reported, job by job, as the page would receive it.
class Reports {
public:
    void Add(const PrintJob& job, PrintOutcome outcome)
    {
        {
            const std::lock_guard lock(m_lock);
            m_outcomes.push_back(outcome);
            m_scripts.push_back(PrintResultScript(job.tag, outcome));
        }
        m_added.notify_all();
    }

    // True once count jobs have been reported, false when within is over before.
    bool WaitFor(std::size_t count, std::chrono::seconds within)
    {
        std::unique_lock lock(m_lock);
        return m_added.wait_for(lock, within, [&] { return m_outcomes.size() >= count; });
    }

    PrintOutcome Outcome(std::size_t i)
    {
        const std::lock_guard lock(m_lock);
        return m_outcomes.at(i);
    }

    std::string Script(std::size_t i)
    {
        const std::lock_guard lock(m_lock);
        return m_scripts.at(i);
    }

private:
    std::mutex m_lock;
    std::condition_variable m_added;
    std::vector<PrintOutcome> m_outcomes;
    std::vector<std::string> m_scripts;
};

class CupsStopped : public PrintFaultTest {};

// Jobs that wait while the scheduler is down each fail, none holding up the next, and
// the page hears "打印失败" for each; once the scheduler is back the next job prints.
TEST_F(CupsStopped, QueuedJobsFailAndTheNextPrintsOnceItIsBack)
{
    ASSERT_EQ(getuid(), 0u) << "the private CUPS needs root";
    PrivateCups cups(m_folder.File("cups"));
    ASSERT_TRUE(cups.Start());
    const ScopedVariable server("CUPS_SERVER", cups.Server());

    PrintQueue queue;
    Reports reports;
    PrintWorker worker(
        queue, [](const PrintJob& job, std::stop_token stop) { return FetchPrintJob(job, {}, stop); },
        [&reports](const PrintJob& job, PrintOutcome outcome) { reports.Add(job, outcome); });
    worker.Start();

    const std::string before = UniqueText("UP");
    queue.Push(MakePrintJob(LabelDocument(before), "LABELPRINTER", 100, 150, "up"));
    ASSERT_TRUE(reports.WaitFor(1, 60s));
    EXPECT_EQ(reports.Outcome(0), PrintOutcome::Printed);
    EXPECT_FALSE(FindPrinted(cups.PdfRoot(), "LABEL", before).empty()) << "the private CUPS printed nothing";

    cups.Stop();
    const std::vector<std::string> kinds = {"LABELPRINTER", "BILLPRINTER", "DOCPRINTER"};
    for (std::size_t i = 0; i < kinds.size(); ++i)
        queue.Push(MakePrintJob(LabelDocument(UniqueText("DOWN")), kinds[i], 100, 150, "down-" + std::to_string(i)));
    // lp is given a minute at most for each job; a refused connection is not waited out.
    ASSERT_TRUE(reports.WaitFor(1 + kinds.size(), 200s)) << "a job hangs while the scheduler is down";
    for (std::size_t i = 0; i < kinds.size(); ++i) {
        SCOPED_TRACE(kinds[i]);
        EXPECT_EQ(reports.Outcome(1 + i), PrintOutcome::PrintFailed);
        EXPECT_EQ(reports.Script(1 + i), FailureScript("down-" + std::to_string(i)));
    }

    // The worker waits for the next job, so the environment may change under it.
    ASSERT_TRUE(cups.Start());
    server.Set(cups.Server());
    const std::string after = UniqueText("BACK");
    queue.Push(MakePrintJob(LabelDocument(after), "LABELPRINTER", 100, 150, "back"));
    ASSERT_TRUE(reports.WaitFor(2 + kinds.size(), 60s));
    EXPECT_EQ(reports.Outcome(1 + kinds.size()), PrintOutcome::Printed);
    EXPECT_FALSE(FindPrinted(cups.PdfRoot(), "LABEL", after).empty()) << "nothing with " << after << " on LABEL";
}

} // namespace
