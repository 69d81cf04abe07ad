#pragma once

#include "mainframe/MainFrame.h"

#include <QApplication>
#include <QPointer>

#include <memory>

class CPageServiceHost;
class CPageTemplate;
class CWaitDialog;
class RunningInstance;

// The application object: brings the client up in a fixed order and down again.
class CVelmoApp : public QApplication {
    Q_OBJECT
public:
    CVelmoApp(int& argc, char** argv);
    ~CVelmoApp() override;

    // True when the main window is up and the event loop is to run.
    bool InitInstance();
    int ExitInstance(int exitCode);
    // InitInstance, the event loop, ExitInstance.
    int Run();

    CMainFrame* MainFrame() const { return m_mainFrame; }
    // What the pages' services share; null before the first InitInstance gets that far.
    CPageServiceHost* PageServices() const { return m_pageServices.get(); }

    static QString VersionText();

private:
    static int& PrepareProcess(int& argc);
    void CreateWorkingFolders() const;
    // A request of the system to end the process closes the frame and ends the event loop,
    // so that the page services stop in order.
    void QuitOnTerminationSignal();
    void OnAppAbout();
    // The new-document command: a new, blank page tab.
    void OnFileNew();

    std::unique_ptr<CWaitDialog> m_waitDialog;
    std::unique_ptr<RunningInstance> m_runningInstance;
    std::unique_ptr<CPageTemplate> m_pageTemplate;
    // Made anew by each InitInstance, stopped by ExitInstance.
    std::unique_ptr<CPageServiceHost> m_pageServices;
    QPointer<CMainFrame> m_mainFrame;
    bool m_terminationRequested = false;
};
