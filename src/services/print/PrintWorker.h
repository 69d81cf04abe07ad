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

// Prints the queued jobs oldest first and reports each result in that order. Three
// threads pass each job on: one fetches (downloads) the next documents, at most
// kJobsAhead ahead; one hands the fetched ones to the printer one at a time, in order; one
// waits for the printer to finish each, in order, and reports it. So neither the printer
// nor the next job waits for a download or for the page's answer, and the printer always
// has the next job, at most kJobsAtPrinter at a time.
class PrintWorker {
public:
    static constexpr std::size_t kJobsAhead = 4;
    static constexpr std::size_t kJobsAtPrinter = 4;

    // Waits for a job that the printer has to be done, and tells how it went. stop is
    // requested when the worker stops: a function that waits for something else (another
    // thread, a program, the printer) should give up then, for instance woken through a
    // std::stop_callback; its outcome is no longer reported.
    using Outcome = std::function<PrintOutcome(std::stop_token stop)>;
    // Hands a fetched job to the printer in its turn; stop as for Outcome.
    using PrintStep = std::function<Outcome(std::stop_token stop)>;
    // Readies a job ahead of its turn, on the fetching thread, and returns its print step;
    // stop as for Outcome.
    using FetchFunction = std::function<PrintStep(const PrintJob& job, std::stop_token stop)>;
    // Reports a job's outcome, on the reporting thread, right after the job was done.
    using ResultFunction = std::function<void(const PrintJob& job, PrintOutcome outcome)>;

    PrintWorker(PrintQueue& queue, FetchFunction fetch, ResultFunction report);
    ~PrintWorker(); // stops
    PrintWorker(const PrintWorker&) = delete;
    PrintWorker& operator=(const PrintWorker&) = delete;

    // Starts the threads unless they run already.
    void Start();

    // Ends the threads and waits for them: jobs still queued are left, those fetched or
    // handed to the printer are dropped (their steps and outcomes go, which cancels them),
    // the functions in progress are asked to stop and their outcomes dropped. Never call
    // it from the three functions.
    void Stop();

private:
    template <typename Step>
    struct Passed {
        PrintJob job;
        Step next;
    };
    // Jobs between two threads, oldest first, at most a bound of them.
    template <typename Step>
    struct Stage {
        std::deque<Passed<Step>> jobs;
        std::size_t bound;
    };

    void FetchAhead(std::stop_token stop);
    void HandToPrinter(std::stop_token stop);
    void ReportInTurn(std::stop_token stop);

    // Waits for room in stage and adds to it; false once stop is requested.
    template <typename Step>
    bool Put(Stage<Step>& stage, Passed<Step> passed, std::stop_token stop);
    // Waits for the oldest job of stage and takes it out; false once stop is requested.
    template <typename Step>
    bool Take(Stage<Step>& stage, Passed<Step>& passed, std::stop_token stop);
    // Waits for room in stage; false once stop is requested.
    template <typename Step>
    bool WaitForRoom(Stage<Step>& stage, std::stop_token stop);

    PrintQueue& m_queue;
    FetchFunction m_fetch;
    ResultFunction m_report;
    std::mutex m_control;
    std::mutex m_stagesLock;
    std::condition_variable_any m_stagesChanged;
    Stage<PrintStep> m_fetched{{}, kJobsAhead};
    Stage<Outcome> m_atPrinter{{}, kJobsAtPrinter};
    // Last: stopped and joined before the rest goes.
    std::jthread m_fetcher;
    std::jthread m_printer;
    std::jthread m_reporter;
};
