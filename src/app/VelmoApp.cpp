#include "app/VelmoApp.h"

#include "app/AboutDialog.h"
#include "app/RunningInstance.h"
#include "config/ConfigData.h"
#include "config/IniFile.h"
#include "libs/BrowserHost.h"
#include "libs/NoxtelInterface.h"
#include "libs/PageProxy.h"
#include "libs/ProxyLoginDlg.h"
#include "libs/QtMessageLog.h"
#include "libs/UserMessage.h"
#include "log/SupportLog.h"
#include "login/InstanceMark.h"
#include "mainframe/MainFrame.h"
#include "net/Net.h"
#include "net/ProxyChoice.h"
#include "net/ProxyCredentials.h"
#include "pages/PageTemplate.h"
#include "platform/SystemPaths.h"
#include "platform/TerminationSignal.h"
#include "platform/UpdateLock.h"
#include "services/gui/PageServiceHost.h"
#include "services/gui/UiThread.h"
#include "services/gui/WaitDialog.h"
#include "update/VersionNumber.h"

#include <QDialog>
#include <QDir>
#include <QSocketNotifier>
#include <QThread>

namespace {

// Requests and pages take the same proxy. Its credentials are asked of the user on the
// user-interface thread, whichever thread needs them, and once per run; that thread never
// waits for another's question, which it would have to show itself.
void UseProxy()
{
    const CConfigData* config = CConfigData::GetInstance();
    NetProxy::Configure({config->GetProxy(), config->GetNoProxy()});
    ProxyCredentials::Forget();
    PageProxy::Forget();
    ProxyCredentials::SetAsker(
        [](const std::string& proxy) {
            return UiThread::Call([proxy] { return CProxyLoginDlg::Ask(proxy); }).value_or(std::nullopt);
        },
        [] {
            const QCoreApplication* app = QCoreApplication::instance();
            return !app || QThread::currentThread() != app->thread();
        });
    PageProxy::Apply(config->GetInterfaceUrl());
}

} // namespace

int& CVelmoApp::PrepareProcess(int& argc)
{
    // WebEngine shares its GL contexts with the widgets; this must precede the application object.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    // At 125 % or 150 % the screen's own factor, not one rounded to 1 or 2.
    QGuiApplication::setHighDpiScaleFactorRoundingPolicy(Qt::HighDpiScaleFactorRoundingPolicy::PassThrough);
    return argc;
}

CVelmoApp::CVelmoApp(int& argc, char** argv) : QApplication(PrepareProcess(argc), argv)
{
    setWindowIcon(QIcon(":/velmo/velmo.png"));
    m_waitDialog = std::make_unique<CWaitDialog>();
}

CVelmoApp::~CVelmoApp()
{
    // No page service thread outlives the application, even without ExitInstance.
    if (m_pageServices)
        m_pageServices->Stop();
}

QString CVelmoApp::VersionText()
{
    return QString::fromStdString(VersionNumber::Built().Text());
}

