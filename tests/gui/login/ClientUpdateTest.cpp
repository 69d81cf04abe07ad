/*
 * Checks the update offered by the login dialog, from the version check through download and
 * signature check to the start of the package, and how the dialog recovers when a step fails.
 * Release makes the packages, their signatures and the client's configuration in a temporary
 * folder; LoginWorld serves them; ModalUser answers the boxes. A started package leaves a marker
 * file, which is how the cases see that it ran. The lock at UpdateLock::SharedPath() must be free
 * again at the end, and request counts show which steps were reached. Release is declared before
 * LoginWorld, so its folder outlives the server that reads it.
 */
#include "ChildWidget.h"
#include "ClientTestProcess.h"
#include "LoginWorld.h"
#include "ModalUser.h"
#include "TestSigner.h"

#include "login/LoginDlg.h"
#include "platform/UpdateLock.h"
#include "update/PackageSignature.h"
#include "update/VersionNumber.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>

#include <algorithm>
#include <filesystem>
#include <memory>

namespace {

QString Utf8(const char* text) { return QString::fromUtf8(text); }

bool LockHeld() { return UpdateLock::IsHeld(UpdateLock::SharedPath()); }

const QString kOffer = Utf8("有新版本，是否需要更新？");

// This program's own version with its patch number moved by delta.
std::string BuiltPlus(int delta)
{
    // Moves the patch number alone, without a carry: 1.2.30 with -20 gives 1.2.10.
    VersionNumber version = VersionNumber::Built();
    version.patch += delta;
    return version.Text();
}

// Notes whether a widget was ever shown, however briefly.
class ShowWatch : public QObject {
public:
    // Sees events from here on, so it has to be made before the dialog opens. The widget is not
    // owned.
    explicit ShowWatch(QWidget* widget) { widget->installEventFilter(this); }
    bool Seen() const { return m_seen; }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        // Stays true once set, so a widget that is hidden again still counts as shown.
        m_seen = m_seen || event->type() == QEvent::Show;
        return false;
    }

private:
    bool m_seen = false;
};

// The longest time, in milliseconds, that the event loop kept a 10 ms timer waiting over
// the next period.
qint64 LongestStall(int period)
{
    QElapsedTimer clock;
    clock.start();
    qint64 last = 0;
    qint64 longest = 0;
    QTimer tick;
    tick.setInterval(10);
    QObject::connect(&tick, &QTimer::timeout, [&] {
        // The gap since the last tick: ticks at 10, 20 and 420 ms make the longest 400.
        longest = std::max(longest, clock.elapsed() - last);
        last = clock.elapsed();
    });
    tick.start();
    QTest::qWait(period);
    // The time after the last tick counts as well, or a stall that lasts to the end of the period
    // would go unnoticed.
    return std::max(longest, clock.elapsed() - last);
}

// Update packages published by the test: a signer made for this test only, its public key
// named in the client's configuration, and a folder that the demo back end serves.
class Release {
public:
    Release() : m_signer("EC")
    {
        // Publish writes into this folder and the server reads from it, so it is made before
        // either.
        QDir(m_store.path()).mkdir("packages");
        m_signer.WritePublicKey(Path("signer.pem"));
    }

    std::string Path(const std::string& name) const { return m_store.path().toStdString() + "/" + name; }
    std::string Marker() const { return Path("marker"); }

    // A package that leaves the marker file when it runs.
    std::string Script() const { return "#!/bin/sh\necho started > '" + Marker() + "'\n"; }

    // Content and signature are stored as given and need not match, which lets a case publish a
    // bad pair.
    void Publish(const std::string& name, const std::string& content, const std::string& signature) const
    {
        TestSigner::WriteFile(Path("packages/" + name), content);
        TestSigner::WriteFile(Path("packages/" + name + ".sig"), signature);
    }

    // Signed as a release of the version the server offers, or of another.
    std::string Sign(const std::string& content, const std::string& version = kOffered) const
    {
        // The version is part of the signed text, so a signature made for 1.17.10119 does not fit
        // the same package offered as 1.17.10121.
        return m_signer.Sign(PackageSignature::SignedText(version, content));
    }
    // Signed as packages were before they carried their version.
    std::string SignBytesAlone(const std::string& content) const { return m_signer.Sign(content); }

