#pragma once

#include "services/print/PrintJob.h"

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <mutex>
#include <optional>
#include <stop_token>

// Print jobs waiting for the print worker, oldest first. Pages add to it from any thread;
// the worker waits on it without polling.
class PrintQueue {
public:
    // Far more than a burst of labels; a page calling in a loop must not take all memory.
    static constexpr std::size_t kMaxWaitingJobs = 1000;

    PrintQueue() = default;
    PrintQueue(const PrintQueue&) = delete;
    PrintQueue& operator=(const PrintQueue&) = delete;

    // Appends job and returns at once; false, leaving the queue as it was, when
    // kMaxWaitingJobs wait already.
    bool Push(const PrintJob& job);

    // Waits for a job and takes the oldest out; empty once stop is requested, even while
    // jobs are waiting (they stay queued).
    std::optional<PrintJob> Take(std::stop_token stop);

private:
    std::mutex m_lock;
    std::condition_variable_any m_jobAdded;
    std::deque<PrintJob> m_jobs;
};
