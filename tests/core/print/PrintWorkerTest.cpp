#include "services/print/PrintQueue.h"
#include "services/print/PrintWorker.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <future>
#include <memory>
#include <algorithm>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

PrintJob Job(const std::string& tag)
{
    return MakePrintJob("http://h/doc.pdf", "LABELPRINTER", 100, 150, tag);
}

// What the worker did, as seen by its two functions.
class Record {
public:
    PrintOutcome Process(const PrintJob& job)
    {
        EXPECT_EQ(++m_busy, 1) << "two jobs at once";
        std::this_thread::yield();
        {
            std::lock_guard lock(m_lock);
            m_processed.emplace_back(job.tag);
        }
        --m_busy;
        return std::string(job.tag).ends_with("!") ? PrintOutcome::PrintFailed : PrintOutcome::Printed;
    }

    void Report(const PrintJob& job, PrintOutcome outcome)
    {
        std::lock_guard lock(m_lock);
        m_reported.emplace_back(std::string(job.tag) + (outcome == PrintOutcome::Printed ? "=printed" : "=failed"));
        m_changed.notify_all();
    }

    // Waits (boundedly, so that a fault fails instead of hanging) for count reports.
    std::vector<std::string> Reported(std::size_t count)
    {
        std::unique_lock lock(m_lock);
        m_changed.wait_for(lock, std::chrono::seconds(30), [&] { return m_reported.size() >= count; });
        return m_reported;
    }

    std::vector<std::string> Processed()
    {
        std::lock_guard lock(m_lock);
        return m_processed;
    }

private:
    std::mutex m_lock;
    std::condition_variable m_changed;
    std::vector<std::string> m_processed;
    std::vector<std::string> m_reported;
    std::atomic<int> m_busy{0};
};

// A fetch that does nothing ahead: the step does it all.
PrintWorker::FetchFunction PrintingWith(std::function<PrintOutcome(const PrintJob& job, std::stop_token stop)> print)
{
    return [print](const PrintJob& job, std::stop_token) {
        return [print, job](std::stop_token stop) {
            const PrintOutcome outcome = print(job, stop);
            return [outcome](std::stop_token) { return outcome; };
        };
    };
}

class PrintWorkerTest : public ::testing::Test {
protected:
    PrintQueue m_queue;
    Record m_record;
    PrintWorker m_worker{m_queue,
                         PrintingWith([this](const PrintJob& job, std::stop_token) { return m_record.Process(job); }),
                         [this](const PrintJob& job, PrintOutcome outcome) { m_record.Report(job, outcome); }};
};

TEST_F(PrintWorkerTest, JobsArePrintedOneAtATimeOldestFirst)
{
    for (const char* tag : {"a", "b!", "c", "d"})
        m_queue.Push(Job(tag));
    m_worker.Start();
    m_queue.Push(Job("e"));

    EXPECT_EQ(m_record.Reported(5), (std::vector<std::string>{"a=printed", "b!=failed", "c=printed", "d=printed", "e=printed"}));
}

TEST_F(PrintWorkerTest, JobsOfSeveralProducersAreAllPrintedInTheirOrder)
{
    constexpr int kProducers = 4;
    constexpr int kJobs = 50;
    m_worker.Start();
    std::vector<std::jthread> producers;
    for (int p = 0; p < kProducers; ++p) {
        producers.emplace_back([this, p] {
            for (int n = 0; n < kJobs; ++n)
                m_queue.Push(Job(std::to_string(p) + "-" + std::to_string(n)));
        });
    }
    producers.clear();

    const std::vector<std::string> reported = m_record.Reported(kProducers * kJobs);
    ASSERT_EQ(reported.size(), static_cast<std::size_t>(kProducers * kJobs));
    std::vector<int> next(kProducers, 0);
    for (const std::string& entry : reported) {
        const int p = std::stoi(entry);
        const int n = std::stoi(entry.substr(entry.find('-') + 1));
        EXPECT_EQ(n, next[p]++) << entry;
    }
}

TEST_F(PrintWorkerTest, StopsWhileWaitingForAJob)
{
    m_worker.Start();
    m_worker.Stop();
    m_queue.Push(Job("late"));
    // Nothing runs it any more; a new start does.
    EXPECT_TRUE(m_record.Processed().empty());
    m_worker.Start();
    EXPECT_EQ(m_record.Reported(1), std::vector<std::string>{"late=printed"});
}

