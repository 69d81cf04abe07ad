#pragma once

#include "services/print/PrintJob.h"
#include "services/print/PrintResult.h"

#include <functional>
#include <mutex>
#include <stop_token>
#include <thread>

class PrintQueue;

// The thread that prints the queued jobs one at a time, oldest first, and reports each
// result.
class PrintWorker {
public:
    // Processes one job. stop is requested when the worker stops: a function that waits
    // for something else (another thread, a program) should give up then, for instance
    // woken through a std::stop_callback; its outcome is no longer reported.
    using ProcessFunction = std::function<PrintOutcome(const PrintJob& job, std::stop_token stop)>;
    // Reports a job's outcome, on the worker thread, right after it was processed.
    using ResultFunction = std::function<void(const PrintJob& job, PrintOutcome outcome)>;

    PrintWorker(PrintQueue& queue, ProcessFunction process, ResultFunction report);
    ~PrintWorker(); // stops
    PrintWorker(const PrintWorker&) = delete;
    PrintWorker& operator=(const PrintWorker&) = delete;

    // Starts the thread unless it runs already.
    void Start();

    // Ends the thread and waits for it: jobs still queued are left, the job in progress is
    // asked to stop and its outcome dropped. Never call it from the two functions.
    void Stop();

private:
    void Run(std::stop_token stop);

    PrintQueue& m_queue;
    ProcessFunction m_process;
    ResultFunction m_report;
    std::mutex m_control;
    std::jthread m_thread; // last: stopped and joined before the rest goes
};
