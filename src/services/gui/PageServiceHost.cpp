/*
 * Ties the print queue, its worker and the import threads to one lifetime. Print jobs go from
 * QueuePrint through the worker to the job's own answer, while imports run beside them on threads
 * of their own. The constructor opens UiThread and Stop shuts it.
 */
#include "services/gui/PageServiceHost.h"

#include "services/gui/SetupDialog.h"
#include "services/gui/UiThread.h"
#include "services/print/PdfPrinting.h"

namespace {

// The printer settings, shown on the user-interface thread while the worker waits.
bool AskForPrinter()
{
    return UiThread::Call([] {
               CSetupDialog dialog;
               return dialog.exec() == QDialog::Accepted;
           })
        .value_or(false);
}

} // namespace

CPageServiceHost::CPageServiceHost()
    : m_printWorker(
        m_printQueue, [](const PrintJob& job, std::stop_token stop) { return FetchPrintJob(job, AskForPrinter, stop); },
        [](const PrintJob& job, PrintOutcome outcome) {
            // A job may carry no answer; calling an empty std::function would throw.
            if (job.answer)
                job.answer(job, outcome);
        })
{
    UiThread::Open();
}

CPageServiceHost::~CPageServiceHost() { Stop(); }

void CPageServiceHost::StartPrintWorker() { m_printWorker.Start(); }

bool CPageServiceHost::QueuePrint(const PrintJob& job) { return m_printQueue.Push(job); }

bool CPageServiceHost::StartImport(std::function<void(std::stop_token stop)> work)
{
    return m_imports.Start(std::move(work));
}

void CPageServiceHost::Pause(std::chrono::milliseconds duration) const { m_imports.Wait(duration); }

void CPageServiceHost::Stop()
{
    // Must come first: a worker waiting in AskForPrinter for this thread would otherwise never end
    // while Stop waits for it.
    UiThread::Shutdown();
    m_printWorker.Stop();
    m_imports.StopAll();
}
