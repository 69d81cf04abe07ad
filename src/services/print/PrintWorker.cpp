#include "services/print/PrintWorker.h"

#include "services/print/PrintQueue.h"

#include <utility>

PrintWorker::PrintWorker(PrintQueue& queue, ProcessFunction process, ResultFunction report)
    : m_queue(queue)
    , m_process(std::move(process))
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
    if (!m_thread.joinable())
        m_thread = std::jthread([this](std::stop_token stop) { Run(stop); });
}

void PrintWorker::Stop()
{
    std::lock_guard lock(m_control);
    if (!m_thread.joinable())
        return;
    m_thread.request_stop();
    m_thread.join();
}

void PrintWorker::Run(std::stop_token stop)
{
    while (const std::optional<PrintJob> job = m_queue.Take(stop)) {
        const PrintOutcome outcome = m_process(*job, stop);
        if (stop.stop_requested())
            return;
        m_report(*job, outcome);
    }
}
