#pragma once

#include <atomic>
#include <mutex>

// Ends the transfers of a CNet from another thread: the one running now at once, and every
// later one before it starts. Outlives the transfers that use it.
class CTransferCancel {
public:
    CTransferCancel() = default;
    CTransferCancel(const CTransferCancel&) = delete;
    CTransferCancel& operator=(const CTransferCancel&) = delete;

    // Any thread.
    void Cancel();
    bool IsCancelled() const { return m_cancelled; }

    // The transfer (a libcurl multi handle) that Cancel wakes: attached and detached by
    // the thread that runs it.
    void Attach(void* multi);
    void Detach();

private:
    std::atomic<bool> m_cancelled{false};
    std::mutex m_lock;
    void* m_multi = nullptr;
};
