#include "ChildWidget.h"
#include "ClientTestProcess.h"
#include "LoginWorld.h"
#include "ModalUser.h"
#include "TestSigner.h"

#include "login/LoginDlg.h"
#include "platform/UpdateLock.h"
#include "update/PackageSignature.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>

#include <filesystem>

namespace {

QString Utf8(const char* text) { return QString::fromUtf8(text); }

bool LockHeld() { return UpdateLock::IsHeld(UpdateLock::SharedPath()); }

// Update packages published by the test: a signer made for this test only, its public key
// named in the client's configuration, and a folder that the demo back end serves.
class Release {
public:
    Release() : m_signer("EC")
    {
        QDir(m_store.path()).mkdir("packages");
        m_signer.WritePublicKey(Path("signer.pem"));
    }

    std::string Path(const std::string& name) const { return m_store.path().toStdString() + "/" + name; }
    std::string Marker() const { return Path("marker"); }

    // A package that leaves the marker file when it runs.
    std::string Script() const { return "#!/bin/sh\necho started > '" + Marker() + "'\n"; }

    void Publish(const std::string& name, const std::string& content, const std::string& signature) const
    {
        TestSigner::WriteFile(Path("packages/" + name), content);
        TestSigner::WriteFile(Path("packages/" + name + ".sig"), signature);
    }

    // Signed as a release of the version the server offers, or of another.
    std::string Sign(const std::string& content, const std::string& version = kOffered) const
    {
        return m_signer.Sign(PackageSignature::SignedText(version, content));
    }
    // Signed as packages were before they carried their version.
    std::string SignBytesAlone(const std::string& content) const { return m_signer.Sign(content); }

    std::vector<std::string> ServerArguments(const std::string& package) const
    {
        return {"--server-version", kOffered, "--packages-dir", Path("packages"), "--package", package};
    }

    static constexpr const char* kOffered = "1.17.10121";

    std::string Config(bool withSigner = true) const
    {
        return "[ConfigData]\nLocalVersion=1.17.10120\n"
            + (withSigner ? "[Update]\nSignerPublicKey=" + Path("signer.pem") + "\n" : std::string());
    }

private:
    QTemporaryDir m_store;
    TestSigner m_signer;
};

// Requests for the package (or its signature), whatever its name.
int PackageRequests(LoginWorld& world, bool signature = false)
{
    int count = 0;
    for (const DemoServer::Request& request : world.Server().Requests())
        count += request.path.rfind("/update/", 0) == 0 && request.path.ends_with(".sig") == signature;
    return count;
}

void LogInAsDemo(CLoginDlg& dialog)
{
    Child<QLineEdit>(dialog, "account")->clear();
    QTest::keyClicks(Child<QLineEdit>(dialog, "account"), "demo");
    QTest::keyClicks(Child<QLineEdit>(dialog, "password"), "demo123");
    QTest::mouseClick(Child<QPushButton>(dialog, "loginButton"), Qt::LeftButton);
}

} // namespace

class ClientUpdateTest : public QObject {
    Q_OBJECT
private slots:
    void init() { ClientTestProcess::StartCase(); }
    void cleanup() { ClientTestProcess::EndCase(); }

