// Time from the login reply to the main window on screen, while the menu icons are
// fetched for the first time from a slow server: one at a time against several at once.
//
//   mainwindow_bench [--entries N] [--latency S] [--runs R] [--concurrent C]
//       starts the demo back end with a generated menu tree of N entries (default 200)
//       whose icons answer after S seconds (default 0.05), then runs R starts (default 3)
//       of each kind, each in a process of its own with an empty icon cache, and prints
//       the medians side by side with their ratio.
//   mainwindow_bench start FETCHES FOLDER
//       one start in FOLDER, whose VelmoConfig.cfg names the server, fetching FETCHES
//       icons at a time; prints the milliseconds and the number of icons fetched.
#include "config/ConfigData.h"
#include "config/IniFile.h"
#include "libs/BrowserHost.h"
#include "mainframe/CustomMenu.h"
#include "mainframe/MainFrame.h"
#include "pages/PageTemplate.h"
#include "services/gui/PageServiceHost.h"
#include "protocol/ServerExchange.h"

#include "DemoServer.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QWindow>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

struct Options {
    int entries = 200;
    double latency = 0.05;
    int runs = 3;
    int concurrent = CCustomMenu::kDefaultConcurrentFetches;
};

struct Start {
    double milliseconds = 0;
    int icons = 0;
};

// One start in this process: configuration and login as the client makes them, then the
// clock runs from the reply to the exposed main window.
int RunStart(int argc, char** argv)
{
    if (argc != 4)
        return 2;
    const int fetches = std::atoi(argv[2]);
    if (!QDir::setCurrent(QString::fromLocal8Bit(argv[3])) || !QDir().mkpath("ico"))
        return 2;

    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    QApplication::setOrganizationName("VELMO");
    QApplication::setApplicationName("Velmo");
    CIniFile::GetInstance().SetFileName("VelmoConfig.cfg");
    if (!CIniFile::GetInstance().Load())
        return 3;
    CConfigData::LoadFromFile();
    CConfigData::ComposeInterfaceUrl();
    InitializeCef();
    const CServerExchange::Result login = CServerExchange::Login("demo", "demo123");
    if (!login.Succeeded())
        return 4;

    QElapsedTimer clock;
    clock.start();
    CPageTemplate pageTemplate;
    CPageServiceHost pageServices;
    auto* frame = new CMainFrame;
    CCustomMenu::GetInstance()->SetConcurrentFetches(fetches);
    frame->OnCreate(login.reply);
    frame->HostPages(pageTemplate, pageServices);
    pageTemplate.OpenDocumentFile();
    frame->showMaximized();
    while (!frame->windowHandle() || !frame->windowHandle()->isExposed())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 10);
    const double milliseconds = static_cast<double>(clock.nsecsElapsed()) / 1e6;

    const int icons = static_cast<int>(QDir("ico").entryList(QDir::Files).size());
    std::printf("%.1f %d\n", milliseconds, icons);
    delete frame;
    return 0;
}

Start RunChild(const QString& program, const DemoServer& server, int fetches)
{
    QTemporaryDir folder;
    QFile config(folder.filePath("VelmoConfig.cfg"));
    if (!folder.isValid() || !config.open(QIODevice::WriteOnly))
        return {};
    config.write(QByteArray::fromStdString(server.ClientConfig()));
    config.close();

    QProcess child;
    child.setProcessChannelMode(QProcess::SeparateChannels);
    child.start(program, {"start", QString::number(fetches), folder.path()});
    if (!child.waitForFinished(600000) || child.exitCode() != 0) {
        std::fprintf(stderr, "start failed (%d): %s\n", child.exitCode(), child.readAllStandardError().constData());
        return {};
    }
    Start start;
    std::sscanf(child.readAllStandardOutput().constData(), "%lf %d", &start.milliseconds, &start.icons);
    return start;
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

Options ReadOptions(int argc, char** argv)
{
    Options options;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string name = argv[i];
        if (name == "--entries")
            options.entries = std::atoi(argv[i + 1]);
        else if (name == "--latency")
            options.latency = std::atof(argv[i + 1]);
        else if (name == "--runs")
            options.runs = std::max(1, std::atoi(argv[i + 1]));
        else if (name == "--concurrent")
            options.concurrent = std::max(1, std::atoi(argv[i + 1]));
    }
    return options;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc > 1 && std::string(argv[1]) == "start")
        return RunStart(argc, argv);

    const Options options = ReadOptions(argc, argv);
    QCoreApplication app(argc, argv);
    const DemoServer server({"--menu-entries", std::to_string(options.entries), "--icon-latency",
                             std::to_string(options.latency), "--no-welcome"});
    std::printf("main window after login: %d menu entries, uncached icons answering after %.0f ms, "
                "median of %d starts\n",
                options.entries, options.latency * 1000, options.runs);

    struct Kind {
        const char* name;
        int fetches;
        std::vector<double> times;
        int icons = 0;
    };
    std::vector<Kind> kinds = {{"one at a time", 1, {}}, {"concurrent", options.concurrent, {}}};
    for (int run = 0; run < options.runs; ++run) {
        for (Kind& kind : kinds) {
            const Start start = RunChild(QCoreApplication::applicationFilePath(), server, kind.fetches);
            if (start.milliseconds <= 0)
                return 1;
            kind.times.push_back(start.milliseconds);
            kind.icons = start.icons;
        }
    }
    for (const Kind& kind : kinds)
        std::printf("  %-14s %2d at once  %8.1f ms  (%d icons)\n", kind.name, kind.fetches, Median(kind.times), kind.icons);
    std::printf("  concurrent is %.1f times faster\n", Median(kinds[0].times) / Median(kinds[1].times));
    return 0;
}
