// Waiting in a test for something the client does, with the event loop running all the
// while. QTest::qWaitFor sleeps between rounds of events; the browser's own work runs on
// this thread, so each of its many steps waited out a sleep and a page took seconds to load.
// An object deleted later from outside the wait is not deleted inside it: wait for such an
// object to go with QTest::qWaitFor.
#pragma once

#include <QEventLoop>
#include <QTimer>

namespace EventLoopWait {

// True once predicate holds, false when timeoutMs pass first.
template <typename Predicate>
bool Until(Predicate predicate, int timeoutMs = 5000)
{
    if (predicate())
        return true;
    QEventLoop loop;
    QTimer deadline;
    deadline.setSingleShot(true);
    QObject::connect(&deadline, &QTimer::timeout, &loop, &QEventLoop::quit);
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (predicate())
            loop.quit();
    });
    deadline.start(timeoutMs);
    poll.start(5);
    loop.exec();
    return predicate();
}

} // namespace EventLoopWait
