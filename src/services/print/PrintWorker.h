#pragma once

#include "services/print/PrintJob.h"
#include "services/print/PrintResult.h"

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <stop_token>
#include <thread>

class PrintQueue;

// Prints the queued jobs one at a time, oldest first, and reports each result in that
// order. While one job prints, the next ones are fetched (their documents downloaded) on a
// second thread, at most kJobsAhead ahead, so that the printer never waits for a download.
class PrintWorker {
public:
    static constexpr std::size_t kJobsAhead = 4;

    // Prints a fetched job in its turn. stop is requested when the worker stops: a step
    // that waits for something else (another thread, a program, the printer) should give
    // up then, for instance woken through a std::stop_callback; its outcome is no longer
    // reported.
    using PrintStep = std::function<PrintOutcome(std::stop_token stop)>;
    // Readies a job ahead of its turn, on the fetching thread, and returns its print step;
    // stop as for the step.
    using FetchFunction = std::function<PrintStep(const PrintJob& job, std::stop_token stop)>;
    // Reports a job's outcome, on the printing thread, right after it was printed.
    using ResultFunction = std::function<void(const PrintJob& job, PrintOutcome outcome)>;

    PrintWorker(PrintQueue& queue, FetchFunction fetch, ResultFunction report);
    ~PrintWorker(); // stops
    PrintWorker(const PrintWorker&) = delete;
    PrintWorker& operator=(const PrintWorker&) = delete;

    // Starts the threads unless they run already.
    void Start();

    // Ends the threads and waits for them: jobs still queued are left, the jobs fetched
    // ahead are dropped (their steps go), the job in progress is asked to stop and its
    // outcome dropped. Never call it from the three functions.
    void Stop();

private:
    struct Fetched {
        PrintJob job;
        PrintStep print;
    };

    void FetchAhead(std::stop_token stop);
    void PrintInTurn(std::stop_token stop);

    PrintQueue& m_queue;
    FetchFunction m_fetch;
    ResultFunction m_report;
    std::mutex m_control;
    std::mutex m_aheadLock;
    std::condition_variable_any m_aheadChanged;
    std::deque<Fetched> m_ahead;
    // Last: stopped and joined before the rest goes.
    std::jthread m_fetcher;
    std::jthread m_printer;
};