// While a job prints, the next ones are fetched, in order and never more than kJobsAhead
// ahead; the results come in the order asked, whichever fetch was quicker.
TEST(PrintWorkerAhead, FetchesAtMostFourAheadInOrderWhileOneJobPrints)
{
    PrintQueue queue;
    std::mutex lock;
    std::condition_variable changed;
    std::vector<std::string> fetched;
    std::vector<std::string> reported;
    std::size_t started = 0;
    std::size_t mostAhead = 0;
    bool release = false;
    PrintWorker worker(
        queue,
        [&](const PrintJob& job, std::stop_token) {
            // Later jobs fetch faster: their order must not change that of printing.
            std::this_thread::sleep_for(std::chrono::milliseconds(job.tag == "1" ? 20 : 0));
            std::lock_guard held(lock);
            fetched.push_back(job.tag);
            mostAhead = std::max(mostAhead, fetched.size() - started);
            changed.notify_all();
            return [&, tag = job.tag](std::stop_token) {
                std::unique_lock waiting(lock);
                ++started;
                changed.wait(waiting, [&] { return release; });
                const PrintOutcome outcome = tag == "3" ? PrintOutcome::DownloadFailed : PrintOutcome::Printed;
                return PrintWorker::Outcome([outcome](std::stop_token) { return outcome; });
            };
        },
        [&](const PrintJob& job, PrintOutcome outcome) {
            std::lock_guard held(lock);
            reported.push_back(job.tag + (outcome == PrintOutcome::Printed ? "" : "!"));
            changed.notify_all();
        });
    for (int i = 0; i < 10; ++i)
        queue.Push(Job(std::to_string(i)));
    worker.Start();

    std::unique_lock held(lock);
    // The first prints (and waits); four are fetched behind it, and no more.
    ASSERT_TRUE(changed.wait_for(held, std::chrono::seconds(30),
                                 [&] { return started == 1 && fetched.size() == 1 + PrintWorker::kJobsAhead; }));
    EXPECT_FALSE(changed.wait_for(held, std::chrono::milliseconds(100),
                                  [&] { return fetched.size() > 1 + PrintWorker::kJobsAhead; }));
    release = true;
    changed.notify_all();
    ASSERT_TRUE(changed.wait_for(held, std::chrono::seconds(30), [&] { return reported.size() == 10; }));
    EXPECT_EQ(fetched, (std::vector<std::string>{"0", "1", "2", "3", "4", "5", "6", "7", "8", "9"}));
    EXPECT_EQ(reported, (std::vector<std::string>{"0", "1", "2", "3!", "4", "5", "6", "7", "8", "9"}));
    EXPECT_LE(mostAhead, PrintWorker::kJobsAhead + 1);
}

// Jobs are handed to the printer while the ones before print, at most kJobsAtPrinter at a
// time; their results are reported in the order asked even when later ones end first; on
// stop, what the printer still has is dropped (which cancels it).
TEST(PrintWorkerAtPrinter, HandsOnWhileOthersPrintAndReportsInOrder)
{
    PrintQueue queue;
    std::mutex lock;
    std::condition_variable changed;
    std::vector<std::string> handed;
    std::vector<std::string> reported;
    std::vector<std::weak_ptr<int>> atPrinter;
    bool firstDone = false;
    PrintWorker worker(
        queue,
        [&](const PrintJob& job, std::stop_token) {
            return [&, tag = job.tag](std::stop_token) {
                auto job = std::make_shared<int>(0);
                std::lock_guard held(lock);
                handed.push_back(tag);
                atPrinter.push_back(job);
                changed.notify_all();
                return PrintWorker::Outcome([&, job, tag](std::stop_token stop) {
                    std::unique_lock waiting(lock);
                    if (tag == "0")
                        changed.wait(waiting, [&] { return firstDone; });
                    if (tag == "4") {
                        std::condition_variable_any never;
                        never.wait(waiting, stop, [] { return false; });
                    }
                    return tag == "2" ? PrintOutcome::PrintFailed : PrintOutcome::Printed;
                });
            };
        },
        [&](const PrintJob& job, PrintOutcome outcome) {
            std::lock_guard held(lock);
            reported.push_back(job.tag + (outcome == PrintOutcome::Printed ? "" : "!"));
            changed.notify_all();
        });
    for (int i = 0; i < 12; ++i)
        queue.Push(Job(std::to_string(i)));
    worker.Start();

    std::unique_lock held(lock);
    ASSERT_TRUE(changed.wait_for(held, std::chrono::seconds(30), [&] { return handed.size() == 1 + PrintWorker::kJobsAtPrinter; }));
    EXPECT_FALSE(changed.wait_for(held, std::chrono::milliseconds(100),
                                  [&] { return handed.size() > 1 + PrintWorker::kJobsAtPrinter || !reported.empty(); }));
    firstDone = true;
    changed.notify_all();
    // The fifth never ends by itself: the first four are reported, in order, and no more.
    ASSERT_TRUE(changed.wait_for(held, std::chrono::seconds(30), [&] { return reported.size() == 4; }));
    EXPECT_EQ(reported, (std::vector<std::string>{"0", "1", "2!", "3"}));
    ASSERT_TRUE(changed.wait_for(held, std::chrono::seconds(30), [&] { return handed.size() == 5 + PrintWorker::kJobsAtPrinter; }));
    held.unlock();
    worker.Stop();
    EXPECT_EQ(reported.size(), 4u);
    for (const std::weak_ptr<int>& job : atPrinter)
        EXPECT_TRUE(job.expired());
}