    // Arguments that make the demo back end name this version and package and serve the packages
    // folder.
    std::vector<std::string> ServerArguments(const std::string& package, const std::string& version = kOffered) const
    {
        return {"--server-version", version, "--packages-dir", Path("packages"), "--package", package};
    }

    // One patch above the localVersion that Config writes by default, so it counts as newer.
    static constexpr const char* kOffered = "1.17.10121";

    // How the configuration names the public key: the real file, not at all, or a file that does
    // not exist.
    enum class Signer { Key, NoSetting, MissingKeyFile };

    std::string Config(Signer signer = Signer::Key, const std::string& localVersion = "1.17.10120") const
    {
        const std::string keyPath = signer == Signer::MissingKeyFile ? Path("absent.pem") : Path("signer.pem");
        // NoSetting leaves out the whole Update section, not just its value.
        return "[ConfigData]\nLocalVersion=" + localVersion + "\n"
            + (signer == Signer::NoSetting ? std::string() : "[Update]\nSignerPublicKey=" + keyPath + "\n");
    }

private:
    QTemporaryDir m_store;
    TestSigner m_signer;
};

// Requests for the package (or its signature), whatever its name.
int PackageRequests(LoginWorld& world, bool signature = false)
{
    int count = 0;
    // Adds 1 when the suffix is as asked: /update/setup.sh.sig counts for signature true,
    // /update/setup.sh for false.
    for (const DemoServer::Request& request : world.Server().Requests())
        count += request.path.rfind("/update/", 0) == 0 && request.path.ends_with(".sig") == signature;
    return count;
}

