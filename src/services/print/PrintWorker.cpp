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
    if (m_printer.joinable())
        return;
    m_fetcher = std::jthread([this](std::stop_token stop) { FetchAhead(stop); });
    m_printer = std::jthread([this](std::stop_token stop) { PrintInTurn(stop); });
}

void PrintWorker::Stop()
{
    std::lock_guard lock(m_control);
    if (!m_printer.joinable())
        return;
    m_fetcher.request_stop();
    m_printer.request_stop();
    m_fetcher.join();
    m_printer.join();
    m_ahead.clear();
}

void PrintWorker::FetchAhead(std::stop_token stop)
{
    for (;;) {
        {
            std::unique_lock lock(m_aheadLock);
            m_aheadChanged.wait(lock, stop, [this] { return m_ahead.size() < kJobsAhead; });
            if (stop.stop_requested())
                return;
        }
        std::optional<PrintJob> job = m_queue.Take(stop);
        if (!job)
            return;
        PrintStep print = m_fetch(*job, stop);
        if (stop.stop_requested())
            return;
        {
            std::lock_guard lock(m_aheadLock);
            m_ahead.push_back({std::move(*job), std::move(print)});
        }
        m_aheadChanged.notify_all();
    }
}

void PrintWorker::PrintInTurn(std::stop_token stop)
{
    for (;;) {
        std::optional<Fetched> next;
        {
            std::unique_lock lock(m_aheadLock);
            m_aheadChanged.wait(lock, stop, [this] { return !m_ahead.empty(); });
            if (stop.stop_requested())
                return;
            next.emplace(std::move(m_ahead.front()));
            m_ahead.pop_front();
        }
        m_aheadChanged.notify_all();
        const PrintOutcome outcome = next->print(stop);
        if (stop.stop_requested())
            return;
        m_report(next->job, outcome);
    }
}
