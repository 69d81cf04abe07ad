#pragma once

#include "app/VelmoApp.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

#include <type_traits>

// Settings a client process under test must have before its application object exists:
// working, temporary and settings folders of its own (window state is kept per user) and a
// user name no running client has, so that neither the update lock nor the running-instance
// channel meets a client running on this machine. Each test case runs in a process of its
// own, since the configuration store is process-wide.
class ClientTestProcess {
public:
    ClientTestProcess()
    {
        if (!m_work.isValid() || !m_temp.isValid() || !m_settings.isValid())
            return;
        qputenv("TMPDIR", m_temp.path().toLocal8Bit());
        qputenv("XDG_CONFIG_HOME", m_settings.path().toLocal8Bit());
        qputenv("USER", QByteArray("velmo-test-") + QByteArray::number(QCoreApplication::applicationPid()));
        m_ready = QDir::setCurrent(m_work.path());
    }

    bool Ready() const { return m_ready; }
    QString WorkFolder() const { return m_work.path(); }
    QString TempFolder() const { return m_temp.path(); }

    // Runs the test cases of Test, made with the application object when it takes one.
    template <typename Test>
    static int Run(int argc, char** argv)
    {
        ClientTestProcess process;
        if (!process.Ready())
            return 2;
        CVelmoApp app(argc, argv);
        if constexpr (std::is_constructible_v<Test, CVelmoApp&>) {
            Test test(app);
            return QTest::qExec(&test, argc, argv);
        } else {
            Test test;
            return QTest::qExec(&test, argc, argv);
        }
    }

private:
    QTemporaryDir m_work;
    QTemporaryDir m_temp;
    QTemporaryDir m_settings;
    bool m_ready = false;
};
