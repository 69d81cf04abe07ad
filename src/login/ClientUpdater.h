#pragma once

#include <QString>

#include <functional>
#include <string>

class CPackageFile;
class CTransferCancel;
class QDialog;

// The login dialog as a worker thread reaches it: the updater queues each call to the
// dialog's thread, and none once the dialog is gone.
struct UpdateDialog {
    QDialog* dialog = nullptr;
    // Cancelled when the dialog closes: the requests end at once and nothing more is said.
    CTransferCancel* cancel = nullptr;
    std::function<void(int percent)> setProgress;
    // Back to the login from an update that cannot go on, telling the user why (nothing
    // when the text is empty).
    std::function<void(const QString& message)> restore;
};

// Asks the server for the current client version and, once the user agreed, downloads,
// verifies and starts the update package. Runs on worker threads: the login dialog's check
// at opening makes one, the update thread its own for the dialog that shows the progress.
class CClientUpdater {
public:
    explicit CClientUpdater(UpdateDialog dialog);

    // "global.version": fills the server version, package address and background address.
    // On failure Message() says why.
    bool RequestVersion();
    // True when the server offers a newer client than this one.
    bool CheckNewVersion();
    // True when the package was downloaded, carried a valid signature for the version
    // offered, that version is newer than this client, and the package started. Otherwise
    // the dialog is restored with the reason, unless it was closed.
    bool DownloadAndRun();
    // The update thread: holds the update lock while it checks again, downloads and runs
    // the package, and then ends the dialog; or restores it, saying why.
    static void RunUpdate(UpdateDialog dialog);

    const std::string& BackgroundUrl() const { return m_backgroundUrl; }
    // Why the last version request failed; empty after one that succeeded.
    const QString& Message() const { return m_message; }

private:
    bool GiveUp(const QString& message) const;
    // Empty when the package started, else why not.
    QString StartVerified(const std::string& packagePath) const;
    bool IsVerified(const CPackageFile& package, const std::string& packagePath) const;
    bool IsAbandoned() const;
    static int ReportProgress(void* updater, double total, double received);

    std::string m_serverVersion;
    std::string m_packageUrl;
    std::string m_backgroundUrl;
    QString m_message;
    UpdateDialog m_view;
};
