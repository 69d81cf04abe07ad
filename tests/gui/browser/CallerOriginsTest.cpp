// Which page origins may call the client, for the server the client is configured for,
// the addresses it names and the origins the configuration lists.
#include "libs/CallerOrigins.h"

#include "ClientTestProcess.h"

#include <QTest>

// Feeds CallerOrigins a server, a named address and a list, then asks whether a given page URL is
// trusted. The trusted set belongs to CallerOrigins itself, not to a test object, so it has to be
// emptied after each run. Most cases are rows of one table, run by a single test body. A second
// test checks that TrustServer discards what was trusted before, which is why a caller must name
// the server first and add further origins after it.
class CallerOriginsTest : public QObject {
    Q_OBJECT

private slots:
    // Qt Test runs this after every data row as well as after every test function, so no row sees
    // the origins of the row before.
    void cleanup() { CallerOrigins::Clear(); }

    void originIsTrustedByTheRules_data()
    {
        // The first three columns go to TrustServer, Trust and TrustListed in that order; caller
        // is the URL that is then asked about.
        QTest::addColumn<QString>("server");  // the interface address
        QTest::addColumn<QString>("named");   // an address the server names ("" for none)
        QTest::addColumn<QString>("listed");  // [Pages] TrustedOrigins
        QTest::addColumn<QString>("caller");  // the page that calls
        QTest::addColumn<bool>("trusted");

        // The two servers differ only in scheme. An http server also lets in its host over https,
        // while an https server does not let in its host over http.
        const QString http = "http://erp.example/cbs/interface.php";
        const QString https = "https://erp.example/cbs/interface.php";
        QTest::newRow("http server, its own page") << http << "" << "" << "http://erp.example/cbs/main.php" << true;
        QTest::newRow("http server, host upgraded to https") << http << "" << "" << "https://erp.example/cbs/main.php" << true;
        // Same origin as the row above: host names ignore case, and 443 is the default port of
        // https.
        QTest::newRow("http server, upgraded host written with its port") << http << "" << "" << "https://ERP.example:443/x" << true;
        QTest::newRow("http server, upgraded host on another port") << http << "" << "" << "https://erp.example:8443/x" << false;
        QTest::newRow("http server, same host on another port") << http << "" << "" << "http://erp.example:8080/x" << false;
        // The server's own port 8080 is not carried over: the upgraded origin is https on 443.
        QTest::newRow("http server on a port, upgrade goes to 443")
            << "http://erp.example:8080/cbs/interface.php" << "" << "" << "https://erp.example/x" << true;
        QTest::newRow("http server, another host") << http << "" << "" << "https://other.example/x" << false;
        QTest::newRow("https server, its own page") << https << "" << "" << "https://erp.example/cbs/main.php" << true;
        QTest::newRow("https server, same host downgraded") << https << "" << "" << "http://erp.example/cbs/main.php" << false;
        QTest::newRow("https server on a port, default port") << "https://erp.example:8443/i.php" << "" << ""
                                                               << "https://erp.example/x" << false;
        // Under an https server an http address is refused even when the server itself names it
        // and the caller matches it exactly.
        QTest::newRow("https server, http address it names") << https << "http://pages.example/main.php" << ""
                                                              << "http://pages.example/main.php" << false;
        QTest::newRow("https server, https address it names") << https << "https://pages.example/main.php" << ""
                                                               << "https://pages.example/other.php" << true;
        // The named port 81 is dropped on the upgrade, just as the server's own port is.
        QTest::newRow("http server, http address it names, upgraded") << http << "http://pages.example:81/m.php" << ""
                                                                       << "https://pages.example/m.php" << true;
        QTest::newRow("listed origin") << https << "" << "https://a.example.com https://b.example.com:8443"
                                       << "https://b.example.com:8443/page" << true;
        // The entry lists port 8443 and the caller has none, so it stands for 443 and does not
        // match.
        QTest::newRow("listed origin, other port") << https << "" << "https://b.example.com:8443"
                                                   << "https://b.example.com/page" << false;
        // The caller is the second entry, so the comma has to split the list and the slash that
        // ends the first entry must not spoil what follows.
        QTest::newRow("listed with commas and a closing slash") << http << "" << "https://a.example.com/,http://c.example:81"
                                                                << "http://c.example:81/x" << true;
        QTest::newRow("listed http origin, https server") << https << "" << "http://a.example.com"
                                                          << "http://a.example.com/x" << false;
        QTest::newRow("listed without a scheme") << http << "" << "a.example.com" << "http://a.example.com/x" << false;
        // An entry has to be a bare origin. This one has a path and is dropped whole, not cut down
        // to its host, so even the very same URL is refused.
        QTest::newRow("listed with a path") << http << "" << "https://a.example.com/pages" << "https://a.example.com/pages"
                                            << false;
        QTest::newRow("listed with a user") << http << "" << "https://u@a.example.com" << "https://a.example.com/" << false;
        QTest::newRow("listed with another scheme") << http << "" << "ftp://a.example.com" << "ftp://a.example.com/" << false;
        // Ports end at 65535. The entry is dropped and does not fall back to the default port,
        // which the caller uses.
        QTest::newRow("listed with a port out of range") << http << "" << "https://a.example.com:99999"
                                                         << "https://a.example.com/" << false;
        QTest::newRow("listed without a host") << http << "" << "https://" << "https:///x" << false;
        QTest::newRow("a malformed entry leaves the others") << http << "" << "nonsense https://a.example.com"
                                                             << "https://a.example.com/x" << true;
        QTest::newRow("a page that is no web address") << http << "" << "" << "file:///etc/passwd" << false;
    }

    void originIsTrustedByTheRules()
    {
        QFETCH(QString, server);
        QFETCH(QString, named);
        QFETCH(QString, listed);
        QFETCH(QString, caller);
        QFETCH(bool, trusted);
        // TrustServer goes first because it starts a new set and would wipe the other two. Rows
        // without a named or listed origin still make both calls with an empty text, which must
        // add nothing.
        CallerOrigins::TrustServer(server.toStdString());
        CallerOrigins::Trust(named.toStdString());
        CallerOrigins::TrustListed(listed.toStdString());
        QCOMPARE(CallerOrigins::IsTrusted(QUrl(caller)), trusted);
    }

    // A new server starts a new set: nothing of the last one stays trusted.
    void trustingAServerForgetsTheLastOne()
    {
        CallerOrigins::TrustServer("http://first.example/cbs/interface.php");
        CallerOrigins::TrustListed("https://listed.example");
        // The second server is https, so neither the first server's http origin nor the origin
        // listed for it can get in by a rule of the new one.
        CallerOrigins::TrustServer("https://second.example/cbs/interface.php");
        QVERIFY(!CallerOrigins::IsTrusted(QUrl("http://first.example/")));
        QVERIFY(!CallerOrigins::IsTrusted(QUrl("https://listed.example/")));
        QVERIFY(CallerOrigins::IsTrusted(QUrl("https://second.example/")));
    }
};

VELMO_GUI_TEST(CallerOriginsTest);
#include "CallerOriginsTest.moc"
