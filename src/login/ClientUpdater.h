#pragma once

#include <string>

class CLoginDlg;
class CPackageFile;
class CTransferCancel;

// Asks the server for the current client version and, once the user agreed, downloads,
// verifies and starts the update package. The login dialog owns one without a dialog for
// the check at opening (on the user-interface thread); the update thread makes its own
// for the dialog that shows the progress, and reaches that dialog only through queued calls.
class CClientUpdater {
public:
    explicit CClientUpdater(CLoginDlg* dialog = nullptr);

    // "global.version": fills the server version, package address and background address.
    bool RequestVersion();
    // True when the server offers a newer client than this one.
    bool CheckNewVersion();
    // True when the package was downloaded, carried a valid signature for the version
    // offered, that version is newer than this client, and the package started.
    bool DownloadAndRun();
    // The update thread: holds the update lock while it checks again, downloads and runs
    // the package, and then ends the dialog.
    static void RunUpdate(CLoginDlg* dialog);

    const std::string& BackgroundUrl() const { return m_backgroundUrl; }

private:
    void ShowMessage(const std::string& ansiText) const;
    bool DownloadFailed() const;
    bool StartVerified(const std::string& packagePath) const;
    bool IsVerified(const CPackageFile& package, const std::string& packagePath) const;
    bool IsAbandoned() const;
    // Ends the requests when the dialog is closed; none without a dialog.
    CTransferCancel* Cancel() const;
    static int ReportProgress(void* dialog, double total, double received);

    std::string m_serverVersion;
    std::string m_packageUrl;
    std::string m_backgroundUrl;
    CLoginDlg* m_dialog;
};