    void signedPackageIsStartedAndEndsTheDialog_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("ASCII name") << "setup.sh";
        // Asked for in GBK, as the server reads its paths; saved under its name and started
        // from there.
        QTest::newRow("Chinese name") << Utf8("更新包.sh");
    }

    void signedPackageIsStartedAndEndsTheDialog()
    {
        QFETCH(QString, name);
        Release release;
        release.Publish(name.toStdString(), release.Script(), release.Sign(release.Script()));
        LoginWorld world(release.ServerArguments(name.toStdString()), release.Config());
        {
            ModalUser driver;
            driver.Answer(QMessageBox::Yes);
            CLoginDlg dialog(true);
            QCOMPARE(dialog.exec(), int(QDialog::Rejected));
            QCOMPARE(driver.Texts(), QStringList{Utf8("有新版本，是否需要更新？")});

            QTRY_VERIFY(QFile::exists(QString::fromStdString(release.Marker())));
            auto* progress = Child<QProgressBar>(dialog, "progress");
            QVERIFY(!progress->isHidden());
            QCOMPARE(progress->value(), 100);
            QCOMPARE(progress->palette().color(QPalette::Highlight), QColor(0, 123, 253));
            QCOMPARE(progress->geometry(), QRect(0, 269, 483, progress->height()));
            QCOMPARE(dialog.height(), 269 + progress->height());
            QCOMPARE(Child<QLabel>(dialog, "status")->text(), Utf8("正在更新.."));
            QVERIFY(!Child<QPushButton>(dialog, "loginButton")->isEnabled());
            QVERIFY(!Child<QPushButton>(dialog, "netSetupButton")->isEnabled());
            QVERIFY(Child<QPushButton>(dialog, "closeButton")->isEnabled());
        }
        QVERIFY(!LockHeld());
        QCOMPARE(world.CallsOf("global.version"), 2);
        QCOMPARE(world.CallsOf("user.login"), 0);
        QCOMPARE(PackageRequests(world), 1);
        QCOMPARE(PackageRequests(world, true), 1);
        QVERIFY(std::filesystem::is_regular_file("Update/" + name.toStdString()));
    }

    // The process ends at once: the download is cut, the lock released, nothing started.
    void closingTheDialogDuringTheDownloadEndsTheUpdate()
    {
        Release release;
        const std::string script = release.Script() + std::string(2000, '#') + "\n";
        release.Publish("setup.sh", script, release.Sign(script));
        LoginWorld world(release.ServerArguments("setup.sh"), release.Config());
        // Left alone, the package would take some 200 seconds.
        QVERIFY(world.Server().Control({{"package_rate", 10}}));
        ModalUser driver;
        driver.Answer(QMessageBox::Yes);
        driver.CancelLogin([&world] { QTRY_COMPARE(PackageRequests(world), 1); });

        QElapsedTimer run;
        run.start();
        QVERIFY(!static_cast<CVelmoApp*>(QCoreApplication::instance())->InitInstance());
        QVERIFY2(run.elapsed() < 60000, qPrintable(QString::number(run.elapsed())));
        QVERIFY(driver.Done());
        QVERIFY(!LockHeld());
        QCOMPARE(QDir("Update").entryList(QDir::Files | QDir::Hidden), QStringList());
        QVERIFY(!QFile::exists(QString::fromStdString(release.Marker())));
    }

    void secondStartIsRefusedWhileTheUpdateRuns()
    {
        Release release;
        release.Publish("setup.sh", release.Script(), release.Sign(release.Script()));
        LoginWorld world(release.ServerArguments("setup.sh"), release.Config());
        QVERIFY(!LockHeld());

        ModalUser driver;
        // The second version check waits at the server, so the update holds the lock a while.
        driver.Answer(QMessageBox::Yes, [&world] { world.Server().Control({{"delay", 3}}); });
        CLoginDlg dialog(true);
        dialog.open();
        QTRY_VERIFY(LockHeld());

        QCOMPARE(QProcess::execute("flock", {"-n", QString::fromStdString(UpdateLock::SharedPath()), "true"}), 1);
        driver.Answer(QMessageBox::Ok);
        QVERIFY(!static_cast<CVelmoApp*>(QCoreApplication::instance())->InitInstance());
        QCOMPARE(driver.Texts().last(), Utf8("客户程序正在更新！"));
        QVERIFY(LockHeld());

        world.Server().Control({{"delay", 0}});
        QTRY_VERIFY_WITH_TIMEOUT(dialog.isHidden(), 20000);
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
        QTRY_VERIFY(QFile::exists(QString::fromStdString(release.Marker())));
        QTRY_VERIFY(!LockHeld());
    }

    void failedDownloadRestoresTheDialog_data()
    {
        QTest::addColumn<QString>("served");
        QTest::addColumn<QString>("offered");
        QTest::addColumn<QString>("signature");
        QTest::addColumn<bool>("signerSetting");
        QTest::addColumn<bool>("oldFileKept");

        QTest::newRow("signed by another key") << "script" << "setup.sh" << "other" << true << false;
        QTest::newRow("signed for an older version") << "script" << "setup.sh" << "older" << true << false;
        QTest::newRow("signed without its version") << "script" << "setup.sh" << "bytes" << true << false;
        QTest::newRow("signed but no program") << "no program" << "setup.sh" << "good" << true << false;
        QTest::newRow("changed after signing") << "changed" << "setup.sh" << "good" << true << false;
        QTest::newRow("no signature") << "script" << "setup.sh" << "none" << true << false;
        QTest::newRow("no signer setting") << "script" << "setup.sh" << "good" << false << false;
        QTest::newRow("empty package") << "empty" << "setup.sh" << "good" << true << false;
        QTest::newRow("missing on the server") << "script" << "absent.sh" << "good" << true << false;
        QTest::newRow("name with a colon") << "script" << "c:setup.sh" << "good" << true << true;
        QTest::newRow("name with a backslash") << "script" << "x\\setup.sh" << "good" << true << true;
        QTest::newRow("name of the parent folder") << "script" << ".." << "good" << true << true;
        QTest::newRow("address ending in a slash") << "script" << "sub/" << "good" << true << false;
    }

    void failedDownloadRestoresTheDialog()
    {
        QFETCH(QString, served);
        QFETCH(QString, offered);
        QFETCH(QString, signature);
        QFETCH(bool, signerSetting);
        QFETCH(bool, oldFileKept);

        Release release;
        const std::string script = release.Script();
        std::string content = served == "empty" ? std::string() : served == "no program" ? "no program" : script;
        std::string signed_ = content;
        if (served == "changed")
            content += "# changed after signing\n";
        if (signature == "good")
            release.Publish("setup.sh", content, release.Sign(signed_));
        else if (signature == "other")
            release.Publish("setup.sh", content, TestSigner("EC").Sign(PackageSignature::SignedText(Release::kOffered, content)));
        else if (signature == "older")
            release.Publish("setup.sh", content, release.Sign(content, "1.17.10119"));
        else if (signature == "bytes")
            release.Publish("setup.sh", content, release.SignBytesAlone(content));
        else
            TestSigner::WriteFile(release.Path("packages/setup.sh"), content);
        LoginWorld world(release.ServerArguments(offered.toStdString()), release.Config(signerSetting));
        TestSigner::WriteFile("Update/old.bin", "old");

        ModalUser driver;
        driver.Answer(QMessageBox::Yes);
        driver.AnswerAnyWith(QMessageBox::Ok);
        CLoginDlg dialog(true);
        dialog.open();
        auto* progress = Child<QProgressBar>(dialog, "progress");
        QVERIFY(progress->isVisible());
        QTRY_VERIFY(progress->isHidden());
        QTRY_VERIFY(!LockHeld());

        // Held at its size without the bar, which the window system applies when it comes to it.
        QCOMPARE(dialog.minimumSize(), QSize(483, 269));
        QCOMPARE(dialog.maximumSize(), QSize(483, 269));
        auto* status = Child<QLabel>(dialog, "status");
        QVERIFY(status->isVisible());
        QCOMPARE(status->text(), QString());
        QVERIFY(Child<QPushButton>(dialog, "loginButton")->isEnabled());
        QVERIFY(Child<QPushButton>(dialog, "netSetupButton")->isEnabled());
        QVERIFY(!QFile::exists(QString::fromStdString(release.Marker())));
        QVERIFY(!QFile::exists("Update/setup.sh"));
        QVERIFY(!QFile::exists("Update/setup.sh.sig"));
        QCOMPARE(QFile::exists("Update/old.bin"), oldFileKept);
        QVERIFY(QFileInfo("Update").isDir());
        QCOMPARE(driver.Texts().size(), 1);

        // The client at hand still logs in.
        LogInAsDemo(dialog);
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
    }

    void secondCheckFindingNoNewerVersionKeepsTheUpdatingLook()
    {
        Release release;
        release.Publish("setup.sh", release.Script(), release.Sign(release.Script()));
        LoginWorld world(release.ServerArguments("setup.sh"), release.Config());
        ModalUser driver;
        driver.Answer(QMessageBox::Yes, [&world] { world.Server().Control({{"server_version", nullptr}}); });
        CLoginDlg dialog(true);
        dialog.open();
        QTRY_COMPARE(world.CallsOf("global.version"), 2);
        QTRY_VERIFY(!LockHeld());

        QVERIFY(dialog.isVisible());
        QVERIFY(Child<QProgressBar>(dialog, "progress")->isVisible());
        QCOMPARE(Child<QLabel>(dialog, "status")->text(), Utf8("正在更新.."));
        QVERIFY(!Child<QPushButton>(dialog, "loginButton")->isEnabled());
        QCOMPARE(world.RequestsTo("/update/setup.sh"), 0);
        QTest::mouseClick(Child<QPushButton>(dialog, "closeButton"), Qt::LeftButton);
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
    }

    void declinedUpdateIsAnOrdinaryLogin()
    {
        Release release;
        release.Publish("setup.sh", release.Script(), release.Sign(release.Script()));
        LoginWorld world(release.ServerArguments("setup.sh"), release.Config());
        ModalUser driver;
        driver.Answer(QMessageBox::No);
        CLoginDlg dialog(true);
        dialog.open();
        QVERIFY(driver.Done());
        QVERIFY(!LockHeld());
        QVERIFY(!Child<QProgressBar>(dialog, "progress")->isVisible());
        LogInAsDemo(dialog);
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QCOMPARE(world.CallsOf("global.version"), 1);
        QCOMPARE(world.RequestsTo("/update/setup.sh"), 0);
    }

    void sameVersionOffersNothing()
    {
        LoginWorld world({}, "[ConfigData]\nLocalVersion=1.17.10120\n");
        ModalUser driver;
        driver.AnswerAnyWith(QMessageBox::No);
        CLoginDlg dialog(true);
        dialog.open();
        QCOMPARE(driver.Texts(), QStringList());
        QCOMPARE(world.CallsOf("global.version"), 1);
        dialog.reject();
    }

    void emptyLocalVersionOffersTheUpdate()
    {
        LoginWorld world;
        QVERIFY(CConfigData::GetInstance()->GetLocalVersion().empty());
        ModalUser driver;
        driver.Answer(QMessageBox::No);
        CLoginDlg dialog(true);
        dialog.open();
        QCOMPARE(driver.Texts(), QStringList{Utf8("有新版本，是否需要更新？")});
        dialog.reject();
    }

    void failedVersionCheckSaysSoAndOffersNothing_data()
    {
        QTest::addColumn<QByteArray>("control");
        QTest::addColumn<bool>("serverDown");
        QTest::newRow("HTTP error") << QByteArray(R"({"http_error": 503})") << false;
        QTest::newRow("reply not JSON") << QByteArray(R"({"not_json": true})") << false;
        QTest::newRow("server down") << QByteArray("{}") << true;
    }

    void failedVersionCheckSaysSoAndOffersNothing()
    {
        QFETCH(QByteArray, control);
        QFETCH(bool, serverDown);
        LoginWorld world({"--server-version", "9.0.0"}, "[ConfigData]\nLocalVersion=1.17.10120\n");
        QVERIFY(world.Server().Control(nlohmann::json::parse(control.toStdString())));
        if (serverDown) {
            CConfigData::SaveServerUrl("127.0.0.1:1");
            CConfigData::ComposeInterfaceUrl();
        }
        ModalUser driver;
        driver.AnswerAnyWith(QMessageBox::Ok);
        CLoginDlg dialog(true);
        dialog.open();
        QCOMPARE(driver.Texts(), QStringList{Utf8("服务器连接异常！")});
        QCOMPARE(driver.Titles(), QStringList{"Brenvik"});
        QVERIFY(!Child<QProgressBar>(dialog, "progress")->isVisible());
        dialog.reject();
    }
};

VELMO_GUI_TEST(ClientUpdateTest);

#include "ClientUpdateTest.moc"
