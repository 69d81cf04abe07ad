/*
 * Runs print jobs through a three-thread pipeline. The fetcher moves jobs from the queue into
 * m_fetched, the printer thread runs their print steps and moves them into m_atPrinter, and the
 * reporter waits for each outcome and reports it. Both stages share one mutex and one condition
 * variable, and each has a single thread adding and a single thread taking, which keeps the order.
 * Waits end on a stop request as well as on a change.
 */
#include "services/print/PrintWorker.h"

#include "services/print/PrintQueue.h"

#include <optional>
#include <utility>

PrintWorker::PrintWorker(PrintQueue& queue, FetchFunction fetch, ResultFunction report)
    : m_queue(queue)
    , m_fetch(std::move(fetch))
    , m_report(std::move(report))
{
}

PrintWorker::~PrintWorker()
{
    Stop();
}

void PrintWorker::Start()
{
    std::lock_guard lock(m_control);
    // m_reporter is started last and joined last, so it stands for all three threads here and in
    // Stop.
    if (m_reporter.joinable())
        return;
    m_fetcher = std::jthread([this](std::stop_token stop) { FetchAhead(stop); });
    m_printer = std::jthread([this](std::stop_token stop) { HandToPrinter(stop); });
    m_reporter = std::jthread([this](std::stop_token stop) { ReportInTurn(stop); });
}

void PrintWorker::Stop()
{
    std::lock_guard lock(m_control);
    if (!m_reporter.joinable())
        return;
    // Every thread is asked to stop before any is joined, so that they wind down together instead
    // of one after another.
    for (std::jthread* thread : {&m_fetcher, &m_printer, &m_reporter})
        thread->request_stop();
    for (std::jthread* thread : {&m_fetcher, &m_printer, &m_reporter})
        thread->join();
    // With the threads joined nothing else uses the stages, so m_stagesLock is not needed; a later
    // Start finds them empty.
    m_fetched.jobs.clear();
    m_atPrinter.jobs.clear();
}

// The room found is still there after the lock is released, because only the calling thread adds
// to that stage.
template <typename Step>
bool PrintWorker::WaitForRoom(Stage<Step>& stage, std::stop_token stop)
{
    std::unique_lock lock(m_stagesLock);
    m_stagesChanged.wait(lock, stop, [&] { return stage.jobs.size() < stage.bound; });
    return !stop.stop_requested();
}

template <typename Step>
bool PrintWorker::Put(Stage<Step>& stage, Passed<Step> passed, std::stop_token stop)
{
    {
        std::unique_lock lock(m_stagesLock);
        m_stagesChanged.wait(lock, stop, [&] { return stage.jobs.size() < stage.bound; });
        if (stop.stop_requested())
            return false;
        stage.jobs.push_back(std::move(passed));
    }
    // Threads waiting for room and for jobs, in either stage, share this condition variable.
    // notify_one could wake one whose condition still fails and leave the right one asleep.
    m_stagesChanged.notify_all();
    return true;
}

template <typename Step>
bool PrintWorker::Take(Stage<Step>& stage, Passed<Step>& passed, std::stop_token stop)
{
    {
        std::unique_lock lock(m_stagesLock);
        m_stagesChanged.wait(lock, stop, [&] { return !stage.jobs.empty(); });
        if (stop.stop_requested())
            return false;
        passed = std::move(stage.jobs.front());
        stage.jobs.pop_front();
    }
    m_stagesChanged.notify_all();
    return true;
}

void PrintWorker::FetchAhead(std::stop_token stop)
{
    // Room first, so that no more than kJobsAhead are ever fetched and waiting.
    while (WaitForRoom(m_fetched, stop)) {
        std::optional<PrintJob> job = m_queue.Take(stop);
        if (!job)
            return;
        // Runs without m_stagesLock, so a slow download does not hold up the other two threads.
        PrintStep print = m_fetch(*job, stop);
        if (!Put(m_fetched, {std::move(*job), std::move(print)}, stop))
            return;
    }
}

void PrintWorker::HandToPrinter(std::stop_token stop)
{
    Passed<PrintStep> fetched;
    // Room comes before the take, so a job stays in m_fetched until its outcome has a place to go.
    while (WaitForRoom(m_atPrinter, stop) && Take(m_fetched, fetched, stop)) {
        Outcome outcome = fetched.next(stop);
        fetched.next = nullptr; // its download goes now
        if (!Put(m_atPrinter, {std::move(fetched.job), std::move(outcome)}, stop))
            return;
    }
}

void PrintWorker::ReportInTurn(std::stop_token stop)
{
    Passed<Outcome> printing;
    while (Take(m_atPrinter, printing, stop)) {
        const PrintOutcome outcome = printing.next(stop);
        // Frees what the outcome holds now, rather than when the next job overwrites it.
        printing.next = nullptr;
        if (stop.stop_requested())
            return;
        m_report(printing.job, outcome);
    }
}