bool CVelmoApp::InitInstance()
{
    SupportLog::Open(SystemPaths::UserStateFolder());
    QtMessageLog::Install();
    SupportLog::Info("app", "Velmo " + VersionText().toStdString() + " starts in " + QDir::currentPath().toStdString());

    // Printed documents, the update lock and the running-instance channel live there: in a
    // folder that others can reach they could read what is printed, plant links or stop
    // every start. Made and checked once, here, and handed to those that use it.
    const std::string tempFolder = SystemPaths::UserTempFolder();
    if (!SystemPaths::IsPrivateFolder(tempFolder)) {
        UserMessage::Show(nullptr, QString::fromUtf8("临时文件夹 %1 不安全：它必须属于当前用户，且其他用户不能访问。")
                                       .arg(QString::fromStdString(tempFolder)));
        return false;
    }
    if (UpdateLock::IsHeld(UpdateLock::SharedPath(tempFolder))) {
        UserMessage::Show(nullptr, QString::fromUtf8("客户程序正在更新！"));
        return false;
    }

    m_runningInstance = std::make_unique<RunningInstance>(UserMessage::Title(), tempFolder);
    if (m_runningInstance->HandOverToRunning())
        return false;
    m_runningInstance->Listen();

    if (CIniFile::GetInstance().Load())
        CConfigData::LoadFromFile();
    CConfigData::ComposeInterfaceUrl();
    // Authorities a company trusts besides the system's: for the client's requests and its pages.
    CNet::SetCaFile(CIniFile::GetInstance().GetValue("Tls", "CaFile", ""));
    CConfigData::GetInstance()->SetLocalVersion(VersionText().toLatin1().constData());
    CConfigData::InitPaths(applicationFilePath().toStdString().c_str(), tempFolder.c_str());
    CreateWorkingFolders();
    UseProxy();

    setOrganizationName("VELMO");
    setApplicationName("Velmo");

    InitializeCef();
    // A host left from an earlier run goes first: going, it shuts the user-interface calls
    // that the new one opens.
    m_pageServices.reset();
    m_pageServices = std::make_unique<CPageServiceHost>();
    m_pageTemplate = std::make_unique<CPageTemplate>();

    // The frame's creation runs the login; without a login there is no main window.
    auto* frame = new CMainFrame;
    if (!frame->LoadFrame()) {
        delete frame;
        return false;
    }
    m_mainFrame = frame;
    // The login may have changed the server.
    PageProxy::Apply(CConfigData::GetInstance()->GetInterfaceUrl());
    connect(frame, &CMainFrame::AboutRequested, this, &CVelmoApp::OnAppAbout);
    connect(frame, &CMainFrame::NewDocumentRequested, this, &CVelmoApp::OnFileNew);
    InstanceMark::Set(frame);
    frame->HostPages(*m_pageTemplate, *m_pageServices);

    // The command line has no options of its own: the first page tab, which loads the
    // main page.
    OnFileNew();

    frame->showMaximized();
    NoxtelInterface::GetInstance()->InitMessageInterface(frame);
    m_pageServices->StartPrintWorker();
    return true;
}

void CVelmoApp::CreateWorkingFolders() const
{
    const CConfigData* config = CConfigData::GetInstance();
    for (const std::string& folder : {std::string("./log/"), config->GetUpdatePath(), config->GetDownloadPath(),
                                      std::string("./ico/"), std::string("./bgImg/")})
        QDir().mkpath(QString::fromStdString(folder));
    // Failures are ignored: a visible folder works as well.
    for (const std::string& folder : {config->GetDownloadPath(), config->GetUpdatePath(), std::string("./log/")})
        SystemPaths::AddHiddenAttribute(folder);
}

void CVelmoApp::OnAppAbout()
{
    CAboutDlg about(m_mainFrame);
    about.exec();
}

void CVelmoApp::OnFileNew()
{
    if (m_pageTemplate)
        m_pageTemplate->OpenDocumentFile();
}

void CVelmoApp::QuitOnTerminationSignal()
{
    const int signalled = TerminationSignal::Watch();
    if (signalled < 0)
        return;
    auto* notifier = new QSocketNotifier(signalled, QSocketNotifier::Read, this);
    connect(notifier, &QSocketNotifier::activated, this, [this] {
        m_terminationRequested = true;
        // Dialogs (the login among them) run loops of their own, which quit() does not end
        // before the application's own loop runs.
        for (QWidget* window : topLevelWidgets()) {
            if (auto* dialog = qobject_cast<QDialog*>(window); dialog && dialog->isVisible())
                dialog->reject();
        }
        // Closing the frame keeps its window state, as when the user closes it.
        if (m_mainFrame)
            m_mainFrame->close();
        quit();
    });
}

int CVelmoApp::ExitInstance(int exitCode)
{
    SupportLog::Info("app", "Velmo ends");
    if (m_pageServices)
        m_pageServices->Stop();
    delete NoxtelInterface::GetInstance();
    SupportLog::Close();
    return exitCode;
}

int CVelmoApp::Run()
{
    QuitOnTerminationSignal();
    if (!InitInstance() || m_terminationRequested)
        return ExitInstance(0);
    return ExitInstance(exec());
}
