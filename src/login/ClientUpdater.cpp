#include "login/ClientUpdater.h"

#include "config/ConfigData.h"
#include "config/IniFile.h"
#include "libs/UserMessage.h"
#include "login/LoginMessage.h"
#include "net/Net.h"
#include "net/TransferCancel.h"
#include "platform/PackageFile.h"
#include "platform/UpdateLock.h"
#include "protocol/ReplyInfo.h"
#include "protocol/ServerAddress.h"
#include "protocol/ServerExchange.h"
#include "protocol/VersionInfo.h"
#include "update/DownloadFolder.h"
#include "update/PackageSignature.h"
#include "update/VersionNumber.h"

#include <QDialog>
#include <QMetaObject>

#include <algorithm>
#include <cstdio>

namespace {
constexpr char kSignatureSuffix[] = ".sig";
} // namespace

CClientUpdater::CClientUpdater(UpdateDialog dialog) : m_view(std::move(dialog)) {}

bool CClientUpdater::RequestVersion()
{
    const CServerExchange::Result exchange = CServerExchange::RequestVersion(Cancel());
    if (!exchange.Succeeded()) {
        ShowMessage(exchange.error);
        return false;
    }
    REPLY_INFO info;
    if (!ParseReply(exchange.reply, info)) {
        ShowMessage(LoginMessage::ServerError().toStdString());
        return false;
    }
    if (!info.result) {
        ShowMessage(info.remark.empty() ? LoginMessage::ServerError().toStdString() : info.remark);
        return false;
    }
    if (!info.cbsvers.empty()) {
        VERSION_INFO version;
        if (ParseVersionInfo(info.cbsvers, version)) {
            m_serverVersion = version.number;
            m_packageUrl = version.url;
        }
    }
    m_backgroundUrl = info.bgimg;
    return true;
}

bool CClientUpdater::CheckNewVersion()
{
    const std::string localVersion = CConfigData::GetInstance()->GetLocalVersion();
    if (!RequestVersion())
        return false;
    if (localVersion.empty())
        return true;
    if (m_serverVersion.empty())
        return false;
    return VersionNumber::Read(m_serverVersion).IsNewerThan(VersionNumber::Read(localVersion));
}

bool CClientUpdater::DownloadAndRun()
{
    if (m_packageUrl.empty())
        return false;
    const std::string name = DownloadFolder::FileNameOf(m_packageUrl);
    if (!DownloadFolder::IsUsableName(name))
        return DownloadFailed();
    const std::string updateFolder = CConfigData::GetInstance()->GetUpdatePath();
    const std::string target = updateFolder + name;
    DownloadFolder::RemoveFiles(updateFolder);
    if (IsAbandoned())
        return false;

    CNet net;
    net.SetLimits(Transfer::kPackage);
    net.SetCancel(Cancel());
    const bool downloaded
        = net.DownloadFile_Post(ServerAddress(m_packageUrl).c_str(), target.c_str(), &ReportProgress, this);
    if (!downloaded || !StartVerified(target)) {
        // Nothing unverified stays where it could be started by mistake. Without a file
        // name the target is the folder itself, which stays.
        if (DownloadFolder::IsFile(target))
            std::remove(target.c_str());
        return IsAbandoned() ? false : DownloadFailed();
    }
    return true;
}

// Checked and started from one hold on the file, so that nothing can come between.
bool CClientUpdater::StartVerified(const std::string& packagePath) const
{
    CPackageFile package;
    return DownloadFolder::IsFile(packagePath) && package.Open(packagePath) && !package.Bytes().empty()
        && IsVerified(package, packagePath) && !IsAbandoned() && package.Start();
}

void CClientUpdater::RunUpdate(UpdateDialog dialog)
{
    // Held until the thread ends, so that a client started meanwhile refuses to run.
    // Should another updater hold it already, later starts are refused just the same.
    UpdateLock lock(UpdateLock::SharedPath());
    lock.Acquire();

    QDialog* shown = dialog.dialog;
    CClientUpdater updater(std::move(dialog));
    if (updater.CheckNewVersion() && updater.DownloadAndRun())
        QMetaObject::invokeMethod(shown, [shown] { shown->reject(); }, Qt::QueuedConnection);
}

void CClientUpdater::ShowMessage(const std::string& message) const
{
    // A closed dialog has nothing more to say.
    if (IsAbandoned())
        return;
    const QString text = QString::fromStdString(message);
    QDialog* dialog = m_view.dialog;
    if (!dialog) {
        UserMessage::Show(nullptr, text);
        return;
    }
    QMetaObject::invokeMethod(dialog, [dialog, text] { UserMessage::Show(dialog, text); }, Qt::QueuedConnection);
}

bool CClientUpdater::DownloadFailed() const
{
    if (m_view.dialog && m_view.restore)
        QMetaObject::invokeMethod(m_view.dialog, m_view.restore, Qt::QueuedConnection);
    return false;
}

// The signer is a setting: the package must carry a detached signature (its address
// + ".sig") made with the key whose public half the configuration names, over the package
// and the version the server offers it as; that version must be newer than this client,
// so that no older signed package can be brought back.
bool CClientUpdater::IsVerified(const CPackageFile& package, const std::string& packagePath) const
{
    const std::string localVersion = CConfigData::GetInstance()->GetLocalVersion();
    if (m_serverVersion.empty()
        || (!localVersion.empty()
            && !VersionNumber::Read(m_serverVersion).IsNewerThan(VersionNumber::Read(localVersion))))
        return false;
    CIniFile& ini = CIniFile::GetInstance();
    const std::string publicKeyPath = ini.GetValue("Update", "SignerPublicKey", "");
    if (publicKeyPath.empty())
        return false;
    const std::string signaturePath = packagePath + kSignatureSuffix;
    const std::string signatureUrl = m_packageUrl + kSignatureSuffix;
    CNet net;
    net.SetLimits(Transfer::kSignature);
    net.SetCancel(Cancel());
    const bool verified = net.DownloadFile_Post(ServerAddress(signatureUrl).c_str(), signaturePath.c_str(), nullptr, nullptr)
        && PackageSignature::Verify(package.Bytes(), m_serverVersion, signaturePath, publicKeyPath);
    std::remove(signaturePath.c_str());
    return verified;
}

bool CClientUpdater::IsAbandoned() const { return m_view.cancel && m_view.cancel->IsCancelled(); }

CTransferCancel* CClientUpdater::Cancel() const { return m_view.cancel; }

int CClientUpdater::ReportProgress(void* context, double total, double received)
{
    const UpdateDialog& view = static_cast<const CClientUpdater*>(context)->m_view;
    if (!view.dialog || !view.setProgress || total <= 0)
        return 0;
    const int percent = static_cast<int>(std::min(received, total) * 100 / total);
    QMetaObject::invokeMethod(view.dialog, [set = view.setProgress, percent] { set(percent); }, Qt::QueuedConnection);
    return 0;
}
