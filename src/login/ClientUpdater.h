#pragma once

#include <functional>
#include <string>

class CPackageFile;
class CTransferCancel;
class QDialog;

// The dialog that shows an update's progress, as the update thread reaches it: the
// updater queues each call to the dialog's thread, and none once the dialog is gone.
struct UpdateDialog {
    QDialog* dialog = nullptr;
    // Cancelled when the dialog closes: the update's requests end at once.
    CTransferCancel* cancel = nullptr;
    std::function<void(int percent)> setProgress;
    // Back to the login after a download that failed.
    std::function<void()> restore;
};

// Asks the server for the current client version and, once the user agreed, downloads,
// verifies and starts the update package. The login dialog owns one without a dialog for
// the check at opening (on the user-interface thread); the update thread makes its own
// for the dialog that shows the progress, and reaches that dialog only through queued calls.
class CClientUpdater {
public:
    CClientUpdater() = default;
    explicit CClientUpdater(UpdateDialog dialog);

    // "global.version": fills the server version, package address and background address.
    bool RequestVersion();
    // True when the server offers a newer client than this one.
    bool CheckNewVersion();
    // True when the package was downloaded, carried a valid signature for the version
    // offered, that version is newer than this client, and the package started.
    bool DownloadAndRun();
    // The update thread: holds the update lock while it checks again, downloads and runs
    // the package, and then ends the dialog.
    static void RunUpdate(UpdateDialog dialog);

    const std::string& BackgroundUrl() const { return m_backgroundUrl; }

private:
    void ShowMessage(const std::string& message) const;
    bool DownloadFailed() const;
    bool StartVerified(const std::string& packagePath) const;
    bool IsVerified(const CPackageFile& package, const std::string& packagePath) const;
    bool IsAbandoned() const;
    // Ends the requests when the dialog is closed; none without a dialog.
    CTransferCancel* Cancel() const;
    static int ReportProgress(void* updater, double total, double received);

    std::string m_serverVersion;
    std::string m_packageUrl;
    std::string m_backgroundUrl;
    UpdateDialog m_view;
};