// Stopping drops what was fetched ahead (a download's file goes with its step) and leaves
// the jobs not yet fetched in the queue.
TEST(PrintWorkerAhead, StoppingDropsTheFetchedStepsAndKeepsTheQueue)
{
    PrintQueue queue;
    std::promise<void> printing;
    std::vector<std::weak_ptr<int>> files;
    std::mutex lock;
    PrintWorker worker(
        queue,
        [&](const PrintJob& job, std::stop_token) {
            auto file = std::make_shared<int>(0);
            {
                std::lock_guard held(lock);
                files.push_back(file);
            }
            return [file, &printing, first = job.tag == "0"](std::stop_token stop) {
                if (first)
                    printing.set_value();
                std::mutex waitLock;
                std::condition_variable_any never;
                std::unique_lock waiting(waitLock);
                never.wait(waiting, stop, [] { return false; });
                return PrintWorker::Outcome([](std::stop_token) { return PrintOutcome::Printed; });
            };
        },
        [](const PrintJob&, PrintOutcome) { ADD_FAILURE() << "reported after stop"; });
    for (int i = 0; i < 10; ++i)
        queue.Push(Job(std::to_string(i)));
    worker.Start();
    printing.get_future().wait();
    const auto allFetched = [&] {
        std::lock_guard held(lock);
        return files.size() == 1 + PrintWorker::kJobsAhead;
    };
    for (int i = 0; i < 3000 && !allFetched(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    worker.Stop();

    ASSERT_EQ(files.size(), 1 + PrintWorker::kJobsAhead);
    for (const std::weak_ptr<int>& file : files)
        EXPECT_TRUE(file.expired());
    std::stop_source running;
    EXPECT_EQ(queue.Take(running.get_token())->tag, std::to_string(1 + PrintWorker::kJobsAhead));
}

// A page calling in a loop fills the queue to its bound; the jobs past it are refused and
// the queue takes jobs again once the worker has taken one.
TEST(PrintQueueBound, RefusesJobsPastTheBoundUntilOneIsTaken)
{
    PrintQueue queue;
    for (std::size_t i = 0; i < PrintQueue::kMaxWaitingJobs; ++i)
        ASSERT_TRUE(queue.Push(Job(std::to_string(i))));
    EXPECT_FALSE(queue.Push(Job("one too many")));

    std::stop_source running;
    EXPECT_EQ(queue.Take(running.get_token())->tag, "0");
    EXPECT_TRUE(queue.Push(Job("room again")));
    EXPECT_FALSE(queue.Push(Job("full again")));
}

// A job that waits for something only the stopping thread could give (as a dialog on the
// user-interface thread) is woken through its stop token; the jobs behind it are left and
// its outcome is not reported.
TEST(PrintWorkerStop, WakesTheJobInProgressAndLeavesTheQueue)
{
    PrintQueue queue;
    std::mutex lock;
    std::condition_variable_any answered;
    std::atomic<int> processed{0};
    // A promise, not an atomic's wait: the MinGW build of libstdc++ 12 can miss its notification.
    std::promise<void> started;
    std::atomic<bool> returned{false};
    std::atomic<int> reported{0};
    PrintWorker worker(
        queue,
        PrintingWith([&](const PrintJob&, std::stop_token stop) {
            ++processed;
            started.set_value();
            std::unique_lock held(lock);
            answered.wait(held, stop, [] { return false; });
            returned = true;
            return PrintOutcome::Printed;
        }),
        [&](const PrintJob&, PrintOutcome) { ++reported; });

    queue.Push(Job("waits"));
    queue.Push(Job("left"));
    worker.Start();
    started.get_future().wait();
    worker.Stop();

    EXPECT_TRUE(returned) << "the worker thread outlived Stop";
    EXPECT_EQ(processed, 1);
    EXPECT_EQ(reported, 0);
}

TEST(PrintWorkerStop, GoingAwayStopsTheThread)
{
    PrintQueue queue;
    std::atomic<bool> returned{false};
    {
        std::promise<void> started;
        PrintWorker worker(
            queue,
            PrintingWith([&](const PrintJob&, std::stop_token stop) {
                started.set_value();
                while (!stop.stop_requested())
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
                returned = true;
                return PrintOutcome::PrintFailed;
            }),
            [](const PrintJob&, PrintOutcome) {});
        queue.Push(Job("busy"));
        worker.Start();
        started.get_future().wait();
    }
    EXPECT_TRUE(returned);
}

} // namespace
