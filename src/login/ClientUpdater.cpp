#include "login/ClientUpdater.h"

#include "config/ConfigData.h"
#include "config/IniFile.h"
#include "log/LoggedAddress.h"
#include "log/SupportLog.h"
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

// An update must bring a version above both this program's own and the one the
// configuration names: a stale file must not let an older signed package back in.
bool IsAboveFloor(const std::string& version)
{
    const VersionNumber built = VersionNumber::Built();
    const VersionNumber configured = VersionNumber::Read(CConfigData::GetInstance()->GetLocalVersion());
    return VersionNumber::Read(version).IsNewerThan(configured.IsNewerThan(built) ? configured : built);
}

} // namespace

CClientUpdater::CClientUpdater(UpdateDialog dialog) : m_view(std::move(dialog)) {}

bool CClientUpdater::RequestVersion()
{
    m_message.clear();
    const CServerExchange::Result exchange = CServerExchange::RequestVersion(m_view.cancel);
    if (!exchange.Succeeded()) {
        m_message = exchange.error.empty() ? LoginMessage::ServerError() : QString::fromStdString(exchange.error);
        return false;
    }
    REPLY_INFO info;
    if (!ParseReply(exchange.reply, info)) {
        m_message = LoginMessage::ServerError();
        return false;
    }
    if (!info.result) {
        m_message = info.remark.empty() ? LoginMessage::ServerError() : QString::fromStdString(info.remark);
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
    if (!RequestVersion()) {
        SupportLog::Warning("update", "version check failed: " + m_message.toStdString());
        return false;
    }
    const bool newer = localVersion.empty() || (!m_serverVersion.empty() && IsAboveFloor(m_serverVersion));
    SupportLog::Info("update", "the server offers version " + (m_serverVersion.empty() ? "none" : m_serverVersion)
                                   + ", this client is " + localVersion + (newer ? ": newer" : ": nothing newer"));
    return newer;
}

bool CClientUpdater::DownloadAndRun()
{
    if (m_packageUrl.empty())
        return GiveUp(LoginMessage::UpdateAddressError());
    const std::string name = DownloadFolder::FileNameOf(m_packageUrl);
    if (!DownloadFolder::IsUsableName(name))
        return GiveUp(LoginMessage::UpdateAddressError());
    const std::string updateFolder = CConfigData::GetInstance()->GetUpdatePath();
    const std::string target = updateFolder + name;
    DownloadFolder::RemoveFiles(updateFolder);
    if (!DownloadFolder::NamesAFile(name))
        return GiveUp(LoginMessage::UpdateAddressError());
    if (IsAbandoned())
        return false;

    CNet net;
    net.SetLimits(Transfer::kPackage);
    net.SetCancel(m_view.cancel);
    const bool downloaded
        = net.DownloadFile_Post(ServerAddress(m_packageUrl).c_str(), target.c_str(), &ReportProgress, this);
    SupportLog::Info("update", "package " + LoggedAddress(m_packageUrl) + (downloaded ? " downloaded" : " not downloaded"));
    const QString failure = downloaded ? StartVerified(target) : LoginMessage::UpdateDownloadError();
    if (failure.isEmpty()) {
        SupportLog::Info("update", "package " + name + " verified and started");
        return true;
    }
    // Nothing unverified stays where it could be started by mistake.
    if (DownloadFolder::IsFile(target))
        std::remove(target.c_str());
    return GiveUp(failure);
}

// Checked and started from one hold on the file, so that nothing can come between.
QString CClientUpdater::StartVerified(const std::string& packagePath) const
{
    CPackageFile package;
    if (!DownloadFolder::IsFile(packagePath) || !package.Open(packagePath) || package.Bytes().empty())
        return LoginMessage::UpdateDownloadError();
    if (!IsVerified(package, packagePath))
        return LoginMessage::UpdateVerifyError();
    // A dialog closed meanwhile starts nothing (and is told nothing).
    if (IsAbandoned() || !package.Start())
        return LoginMessage::UpdateStartError();
    return {};
}

void CClientUpdater::RunUpdate(UpdateDialog dialog)
{
    // Held until the thread ends, so that a client started meanwhile refuses to run.
    // Should another updater hold it already, later starts are refused just the same.
    UpdateLock lock(UpdateLock::SharedPath());
    lock.Acquire();

    QDialog* shown = dialog.dialog;
    CClientUpdater updater(std::move(dialog));
    if (!updater.CheckNewVersion()) {
        // A failed request says why; an answer without a newer client leaves nothing to do.
        updater.GiveUp(updater.Message().isEmpty() ? LoginMessage::NoNewerVersion() : updater.Message());
        return;
    }
    if (updater.DownloadAndRun())
        QMetaObject::invokeMethod(shown, [shown] { shown->reject(); }, Qt::QueuedConnection);
}

bool CClientUpdater::GiveUp(const QString& message) const
{
    SupportLog::Warning("update", "given up: " + message.toStdString());
    if (!IsAbandoned() && m_view.dialog && m_view.restore)
        QMetaObject::invokeMethod(m_view.dialog, [restore = m_view.restore, message] { restore(message); },
                                  Qt::QueuedConnection);
    return false;
}

// The signer is a setting: the package must carry a detached signature (its address
// + ".sig") made with the key whose public half the configuration names, over the package
// and the version the server offers it as; that version must be above the update floor,
// so that no older signed package can be brought back.
bool CClientUpdater::IsVerified(const CPackageFile& package, const std::string& packagePath) const
{
    if (m_serverVersion.empty() || !IsAboveFloor(m_serverVersion))
        return false;
    CIniFile& ini = CIniFile::GetInstance();
    const std::string publicKeyPath = ini.GetValue("Update", "SignerPublicKey", "");
    if (publicKeyPath.empty())
        return false;
    const std::string signaturePath = packagePath + kSignatureSuffix;
    const std::string signatureUrl = m_packageUrl + kSignatureSuffix;
    CNet net;
    net.SetLimits(Transfer::kSignature);
    net.SetCancel(m_view.cancel);
    const bool verified = net.DownloadFile_Post(ServerAddress(signatureUrl).c_str(), signaturePath.c_str(), nullptr, nullptr)
        && PackageSignature::Verify(package.Bytes(), m_serverVersion, signaturePath, publicKeyPath);
    std::remove(signaturePath.c_str());
    return verified;
}

bool CClientUpdater::IsAbandoned() const { return m_view.cancel && m_view.cancel->IsCancelled(); }

int CClientUpdater::ReportProgress(void* context, double total, double received)
{
    const UpdateDialog& view = static_cast<const CClientUpdater*>(context)->m_view;
    if (!view.dialog || !view.setProgress || total <= 0)
        return 0;
    const int percent = static_cast<int>(std::min(received, total) * 100 / total);
    QMetaObject::invokeMethod(view.dialog, [set = view.setProgress, percent] { set(percent); }, Qt::QueuedConnection);
    return 0;
}
