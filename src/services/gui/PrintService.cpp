/*
 * Runs the process's single print worker. The worker takes jobs from PrintQueue, may ask for a
 * printer through the user-interface thread, and hands each outcome to ReportResult, which tells
 * the current page and closes one wait dialog show.
 */
#include "services/gui/PrintService.h"

#include "pages/CurrentView.h"
#include "pages/VelmoView.h"
#include "services/gui/ImportSheet.h"
#include "services/gui/RunPageScript.h"
#include "services/gui/SetupDialog.h"
#include "services/gui/UiThread.h"
#include "services/gui/WaitDialog.h"
#include "services/print/PdfPrinting.h"
#include "services/print/PrintQueue.h"
#include "services/print/PrintResult.h"
#include "services/print/PrintWorker.h"

#include <memory>

namespace {

std::unique_ptr<PrintWorker> s_worker;

// The printer settings, shown on the user-interface thread while the worker waits.
bool AskForPrinter()
{
    // Call returns empty at shutdown; that counts as a cancelled dialog.
    return UiThread::Call([] {
               CSetupDialog dialog;
               return dialog.exec() == QDialog::Accepted;
           })
        .value_or(false);
}

void ReportResult(const PrintJob& job, PrintOutcome outcome)
{
    // The page in front now, which need not be the one that asked.
    if (const QPointer<CVelmoView> view = g_pCurrentView.Get())
        RunPageScript(view, PrintResultScript(job.tag, outcome));
    // Done even without a current view, or the wait dialog would stay up.
    CloseWaitDialog();
}

} // namespace

void StartPrintWorker()
{
    // A repeated start keeps the existing worker.
    if (!s_worker)
        s_worker = std::make_unique<PrintWorker>(
            PrintQueue::Instance(),
            [](const PrintJob& job, std::stop_token stop) { return ProcessPrintJob(job, AskForPrinter, stop); },
            ReportResult);
    s_worker->Start();
}

void StopPageServices()
{
    // Goes before Stop, so that a worker waiting for an answer from this thread is released first.
    UiThread::Shutdown();
    if (s_worker)
        s_worker->Stop();
    s_worker.reset();
    StopImports();
}
