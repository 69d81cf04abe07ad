#include "services/import/ImportThreads.h"

#include <system_error>
#include <utility>
#include <iterator>

bool CImportThreads::Start(std::function<void(std::stop_token stop)> work)
{
    std::unique_lock lock(m_lock);
    JoinFinished(lock);
    if (m_stopRequested)
        return false;
    Running& running = m_threads.emplace_back();
    try {
        running.thread = std::jthread([this, &running, work = std::move(work)](std::stop_token stop) {
            work(stop);
            std::lock_guard done(m_lock);
            running.finished = true;
        });
    } catch (const std::system_error&) {
        m_threads.pop_back();
        return false;
    }
    return true;
}

bool CImportThreads::Stopping() const
{
    std::lock_guard lock(m_lock);
    return m_stopRequested;
}

void CImportThreads::Wait(std::chrono::milliseconds duration) const
{
    std::unique_lock lock(m_lock);
    m_stopping.wait_for(lock, duration, [this] { return m_stopRequested; });
}

void CImportThreads::StopAll()
{
    std::list<Running> threads;
    {
        std::lock_guard lock(m_lock);
        m_stopRequested = true;
        for (Running& running : m_threads)
            running.thread.request_stop();
        m_stopping.notify_all();
        threads.swap(m_threads);
    }
    for (Running& running : threads)
        running.thread.join();
}

// Threads that have ended are joined as new ones start, so the list stays as long as the
// imports that run. Joining one that has finished its work takes no time, but is done
// without the lock, which its last step needed.
void CImportThreads::JoinFinished(std::unique_lock<std::mutex>& lock)
{
    std::list<Running> finished;
    for (auto it = m_threads.begin(); it != m_threads.end();) {
        const auto next = std::next(it);
        if (it->finished)
            finished.splice(finished.end(), m_threads, it);
        it = next;
    }
    lock.unlock();
    for (Running& running : finished)
        running.thread.join();
    lock.lock();
}
