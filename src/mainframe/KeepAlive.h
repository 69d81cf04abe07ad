#pragma once

#include "protocol/ServerExchange.h"

#include <QFutureWatcher>
#include <QObject>
#include <QTimer>

#include <thread>

// The session keep-alive: at each tick of its timer it asks the server, with "user.active",
// whether the session still lives. Messages of a good answer become desktop notices; an
// answer that refuses the session stops the timer and reports SessionExpired once. The
// request runs on a thread of its own so that a slow server never holds up the window;
// a tick while one is still on its way sends nothing. An answer to a request sent before
// the timer was last stopped (a re-login) is ignored. Going away cancels the request on
// its way and joins its thread.
class KeepAlive : public QObject {
    Q_OBJECT
public:
    explicit KeepAlive(QObject* parent = nullptr);

    // Stores the interval and (re)starts the timer with it.
    void Start(int milliseconds);
    // Starts the timer again with the stored interval.
    void Restart();
    void Stop();

    bool IsRunning() const { return m_timer.isActive(); }
    int Interval() const { return m_timer.interval(); }

signals:
    void SessionExpired();

private:
    void OnTick();
    void OnReply();

    QTimer m_timer;
    QFutureWatcher<CServerExchange::Result> m_reply;
    bool m_inFlight = false;
    // Counts the stops; the request on its way was sent in m_sentInRun.
    unsigned m_run = 0;
    unsigned m_sentInRun = 0;
    // Last, so that it is stopped and joined before anything else goes.
    std::jthread m_request;
};
