/*
 * Turns the signals of one view into print jobs, page prints and imports, and brings their results
 * back as scripts. Requests arrive on the user-interface thread, but answers may come from a
 * worker, so they hold a QPointer to the page and pass through RunPageScript. That queues them to
 * the user-interface thread, where RunScriptNow checks the page's address before the view runs
 * them.
 */
#include "services/gui/PageServices.h"

#include "libs/CallerOrigins.h"
#include "libs/ClientHandler.h"
#include "libs/QtMessageLog.h"
#include "pages/VelmoView.h"
#include "services/gui/ImportSheet.h"
#include "services/gui/PageServiceHost.h"
#include "services/gui/PrintConfirmation.h"
#include "services/import/ImportScripts.h"
#include "services/print/PrintJob.h"
#include "services/print/PrintResult.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDialog>

CPageServices::CPageServices(CVelmoView* view, CPageServiceHost& host) : QObject(view), m_view(view), m_host(host)
{
    setObjectName("pageServices");
    connect(view, &CVelmoView::PrintDocumentRequested, this, &CPageServices::PrintDocumentCallBack);
    connect(view, &CVelmoView::PrintPageRequested, this, &CPageServices::PrintPageCallBack);
    connect(view, &CVelmoView::ImportSheetRequested, this, &CPageServices::ImportSheetCallBack);
}

void CPageServices::PrintDocumentCallBack(const QString& url, const QString& printerKind, int width, int height,
                                          const QString& tag)
{
    PrintJob job = MakePrintJob(url.toStdString(), printerKind.toStdString(), width, height, tag.toStdString());
    if (!job.withinLimits)
        qWarning().noquote() << QStringLiteral("velmo.printDocument refused: a text past its limit");
    // Captures a QPointer, not this, since the page may be closed long before the job is done.
    job.answer = [page = QPointer<CPageServices>(this)](const PrintJob& done, PrintOutcome outcome) {
        RunPageScript(page, PrintResultScript(done.tag, outcome));
    };
    // The worker never sees a job that the queue turned down, so the page gets its failure from
    // here.
    if (!m_host.QueuePrint(job)) {
        qWarning().noquote() << QStringLiteral("velmo.printDocument refused: too many print jobs wait");
        job.answer(job, PrintOutcome::PrintFailed);
    }
}

void CPageServices::PrintPageCallBack()
{
    if (!m_view || !m_view->Handler())
        return;
    const QPointer<QDialog> dialog = m_view->Handler()->Print();
    if (!dialog) {
        qWarning().noquote() << QStringLiteral("velmo.printPage ignored: this page prints already");
        return;
    }
    StartPrintConfirmation(dialog);
}

void CPageServices::ImportSheetCallBack(const QString& uploadUrl, int rowsPerChunk)
{
    // The page gets no answer to the ignored call; only the running import reports to it.
    if (m_importing) {
        qWarning().noquote() << QStringLiteral("velmo.importSheet ignored: this page imports already");
        return;
    }
    const QPointer<CPageServices> page(this);
    const std::string url = uploadUrl.toStdString();
    // Counts UTF-8 bytes, not characters: 1365 Chinese characters of three bytes each make 4095
    // and pass, 1366 make 4098 and are refused.
    if (url.size() > kMaxUploadUrlBytes) {
        qWarning().noquote() << QStringLiteral("velmo.importSheet refused: upload address past its limit");
        RunPageScript(page, ImportScripts::Finished(0, {}));
        return;
    }
    CImportRequest request(url, rowsPerChunk);
    const auto answer = [page](const std::string& script) { RunPageScript(page, script); };
    const auto ended = [page] {
        // Runs on the import's thread, so the reset is posted to the application's thread. There
        // it can only run after the assignment below, even when the import ends at once, and the
        // page cannot go between the check and the write.
        QMetaObject::invokeMethod(QCoreApplication::instance(), [page] {
            if (page)
                page->m_importing = false;
        });
    };
    // Stays false when nothing was started, so the page can ask again.
    m_importing = ImportSheet(m_host, std::move(request), answer, ended);
}

void CPageServices::RunPageScript(const QPointer<CPageServices>& page, const std::string& script)
{
    QCoreApplication* app = QCoreApplication::instance();
    if (!app)
        return;
    // Queued even on the user-interface thread, so that answers keep the order they were
    // given in, whichever thread gives them.
    QMetaObject::invokeMethod(
        app,
        [page, script] {
            if (page)
                page->RunScriptNow(script);
            else
                qWarning().noquote() << QStringLiteral("page answer dropped: the page has gone");
        },
        Qt::QueuedConnection);
}

void CPageServices::RunScriptNow(const std::string& script) const
{
    const QUrl shown = m_view ? m_view->PageUrl() : QUrl();
    // Checked when the script runs, not when it was asked for: the view may have moved to another
    // address in between.
    if (!CallerOrigins::IsTrusted(shown)) {
        qWarning().noquote() << QStringLiteral("page answer dropped: the page shows %1 now").arg(QtMessageLog::Address(shown));
        return;
    }
    CVelmoView::ExecuteScript(m_view, script);
}
