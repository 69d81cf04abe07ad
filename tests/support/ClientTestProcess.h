#pragma once

#include "app/VelmoApp.h"
#include "config/ConfigData.h"
#include "config/IniFile.h"
#include "libs/CallerOrigins.h"
#include "mainframe/CustomMenu.h"
#include "mainframe/MainFrame.h"
#include "pages/PageState.h"

#include <QDir>
#include <QPointer>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <functional>
#include <memory>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

// The GUI tests of one area run in one process, as a user's client does: one application
// object for all of them. Every test class registers itself with VELMO_GUI_TEST, and
// ClientTestMain.cpp runs them one after another, each class from a fresh start.
//
// A fresh start is what a new client process would have: working, temporary and settings
// folders of its own, an empty configuration store, a new menu builder, the page globals
// as at start-up, no page origins trusted, and page services that the user-interface
// thread answers. A class whose cases each start the client anew calls StartCase() in
// init() and EndCase() in cleanup().
//
// The process itself gets a home of its own. The update lock and the running-instance
// channel live in the user's temporary folder, which each case has of its own (below its
// TMPDIR), so that neither meets a client of this machine.
class ClientTestProcess {
public:
    using Factory = std::function<std::unique_ptr<QObject>(CVelmoApp&)>;

    template <typename Test>
    struct Registration {
        Registration()
        {
            Tests().push_back({Test::staticMetaObject.className(), [](CVelmoApp& app) -> std::unique_ptr<QObject> {
                                   if constexpr (std::is_constructible_v<Test, CVelmoApp&>)
                                       return std::make_unique<Test>(app);
                                   else
                                       return std::make_unique<Test>();
                               }});
        }
    };

    // Runs every registered class, or only the one that the first argument names ("Class"
    // or "Class::case"); other arguments go to QTest. Non-zero when any case failed.
    static int RunAll(int argc, char** argv)
    {
        if (!PrepareProcess())
            return 2;
        CVelmoApp app(argc, argv);
        std::vector<Entry> tests = Tests();
        std::sort(tests.begin(), tests.end(),
                  [](const Entry& a, const Entry& b) { return std::string_view(a.name) < std::string_view(b.name); });

        QStringList arguments;
        for (int i = 0; i < argc; ++i)
            arguments << QString::fromLocal8Bit(argv[i]);
        QString onlyClass;
        if (arguments.size() > 1) {
            const QStringList named = arguments[1].split("::");
            const bool namesClass = std::any_of(tests.begin(), tests.end(), [&named](const Entry& entry) {
                return QString::fromLatin1(entry.name) == named.first();
            });
            if (named.size() == 2 || namesClass) {
                onlyClass = named.first();
                arguments.removeAt(1);
                if (named.size() == 2)
                    arguments.insert(1, named.last());
            }
        }

        int failed = 0;
        for (const Entry& entry : tests) {
            if (!onlyClass.isEmpty() && onlyClass != QString::fromLatin1(entry.name))
                continue;
            StartCase();
            {
                const std::unique_ptr<QObject> test = entry.make(app);
                failed += QTest::qExec(test.get(), arguments) != 0;
            }
            EndCase();
        }
        return failed;
    }

    // A fresh start for the next case (see above).
    static void StartCase()
    {
        auto folders = std::make_unique<CaseFolders>();
        if (!folders->Ready() || !QDir::setCurrent(folders->work.path()))
            qFatal("no folders for a test case");
        qputenv("TMPDIR", folders->temp.path().toLocal8Bit());
        qputenv("XDG_STATE_HOME", folders->state.path().toLocal8Bit());
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, folders->settings.path());
        // The previous case's folders go once nothing stands in them.
        Current() = std::move(folders);

        CConfigData::ResetInstance();
        CIniFile::ResetInstance();
        CCustomMenu::ResetInstance();
        CallerOrigins::Clear();
        g_nOpenPages = 0;
        g_bClosingAllPages = false;
        g_bFirstPage = true;
    }

    // The client's run ends as at exit: its main window closed and gone, its page services
    // stopped, its notices gone.
    static void EndCase()
    {
        auto* app = static_cast<CVelmoApp*>(QCoreApplication::instance());
        if (const QPointer<CMainFrame> frame = app->MainFrame()) {
            frame->close();
            if (!QTest::qWaitFor([&frame] { return frame.isNull(); }))
                qFatal("the main window did not go");
        }
        app->ExitInstance(0);
    }

    // The current case's working folder (made current) and temporary folder (TMPDIR).
    static QString WorkFolder() { return Current()->work.path(); }
    static QString TempFolder() { return Current()->temp.path(); }
    // Where the case's support log goes (XDG_STATE_HOME).
    static QString StateFolder() { return Current()->state.path(); }

private:
    struct Entry {
        const char* name;
        Factory make;
    };

    struct CaseFolders {
        QTemporaryDir work{ProcessFolder() + "/work-XXXXXX"};
        QTemporaryDir temp{ProcessFolder() + "/temp-XXXXXX"};
        QTemporaryDir settings{ProcessFolder() + "/settings-XXXXXX"};
        QTemporaryDir state{ProcessFolder() + "/state-XXXXXX"};

        bool Ready() const { return work.isValid() && temp.isValid() && settings.isValid() && state.isValid(); }
    };

    static std::vector<Entry>& Tests()
    {
        static std::vector<Entry> tests;
        return tests;
    }

    static std::unique_ptr<CaseFolders>& Current()
    {
        static std::unique_ptr<CaseFolders> folders;
        return folders;
    }

    // Everything the process writes, below the temporary folder it was started with.
    static QString ProcessFolder()
    {
        static QTemporaryDir folder;
        return folder.path();
    }

    // What must hold before the application object exists.
    static bool PrepareProcess()
    {
        if (ProcessFolder().isEmpty() || !QDir().mkpath(ProcessFolder() + "/home"))
            return false;
        qputenv("HOME", (ProcessFolder() + "/home").toLocal8Bit());
        // Temporary files go below each case's own TMPDIR, not into the session's folder.
        qunsetenv("XDG_RUNTIME_DIR");
        return true;
    }
};

// Registers a test class of this area's process.
#define VELMO_GUI_TEST(Test) static const ClientTestProcess::Registration<Test> s_##Test##Registration
