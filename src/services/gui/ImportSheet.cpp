#include "services/gui/ImportSheet.h"

#include "pages/CurrentView.h"
#include "services/gui/RunPageScript.h"
#include "services/gui/UiThread.h"
#include "services/gui/WaitDialog.h"
#include "services/import/ImportRequest.h"
#include "services/import/ImportScripts.h"
#include "services/import/ImportThreads.h"
#include "services/workbook/FirstSheet.h"
#include "services/workbook/Workbook.h"

#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QPointer>

#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>

namespace {

constexpr std::chrono::seconds kPauseBeforeFailure{1};

// Replaced once stopped, for a process that runs the client more than once.
std::unique_ptr<CImportThreads> s_threads = std::make_unique<CImportThreads>();

CImportThreads& Threads() { return *s_threads; }

// The workbook the user picks in the file-open dialog, or nothing when the dialog is
// cancelled. Qt's own dialog, so that it looks and behaves the same everywhere.
std::optional<std::filesystem::path> ChooseWorkbook()
{
    const std::optional<QString> chosen = UiThread::Call([] {
        QFileDialog dialog;
        dialog.setObjectName("importFileDialog");
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        dialog.setFileMode(QFileDialog::ExistingFile);
        dialog.setNameFilters({QStringLiteral("Microsoft Excel(*.xls)"), QStringLiteral("All Files(*.*)")});
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
            return QString();
        return dialog.selectedFiles().constFirst();
    });
    if (!chosen || chosen->isEmpty())
        return std::nullopt;
    return QFileInfo(*chosen).filesystemAbsoluteFilePath();
}

void TellServerUnreachable()
{
    UiThread::Call([] {
        QMessageBox box(QMessageBox::NoIcon, QApplication::applicationDisplayName(),
                        QString::fromUtf8("服务端链接失败，请确认网络是否正常。"), QMessageBox::Ok);
        return box.exec();
    });
}

void ShowProgress(std::size_t rowsSent, std::size_t dataRows)
{
    SetWaitProgress(QString::fromUtf8("已上传 %1 / %2 行").arg(rowsSent).arg(dataRows));
}

// A failure is told after a moment, so that the wait dialog does not merely flicker.
void TellFailure(const QPointer<CVelmoView>& view, const std::string& script)
{
    Threads().Wait(kPauseBeforeFailure);
    CloseWaitDialog();
    RunPageScript(view, script);
}

// Everything after the file is chosen; the workbook and every chunk's text go when it returns.
void UploadWorkbook(const QPointer<CVelmoView>& view, CImportRequest& request, const std::filesystem::path& path)
{
    CWorkbook workbook;
    if (!workbook.Load(path))
        return TellFailure(view, ImportScripts::LoadFailed());
    const CSheet* sheet = FirstSheet(workbook);
    if (!sheet)
        return TellFailure(view, ImportScripts::SheetNotFound());
    const CImportRequest::Hooks hooks{TellServerUnreachable, ShowProgress, [] { return Threads().Stopping(); }};
    const bool finished = request.UploadSheet(*sheet, hooks);
    CloseWaitDialog();
    if (finished)
        RunPageScript(view, ImportScripts::Finished(request.GetStatus(), request.GetMessage()));
}

void RunImport(const QPointer<CVelmoView>& view, CImportRequest request)
{
    const std::optional<std::filesystem::path> path = ChooseWorkbook();
    if (!path)
        return;
    ShowWaitDialog();
    try {
        UploadWorkbook(view, request, *path);
    } catch (...) {
        TellFailure(view, ImportScripts::Raised(request.GetStatus()));
    }
}

} // namespace

void ImportSheet(const std::string& uploadUrl, int rowsPerChunk)
{
    // The page that asked is the one current now; the user may switch tabs before the
    // thread runs.
    const QPointer<CVelmoView> view = g_pCurrentView.Get();
    Threads().Start([view, request = CImportRequest(uploadUrl, rowsPerChunk)]() mutable {
        RunImport(view, std::move(request));
    });
}

void StopImports()
{
    UiThread::Shutdown();
    Threads().StopAll();
}

void StartImports()
{
    if (Threads().Stopping())
        s_threads = std::make_unique<CImportThreads>();
    UiThread::Open();
}
