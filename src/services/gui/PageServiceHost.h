#pragma once

#include "services/import/ImportThreads.h"
#include "services/print/PrintJob.h"
#include "services/print/PrintQueue.h"
#include "services/print/PrintWorker.h"

#include <functional>
#include <stop_token>

// What the services of all pages share: the print queue with its one worker (which prints
// one job at a time while it downloads the next ones), and the import threads. Made once by the application and handed to each page's services; its
// threads are its own and end with Stop, or when it goes.
class CPageServiceHost {
public:
    CPageServiceHost();
    ~CPageServiceHost();
    CPageServiceHost(const CPageServiceHost&) = delete;
    CPageServiceHost& operator=(const CPageServiceHost&) = delete;

    // Starts the print worker; start-up does this last.
    void StartPrintWorker();
    // Queues job for the worker, which passes its outcome to job.answer; false when the
    // queue is full and the job was not queued.
    bool QueuePrint(const PrintJob& job);
    // Runs an import on a thread of its own; work is to end soon after stop is requested.
    // False, with nothing started, once Stop has begun.
    bool StartImport(std::function<void(std::stop_token stop)> work);
    // Waits for duration, or until Stop begins.
    void Pause(std::chrono::milliseconds duration) const;

    // Stops every thread before the application goes and waits for them: the job in
    // progress is abandoned, imports end at once (their transfers cancelled), and whoever
    // waits for the user-interface thread gets no answer from now on.
    void Stop();

private:
    PrintQueue m_printQueue;
    PrintWorker m_printWorker;
    CImportThreads m_imports;
};
