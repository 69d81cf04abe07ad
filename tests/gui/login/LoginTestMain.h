#pragma once

#include "app/VelmoApp.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

// Each test case runs in a process of its own (the configuration store is process-wide),
// with a temporary folder and a user name of its own, so that neither the update lock
// nor the running-instance channel meets a client running on this machine.
template <typename Test>
int RunLoginTest(int argc, char** argv)
{
    QTemporaryDir temp;
    if (!temp.isValid())
        return 2;
    qputenv("TMPDIR", temp.path().toLocal8Bit());
    qputenv("USER", QByteArray("velmo-login-test-") + QByteArray::number(QCoreApplication::applicationPid()));
    CVelmoApp app(argc, argv);
    Test test;
    return QTest::qExec(&test, argc, argv);
}
