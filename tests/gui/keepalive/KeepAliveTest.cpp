// The keep-alive against the demo back end, reached through a relay that can take it off
// the network: requests at the interval, notices from the answers, a refused session, an
// answer that comes after a re-login, a dead and a slow server.
#include "mainframe/KeepAlive.h"

#include "ClientTestProcess.h"
#include "ClientWorld.h"
#include "VisibleNotices.h"
#include "config/ConfigData.h"
#include "config/IniFile.h"
#include "libs/NoxtelInterface.h"
#include "libs/NoxtelPopup.h"
#include "protocol/ReplyInfo.h"
#include "protocol/ServerExchange.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <memory>

class KeepAliveTest : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        m_world = std::make_unique<ClientWorld>(std::vector<std::string>{"--no-welcome"});
        m_server = &m_world->Server();
        m_relay = &m_world->Relay();
        CIniFile::GetInstance().SetFileName("VelmoConfig.cfg");
        QVERIFY(CIniFile::GetInstance().Load());
        CConfigData::LoadFromFile();
        CConfigData::ComposeInterfaceUrl();

        const CServerExchange::Result login = CServerExchange::Login("demo", "demo123");
        QVERIFY(login.Succeeded());
        REPLY_INFO reply;
        QVERIFY(ParseReply(login.reply, reply));
        QVERIFY(reply.result);
        m_sessionId = reply.sid;
        CConfigData::SaveLogin("demo", reply.sid.c_str());
        QVERIFY(m_server->Control({{"clear_requests", true}}));
    }

    void cleanup()
    {
        delete NoxtelInterface::GetInstance();
        m_world.reset();
    }

    void requestsCarryTheSessionAtTheInterval()
    {
        KeepAlive keepAlive;
        QElapsedTimer clock;
        clock.start();
        keepAlive.Start(2000);
        QCOMPARE(keepAlive.Interval(), 2000);

        std::vector<qint64> arrivals;
        std::size_t seen = 0;
        QTRY_VERIFY_WITH_TIMEOUT(
            [&] {
                const std::size_t now = m_server->InterfaceBodies().size();
                for (; seen < now; ++seen)
                    arrivals.push_back(clock.elapsed());
                return now >= 3;
            }(),
            15000);
        for (const std::string& body : m_server->InterfaceBodies())
            QCOMPARE(body, "style=json&func=user.active&sid=" + m_sessionId);
        QString spacing;
        for (std::size_t i = 0; i < arrivals.size(); ++i) {
            const qint64 gap = arrivals[i] - (i ? arrivals[i - 1] : 0);
            spacing += QString::number(gap) + " ms ";
            QVERIFY2(gap > 1500, qPrintable(spacing));
        }
        qInfo("keep-alive arrivals apart: %s", qPrintable(spacing));
    }

    void messagesOfAnAnswerBecomeNoticesInOrder()
    {
        nlohmann::json notices = nlohmann::json::array();
        for (const char* title : {"第一条 😀", "第二条 𠀀 naïve", "第三条"})
            notices.push_back({{"title", title}, {"content", std::string(title) + "内容"}, {"url", ""}, {"type", "info"}});
        notices[2]["content"] = std::string(3000, 'x');
        QVERIFY(m_server->Control({{"notices", notices}}));

        KeepAlive keepAlive;
        keepAlive.Start(100);
        QList<NoxtelPopup*> popups;
        QTRY_COMPARE((popups = VisibleNotices()).size(), 3);
        QCOMPARE(popups[0]->findChild<QLabel*>("noticeTitle")->text(), QString::fromUtf8("第一条 😀"));
        QCOMPARE(popups[0]->findChild<QLabel*>("noticeContent")->text(), QString::fromUtf8("第一条 😀内容"));
        QCOMPARE(popups[1]->findChild<QLabel*>("noticeTitle")->text(), QString::fromUtf8("第二条 𠀀 naïve"));
        // Content comes whole, longer than the 2055 bytes a notice once held.
        QCOMPARE(popups[2]->findChild<QLabel*>("noticeContent")->text(), QString(3000, 'x'));
        QVERIFY(keepAlive.IsRunning());
    }

    void refusedSessionStopsTheTimerAndIsReportedOnce()
    {
        KeepAlive keepAlive;
        QSignalSpy expired(&keepAlive, &KeepAlive::SessionExpired);
        int runningWhenReported = -1;
        connect(&keepAlive, &KeepAlive::SessionExpired, this, [&] { runningWhenReported = keepAlive.IsRunning(); });
        keepAlive.Start(50);
        QTRY_VERIFY(m_server->InterfaceBodies().size() >= 2);
        QCOMPARE(expired.count(), 0);

        QVERIFY(m_server->Control({{"expire_sessions", true}}));
        QTRY_COMPARE(expired.count(), 1);
        QCOMPARE(runningWhenReported, 0);
        QVERIFY(!keepAlive.IsRunning());

        // Started again (a new login), it goes on asking.
        const std::size_t before = m_server->InterfaceBodies().size();
        keepAlive.Restart();
        QCOMPARE(keepAlive.Interval(), 50);
        QTRY_VERIFY(m_server->InterfaceBodies().size() > before);
    }

    // The answer to a request of the old session arrives after the new login: it speaks of
    // a session that is gone and asks for no second re-login.
    void answerFromBeforeAReloginIsIgnored()
    {
        QVERIFY(m_server->Control({{"delay", 2}, {"expire_sessions", true}}));
        KeepAlive keepAlive;
        QSignalSpy expired(&keepAlive, &KeepAlive::SessionExpired);
        keepAlive.Start(50);
        QTRY_COMPARE(m_server->InterfaceBodies().size(), std::size_t(1));

        // The re-login, while that answer is on its way.
        keepAlive.Stop();
        QVERIFY(m_server->Control({{"delay", 0}}));
        const CServerExchange::Result login = CServerExchange::Login("demo", "demo123");
        REPLY_INFO reply;
        QVERIFY(login.Succeeded() && ParseReply(login.reply, reply) && reply.result);
        CConfigData::SaveLogin("demo", reply.sid.c_str());
        keepAlive.Restart();

        // One request at a time: once the new session is asked after, the old answer is in.
        const std::string newRequest = "style=json&func=user.active&sid=" + reply.sid;
        QTRY_VERIFY_WITH_TIMEOUT(m_server->InterfaceBodies().back() == newRequest, 10000);
        QCOMPARE(expired.count(), 0);
        QVERIFY(keepAlive.IsRunning());
    }

    void deadServerIsIgnoredAndRequestsResume()
    {
        KeepAlive keepAlive;
        QSignalSpy expired(&keepAlive, &KeepAlive::SessionExpired);
        QSignalSpy ticks(keepAlive.findChild<QTimer*>("keepAliveTimer"), &QTimer::timeout);
        keepAlive.Start(100);
        QTRY_VERIFY(!m_server->InterfaceBodies().empty());

        m_relay->Stop();
        const std::size_t before = m_server->InterfaceBodies().size();
        ticks.clear();
        QTRY_VERIFY(ticks.count() >= 5);
        QCOMPARE(m_server->InterfaceBodies().size(), before);
        QVERIFY(keepAlive.IsRunning());
        QCOMPARE(expired.count(), 0);
        QVERIFY(VisibleNotices().isEmpty());

        QVERIFY(m_server->Control({{"notices", {{{"title", "back"}, {"content", ""}, {"url", ""}, {"type", ""}}}}}));
        m_relay->Start();
        QTRY_VERIFY(m_server->InterfaceBodies().size() > before);
        QTRY_COMPARE(VisibleNotices().size(), 1);
        QCOMPARE(expired.count(), 0);
    }

    void slowServerNeverHoldsUpTheWindowAndGetsOneRequestAtATime()
    {
        constexpr int kServerDelayMs = 2000;
        QVERIFY(m_server->Control({{"delay", kServerDelayMs / 1000.0},
                                   {"notices", {{{"title", "slow"}, {"content", ""}, {"url", ""}, {"type", ""}}}}}));
        KeepAlive keepAlive;
        // The event loop's longest pause while the answer is awaited; a request made on the
        // user-interface thread would stall it for the whole delay.
        QElapsedTimer sinceLast;
        qint64 longestPause = 0;
        QTimer probe;
        connect(&probe, &QTimer::timeout, this, [&] {
            longestPause = std::max(longestPause, sinceLast.restart());
        });
        sinceLast.start();
        probe.start(10);
        keepAlive.Start(50);

        QTRY_VERIFY_WITH_TIMEOUT(!VisibleNotices().isEmpty(), 10000);
        probe.stop();
        QVERIFY2(longestPause < kServerDelayMs * 9 / 10, qPrintable(QString::number(longestPause)));
        // Some forty ticks passed while the first answer was on its way.
        QVERIFY(m_server->InterfaceBodies().size() <= 2);
        QCOMPARE(VisibleNotices().size(), 1);
    }

private:
    std::unique_ptr<ClientWorld> m_world;
    DemoServer* m_server = nullptr;
    TcpRelay* m_relay = nullptr;
    std::string m_sessionId;
};

VELMO_GUI_TEST(KeepAliveTest);
#include "KeepAliveTest.moc"