void LogInAsDemo(CLoginDlg& dialog)
{
    // The field may hold an account already, and typed keys would be added to it.
    Child<QLineEdit>(dialog, "account")->clear();
    QTest::keyClicks(Child<QLineEdit>(dialog, "account"), "demo");
    QTest::keyClicks(Child<QLineEdit>(dialog, "password"), "demo123");
    // The callers read dialog.result() right after this, so the login has to be over when the
    // click returns.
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
        // Sign uses the offered version by default, the one the server names below.
        release.Publish(name.toStdString(), release.Script(), release.Sign(release.Script()));
        LoginWorld world(release.ServerArguments(name.toStdString()), release.Config());
        {
            // The dialog lives in this block, so that the lock is checked after its destruction.
            ModalUser driver;
            driver.Answer(QMessageBox::Yes);
            CLoginDlg dialog(true);
            QCOMPARE(dialog.exec(), int(QDialog::Rejected));
            QCOMPARE(driver.Texts(), QStringList{kOffer});

            // The package runs as a process of its own and may write the marker a little later.
            QTRY_VERIFY(QFile::exists(QString::fromStdString(release.Marker())));
            auto* progress = Child<QProgressBar>(dialog, "progress");
            // The dialog is closed by now, so isVisible() would be false for its children anyway;
            // isHidden() tells whether the bar itself was hidden.
            QVERIFY(!progress->isHidden());
            QCOMPARE(progress->value(), 100);
            QCOMPARE(progress->palette().color(QPalette::Highlight), QColor(0, 123, 253));
            QCOMPARE(progress->geometry(), QRect(0, 269, 483, progress->height()));
            // The bar sits below the 269 pixels of the plain dialog, which grows by the bar's
            // height.
            QCOMPARE(dialog.height(), 269 + progress->height());
            QCOMPARE(Child<QLabel>(dialog, "status")->text(), Utf8("正在更新.."));
            QVERIFY(!Child<QPushButton>(dialog, "loginButton")->isEnabled());
            QVERIFY(!Child<QPushButton>(dialog, "netSetupButton")->isEnabled());
            QVERIFY(Child<QPushButton>(dialog, "closeButton")->isEnabled());
        }
        QVERIFY(!LockHeld());
        // One check at the opening and a second one after the Yes.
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
        // The filler makes the download long enough to be cut: 2000 bytes at 10 a second. It is a
        // comment line, so the script stays valid.
        const std::string script = release.Script() + std::string(2000, '#') + "\n";
        release.Publish("setup.sh", script, release.Sign(script));
        LoginWorld world(release.ServerArguments("setup.sh"), release.Config());
        // Left alone, the package would take some 200 seconds.
        QVERIFY(world.Server().Control({{"package_rate", 10}}));
        ModalUser driver;
        driver.Answer(QMessageBox::Yes);
        // Cancels once the server has seen the package request, so the close falls into the
        // download.
        driver.CancelLogin([&world] { QTRY_COMPARE(PackageRequests(world), 1); });

        QElapsedTimer run;
        run.start();
        // Runs the start of the program with its login; false means that it is not to go on.
        QVERIFY(!static_cast<CVelmoApp*>(QCoreApplication::instance())->InitInstance());
        // Far below the 200 seconds of the whole download, so the close did not wait for it.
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

        // flock run by another process cannot take the lock without waiting and reports this with
        // 1.
        QCOMPARE(QProcess::execute("flock", {"-n", QString::fromStdString(UpdateLock::SharedPath()), "true"}), 1);
        driver.Answer(QMessageBox::Ok);
        QVERIFY(!static_cast<CVelmoApp*>(QCoreApplication::instance())->InitInstance());
        QCOMPARE(driver.Texts().last(), Utf8("客户程序正在更新！"));
        // The refused start must not release the lock of the running update.
        QVERIFY(LockHeld());

        world.Server().Control({{"delay", 0}});
        QTRY_VERIFY_WITH_TIMEOUT(dialog.isHidden(), 20000);
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
        QTRY_VERIFY(QFile::exists(QString::fromStdString(release.Marker())));
        QTRY_VERIFY(!LockHeld());
    }

    // Columns choose what is served, which name the server offers, how the package is signed and
    // what the configuration says of the key; the last two hold the outcome. The signer travels as
    // an int and is turned back into the enum where Config is called.
    void failedDownloadRestoresTheDialog_data()
    {
        QTest::addColumn<QString>("served");
        QTest::addColumn<QString>("offered");
        QTest::addColumn<QString>("signature");
        QTest::addColumn<int>("signer");
        QTest::addColumn<bool>("oldFileKept");
        QTest::addColumn<QString>("message");

        const int key = int(Release::Signer::Key);
        const QString address = Utf8("更新包地址无效，请联系管理员。");
        const QString download = Utf8("更新包下载失败，请稍后重试。");
        const QString verify = Utf8("更新包校验失败，请联系管理员。");
        QTest::newRow("signed by another key") << "script" << "setup.sh" << "other" << key << false << verify;
        QTest::newRow("signed for an older version") << "script" << "setup.sh" << "older" << key << false << verify;
        QTest::newRow("signed without its version") << "script" << "setup.sh" << "bytes" << key << false << verify;
        QTest::newRow("signed but no program") << "no program" << "setup.sh" << "good" << key << false
                                               << Utf8("更新程序无法启动，请联系管理员。");
        // Signed first and altered after, so the signature is genuine but belongs to other
        // content.
        QTest::newRow("changed after signing") << "changed" << "setup.sh" << "good" << key << false << verify;
        QTest::newRow("no signature") << "script" << "setup.sh" << "none" << key << false << verify;
        QTest::newRow("no signer setting") << "script" << "setup.sh" << "good" << int(Release::Signer::NoSetting)
                                           << false << verify;
        QTest::newRow("signer key file missing") << "script" << "setup.sh" << "good"
                                                 << int(Release::Signer::MissingKeyFile) << false << verify;
        // Reported as a failed download, before the good signature matters.
        QTest::newRow("empty package") << "empty" << "setup.sh" << "good" << key << false << download;
        QTest::newRow("missing on the server") << "script" << "absent.sh" << "good" << key << false << download;
        // This name and the next two are no plain file names and are refused before the Update
        // folder is cleared, so the old file stays.
        QTest::newRow("name with a colon") << "script" << "c:setup.sh" << "good" << key << true << address;
        QTest::newRow("name with a backslash") << "script" << "x\\setup.sh" << "good" << key << true << address;
        QTest::newRow("name of the parent folder") << "script" << ".." << "good" << key << true << address;
        // Also refused as an address, but here the old file is gone.
        QTest::newRow("address ending in a slash") << "script" << "sub/" << "good" << key << false << address;
    }

    // The user hears why, the package is gone, and the client at hand still logs in.
    void failedDownloadRestoresTheDialog()
    {
        QFETCH(QString, served);
        QFETCH(QString, offered);
        QFETCH(QString, signature);
        QFETCH(int, signer);
        QFETCH(bool, oldFileKept);
        QFETCH(QString, message);

        Release release;
        const std::string script = release.Script();
        // An empty package, one that cannot be run, or the script that writes the marker.
        std::string content = served == "empty" ? std::string() : served == "no program" ? "no program" : script;
        // Copied before the next step alters the content, so Sign sees the text as it was.
        std::string signed_ = content;
        if (served == "changed")
            content += "# changed after signing\n";
        // With none, the last branch writes the package alone and no .sig file.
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
        LoginWorld world(release.ServerArguments(offered.toStdString()), release.Config(Release::Signer(signer)));
        TestSigner::WriteFile("Update/old.bin", "old");

        ModalUser driver;
        driver.Answer(QMessageBox::Yes);
        driver.AnswerAnyWith(QMessageBox::Ok);
        CLoginDlg dialog(true);
        auto* progress = Child<QProgressBar>(dialog, "progress");
        // Made before open(), or a bar shown and hidden early would be missed.
        const ShowWatch progressShown(progress);
        dialog.open();
        // The whole list is compared: the offer and one message, in this order.
        QTRY_COMPARE(driver.Texts(), (QStringList{kOffer, message}));
        QVERIFY(progressShown.Seen());
        QVERIFY(progress->isHidden());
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

        LogInAsDemo(dialog);
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        // Still the offer and the failure: the login brought no further box.
        QCOMPARE(driver.Texts().size(), 2);
    }

    // The first check offers the update; secondAnswer then changes the server, so the repeated
    // check after the Yes meets something else.
    void updateThatCannotGoOnRestoresTheDialog_data()
    {
        QTest::addColumn<QByteArray>("secondAnswer");
        QTest::addColumn<QString>("message");
        QTest::newRow("second check finds nothing newer") << QByteArray(R"({"server_version": null})")
                                                          << Utf8("当前已是最新版本。");
        QTest::newRow("second check fails") << QByteArray(R"({"http_error": 503})") << Utf8("服务器连接异常！");
        QTest::newRow("second check names no package") << QByteArray(R"({"package": ""})")
                                                       << Utf8("更新包地址无效，请联系管理员。");
    }

    void updateThatCannotGoOnRestoresTheDialog()
    {
        QFETCH(QByteArray, secondAnswer);
        QFETCH(QString, message);
        Release release;
        release.Publish("setup.sh", release.Script(), release.Sign(release.Script()));
        LoginWorld world(release.ServerArguments("setup.sh"), release.Config());
        TestSigner::WriteFile("Update/old.bin", "old");
        ModalUser driver;
        // Runs while the offer is being answered, after the first check and before the second.
        driver.Answer(QMessageBox::Yes, [&world, &secondAnswer] {
            QVERIFY(world.Server().Control(nlohmann::json::parse(secondAnswer.toStdString())));
        });
        driver.AnswerAnyWith(QMessageBox::Ok);
        CLoginDlg dialog(true);
        dialog.open();
        QTRY_COMPARE(driver.Texts(), (QStringList{kOffer, message}));
        QTRY_VERIFY(!LockHeld());

        QCOMPARE(world.CallsOf("global.version"), 2);
        QVERIFY(dialog.isVisible());
        QVERIFY(Child<QProgressBar>(dialog, "progress")->isHidden());
        QCOMPARE(Child<QLabel>(dialog, "status")->text(), QString());
        QCOMPARE(dialog.maximumSize(), QSize(483, 269));
        QVERIFY(Child<QPushButton>(dialog, "loginButton")->isEnabled());
        QVERIFY(Child<QPushButton>(dialog, "netSetupButton")->isEnabled());
        QCOMPARE(PackageRequests(world), 0);
        // The update stopped before it touched the folder.
        QVERIFY(QFile::exists("Update/old.bin"));

        // Needed after the row with 503, where the login would fail as well.
        QVERIFY(world.Server().Control({{"http_error", 0}}));
        LogInAsDemo(dialog);
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
    }

    void updateFloorIsTheHigherOfBuiltAndConfiguredVersion_data()
    {
        QTest::addColumn<QString>("configured");
        QTest::addColumn<QString>("offered");
        QTest::addColumn<bool>("asked");
        QTest::addColumn<bool>("started");
        const auto v = [](int delta) { return QString::fromStdString(BuiltPlus(delta)); };
        // With a build of 1.2.200, the file says 1.2.80 and the offer 1.2.180: newer than the file
        // but below the build, so nothing is offered.
        QTest::newRow("stale file, offer below this build") << v(-120) << v(-20) << false << false;
        QTest::newRow("stale file, offer above this build") << v(-120) << v(1) << true << true;
        // Here the file is the floor: the offer is 30 above the build but 50 below the file.
        QTest::newRow("file above this build, offer between") << v(80) << v(30) << false << false;
        QTest::newRow("file above this build, offer above it") << v(80) << v(81) << true << true;
        // Nothing configured offers whatever the server names; the package check still holds.
        QTest::newRow("nothing configured, offer below this build") << QString() << v(-20) << true << false;
    }

    void updateFloorIsTheHigherOfBuiltAndConfiguredVersion()
    {
        QFETCH(QString, configured);
        QFETCH(QString, offered);
        QFETCH(bool, asked);
        QFETCH(bool, started);
        Release release;
        const std::string version = offered.toStdString();
        // Signed for the offered version, so in the row with asked but not started the signature
        // itself is good and the version is what fails.
        release.Publish("setup.sh", release.Script(), release.Sign(release.Script(), version));
        LoginWorld world(release.ServerArguments("setup.sh", version),
                         release.Config(Release::Signer::Key, configured.toStdString()));
        ModalUser driver;
        driver.Answer(QMessageBox::Yes);
        driver.AnswerAnyWith(QMessageBox::Ok);
        CLoginDlg dialog(true);
        dialog.open();
        QTRY_VERIFY(dialog.IsOpeningSettled());

        // Started, asked and then refused, or not asked at all; in the last case
        // IsOpeningSettled() has already shown that the opening is over.
        if (started) {
            QTRY_VERIFY(QFile::exists(QString::fromStdString(release.Marker())));
            QTRY_VERIFY(dialog.isHidden());
            QCOMPARE(driver.Texts(), QStringList{kOffer});
        } else if (asked) {
            QTRY_COMPARE(driver.Texts(), (QStringList{kOffer, Utf8("更新包校验失败，请联系管理员。")}));
            QVERIFY(!QFile::exists(QString::fromStdString(release.Marker())));
            QVERIFY(!QFile::exists("Update/setup.sh"));
        } else {
            QCOMPARE(driver.Texts(), QStringList());
            QCOMPARE(PackageRequests(world), 0);
        }
        QTRY_VERIFY(!LockHeld());
        dialog.reject();
    }

    // The server holds back one answer for 60 seconds; stalledPath is the request by which the
    // case sees that the wait has begun.
    void openingWaitsOnTheServerWithoutHoldingTheDialog_data()
    {
        QTest::addColumn<QByteArray>("stall");
        QTest::addColumn<QString>("stalledPath");
        QTest::newRow("version check") << QByteArray(R"({"delay": 60})") << "/cbs/interface.php";
        QTest::newRow("background picture") << QByteArray(R"({"bgimg_delay": 60})") << "/bgimg/login-blue.png";
    }

    // The user may type while the server keeps the opening waiting, and closing ends it at
    // once, with nothing said and nothing half-fetched kept.
    void openingWaitsOnTheServerWithoutHoldingTheDialog()
    {
        QFETCH(QByteArray, stall);
        QFETCH(QString, stalledPath);
        LoginWorld world({}, "[ConfigData]\nLocalVersion=1.17.10120\n");
        QVERIFY(world.Server().Control(nlohmann::json::parse(stall.toStdString())));
        ModalUser driver;
        driver.AnswerAnyWith(QMessageBox::Ok);

        // On the heap so that its destruction falls into the timed part below.
        auto dialog = std::make_unique<CLoginDlg>(true);
        QElapsedTimer clock;
        clock.start();
        dialog->open();
        // open() must return without waiting for the server's 60 seconds.
        QVERIFY2(clock.elapsed() < 3000, qPrintable(QString::number(clock.elapsed())));
        QTRY_COMPARE(world.RequestsTo(stalledPath.toStdString()), 1);
        // Watched after the request has arrived, so the 800 ms lie inside the wait.
        const qint64 stalled = LongestStall(800);
        QVERIFY2(stalled < 1500, qPrintable(QString::number(stalled)));
        QTest::keyClicks(Child<QLineEdit>(*dialog, "account"), "demo");
        QCOMPARE(Child<QLineEdit>(*dialog, "account")->text(), QString("demo"));
        // Still waiting, so the typing above took place during the stall.
        QVERIFY(!dialog->IsOpeningSettled());

        clock.restart();
        QTest::mouseClick(Child<QPushButton>(*dialog, "closeButton"), Qt::LeftButton);
        QCOMPARE(dialog->result(), int(QDialog::Rejected));
        dialog.reset();
        QVERIFY2(clock.elapsed() < 5000, qPrintable(QString::number(clock.elapsed())));
        // Gives a late reply or a queued box the chance to show up before the next checks.
        QTest::qWait(100);
        QCOMPARE(driver.Texts(), QStringList());
        QCOMPARE(QDir("bgImg").entryList(QDir::Files | QDir::Hidden), QStringList());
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
        QTRY_VERIFY(dialog.IsOpeningSettled());
        QVERIFY(driver.Done());
        QVERIFY(!LockHeld());
        QVERIFY(!Child<QProgressBar>(dialog, "progress")->isVisible());
        LogInAsDemo(dialog);
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        // No second check, as that one belongs to an accepted update.
        QCOMPARE(world.CallsOf("global.version"), 1);
        QCOMPARE(world.RequestsTo("/update/setup.sh"), 0);
    }

    void sameVersionOffersNothing()
    {
        // The server runs with its default version, which must not be newer than the one
        // configured here.
        LoginWorld world({}, "[ConfigData]\nLocalVersion=1.17.10120\n");
        ModalUser driver;
        driver.AnswerAnyWith(QMessageBox::No);
        CLoginDlg dialog(true);
        dialog.open();
        QTRY_VERIFY(dialog.IsOpeningSettled());
        QCOMPARE(driver.Texts(), QStringList());
        QCOMPARE(world.CallsOf("global.version"), 1);
        dialog.reject();
    }

    void emptyLocalVersionOffersTheUpdate()
    {
        // Without a configuration text the local version is empty, and then the offer does not
        // depend on a comparison.
        LoginWorld world;
        QVERIFY(CConfigData::GetInstance()->GetLocalVersion().empty());
        ModalUser driver;
        driver.Answer(QMessageBox::No);
        CLoginDlg dialog(true);
        dialog.open();
        QTRY_VERIFY(dialog.IsOpeningSettled());
        QCOMPARE(driver.Texts(), QStringList{kOffer});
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
        // 9.0.0 would be offered if the check worked, so a missing offer is due to the failure.
        LoginWorld world({"--server-version", "9.0.0"}, "[ConfigData]\nLocalVersion=1.17.10120\n");
        QVERIFY(world.Server().Control(nlohmann::json::parse(control.toStdString())));
        if (serverDown) {
            // Points the client at a port where no server is expected to answer; the interface
            // address is composed anew, as it derives from the saved one.
            CConfigData::SaveServerUrl("127.0.0.1:1");
            CConfigData::ComposeInterfaceUrl();
        }
        ModalUser driver;
        driver.AnswerAnyWith(QMessageBox::Ok);
        CLoginDlg dialog(true);
        dialog.open();
        QTRY_VERIFY(dialog.IsOpeningSettled());
        // A list of one: the failure is reported once and the offer does not follow.
        QCOMPARE(driver.Texts(), QStringList{Utf8("服务器连接异常！")});
        QCOMPARE(driver.Titles(), QStringList{"Brenvik"});
        QVERIFY(!Child<QProgressBar>(dialog, "progress")->isVisible());
        dialog.reject();
    }
};

VELMO_GUI_TEST(ClientUpdateTest);

#include "ClientUpdateTest.moc"
