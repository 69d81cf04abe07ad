#include "services/gui/ImportSheet.h"

#include "libs/UserMessage.h"
#include "net/TransferCancel.h"
#include "services/gui/PageServiceHost.h"
#include "services/gui/UiThread.h"
#include "services/gui/WaitDialog.h"
#include "services/import/ImportRequest.h"
#include "services/import/ImportScripts.h"
#include "services/import/ImportThreads.h"
#include "services/workbook/SheetRows.h"
#include "services/workbook/WorkbookFile.h"

#include <QFileDialog>
#include <QFileInfo>

#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>

namespace {

constexpr std::chrono::seconds kPauseBeforeFailure{1};

using Answer = std::function<void(const std::string&)>;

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
        dialog.setNameFilters({QStringLiteral("Microsoft Excel(*.xls *.xlsx)"), QStringLiteral("All Files(*.*)")});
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
        UserMessage::Show(nullptr, QString::fromUtf8("服务端链接失败，请确认网络是否正常。"));
        return 0;
    });
}

void ShowProgress(std::size_t rowsSent, std::size_t dataRows)
{
    SetWaitProgress(QString::fromUtf8("已上传 %1 / %2 行").arg(rowsSent).arg(dataRows));
}

// The import's share of the one wait dialog: shown while it works, ended exactly once.
class WaitShown {
public:
    WaitShown() { ShowWaitDialog(); }
    ~WaitShown() { End(); }
    WaitShown(const WaitShown&) = delete;
    WaitShown& operator=(const WaitShown&) = delete;

    void End()
    {
        if (!m_ended)
            CloseWaitDialog();
        m_ended = true;
    }

private:
    bool m_ended = false;
};

// One import, from the file dialog to the page's answer, on its own thread.
class ImportRun {
public:
    ImportRun(CPageServiceHost& host, CImportRequest request, Answer answer, std::stop_token stop)
        : m_host(host), m_request(std::move(request)), m_answer(std::move(answer)), m_stop(std::move(stop))
    {
    }

    void Run()
    {
        const std::optional<std::filesystem::path> path = ChooseWorkbook();
        if (!path || m_stop.stop_requested())
            return;
        WaitShown wait;
        try {
            UploadWorkbook(*path, wait);
        } catch (...) {
            TellFailure(ImportScripts::Raised(m_request.GetStatus()), wait);
        }
    }

private:
    // A failure is told after a moment, so that the wait dialog does not merely flicker.
    void TellFailure(const std::string& script, WaitShown& wait)
    {
        m_host.Pause(kPauseBeforeFailure);
        wait.End();
        if (!m_stop.stop_requested())
            m_answer(script);
    }

    // Everything after the file is chosen; the workbook and every chunk's text go when it returns.
    void UploadWorkbook(const std::filesystem::path& path, WaitShown& wait)
    {
        CWorkbookFile workbook;
        if (!workbook.Load(path))
            return TellFailure(ImportScripts::LoadFailed(), wait);
        const CSheetRows* sheet = workbook.FirstSheet();
        if (!sheet)
            return TellFailure(ImportScripts::SheetNotFound(), wait);
        // Quitting ends an upload that stalls at once, not when the server gives up.
        CTransferCancel cancel;
        const std::stop_callback cancelOnStop(m_stop, [&cancel] { cancel.Cancel(); });
        CImportRequest::Hooks hooks{TellServerUnreachable, ShowProgress,
                                    [this] { return m_stop.stop_requested(); }, &cancel};
        const bool finished = m_request.UploadSheet(*sheet, hooks);
        wait.End();
        if (finished && !m_stop.stop_requested())
            m_answer(ImportScripts::Finished(m_request.GetStatus(), m_request.GetMessage()));
    }

    CPageServiceHost& m_host;
    CImportRequest m_request;
    Answer m_answer;
    std::stop_token m_stop;
};

} // namespace

bool ImportSheet(CPageServiceHost& host, CImportRequest request, std::function<void(const std::string&)> answer,
                 std::function<void()> ended)
{
    return host.StartImport([&host, request = std::move(request), answer = std::move(answer),
                             ended = std::move(ended)](std::stop_token stop) mutable {
        ImportRun(host, std::move(request), std::move(answer), std::move(stop)).Run();
        ended();
    });
}
