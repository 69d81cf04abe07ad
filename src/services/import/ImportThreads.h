#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <list>
#include <mutex>
#include <stop_token>
#include <thread>

// Import threads: each request runs on a thread of its own, and none may outlive its owner,
// so every thread started here is stopped through its stop token and joined by StopAll.
class CImportThreads {
public:
    CImportThreads() = default;
    ~CImportThreads() { StopAll(); }
    CImportThreads(const CImportThreads&) = delete;
    CImportThreads& operator=(const CImportThreads&) = delete;

    // Runs work on a new thread with a stop token that StopAll requests. False, with
    // nothing started, once StopAll has begun or when no thread can be had.
    bool Start(std::function<void(std::stop_token stop)> work);

    // True once StopAll has begun: running imports end at their next step.
    bool Stopping() const;
    // Waits for duration, or until StopAll begins.
    void Wait(std::chrono::milliseconds duration) const;

    // Asks every thread to stop and waits until all have ended. Later Starts refuse.
    void StopAll();

private:
    struct Running {
        std::jthread thread;
        bool finished = false;
    };

    void JoinFinished(std::unique_lock<std::mutex>& lock);

    mutable std::mutex m_lock;
    mutable std::condition_variable m_stopping;
    bool m_stopRequested = false;
    std::list<Running> m_threads;
};
