/*
 * Hands print jobs from any pushing thread to a waiting taker through one mutex-guarded deque.
 */
#include "services/print/PrintQueue.h"

bool PrintQueue::Push(const PrintJob& job)
{
    {
        std::lock_guard lock(m_lock);
        if (m_jobs.size() >= kMaxWaitingJobs)
            return false;
        m_jobs.push_back(job);
    }
    m_jobAdded.notify_one();
    return true;
}

std::optional<PrintJob> PrintQueue::Take(std::stop_token stop)
{
    std::unique_lock lock(m_lock);
    m_jobAdded.wait(lock, stop, [this] { return !m_jobs.empty(); });
    // Tested before the deque is touched, since a stopped wait may return with it empty.
    if (stop.stop_requested())
        return std::nullopt;
    PrintJob job = m_jobs.front();
    m_jobs.pop_front();
    return job;
}
