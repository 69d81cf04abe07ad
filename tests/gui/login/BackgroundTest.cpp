/*
 * Checks which picture the login dialog shows behind its controls, the one named by the server or
 * the built-in one, and what becomes of the bgImg folder. A case starts a LoginWorld with the
 * picture's name, opens the dialog, waits until IsOpeningSettled() and compares a grab of the
 * dialog with the expected file stretched to the same size. The server's request counts tell a
 * download from a reuse. Paths are relative, so the cases and the client share the working
 * directory.
 */
#include "ClientTestProcess.h"
#include "LoginWorld.h"
#include "ModalUser.h"

#include "login/LoginDlg.h"

#include <QFileInfo>
#include <QImage>

#include <cstdlib>

namespace {

// Points for the comparison; they must lie inside the dialog, so its size limits them to what a
// grab contains.
const QPoint kSamples[] = {{10, 10}, {100, 200}, {300, 30}, {470, 260}};

QImage Shown(CLoginDlg& dialog) { return dialog.grab().toImage(); }

QImage Stretched(const QString& file, const QSize& size)
{
    return QImage(file).scaled(size, Qt::IgnoreAspectRatio, Qt::FastTransformation);
}

bool SameAt(const QImage& a, const QImage& b, QPoint at)
{
    const QColor x = a.pixelColor(at);
    const QColor y = b.pixelColor(at);
    // Six steps per channel are allowed for: 120 against 126 is the same, 120 against 127 is not.
    return std::abs(x.red() - y.red()) <= 6 && std::abs(x.green() - y.green()) <= 6 && std::abs(x.blue() - y.blue()) <= 6;
}

bool Looks(const QImage& shown, const QImage& expected)
{
    // One point that differs is enough for false.
    for (const QPoint& at : kSamples) {
        if (!SameAt(shown, expected, at))
            return false;
    }
    return true;
}

void WriteFile(const QString& path, const QByteArray& content)
{
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(content);
}

} // namespace

class BackgroundTest : public QObject {
    Q_OBJECT
private slots:
    void init() { ClientTestProcess::StartCase(); }
    void cleanup() { ClientTestProcess::EndCase(); }

    void pictureIsDownloadedOnceAndReused()
    {
        LoginWorld world({"--bgimg", "login-blue.png"}, "[ConfigData]\nLocalVersion=1.17.10120\n");
        QDir().mkpath("bgImg/keep");
        WriteFile("bgImg/old.png", "old");
        WriteFile("bgImg/keep/inner.png", "inner");

        for (int opening = 1; opening <= 2; ++opening) {
            CLoginDlg dialog(true);
            dialog.open();
            QTRY_VERIFY(dialog.IsOpeningSettled());
            QVERIFY(QFile::exists("bgImg/login-blue.png"));
            const QImage server = Stretched("bgImg/login-blue.png", dialog.size());
            const QImage builtIn = Stretched(":/login/login-background.png", dialog.size());
            // The two pictures must differ at a sample point, or the next check would also pass
            // with the built-in one.
            QVERIFY(!Looks(server, builtIn));
            QVERIFY(Looks(Shown(dialog), server));
            dialog.reject();
        }
        // Two openings, one download: the second took the file from bgImg, though it asked for the
        // version again.
        QCOMPARE(world.RequestsTo("/bgimg/login-blue.png"), 1);
        QCOMPARE(world.CallsOf("global.version"), 2);
        // Old files go, but folders inside bgImg and their content stay.
        QVERIFY(!QFile::exists("bgImg/old.png"));
        QVERIFY(QFile::exists("bgImg/keep/inner.png"));
    }

    void unusablePictureShowsTheBuiltInOne_data()
    {
        QTest::addColumn<QString>("bgimg");
        QTest::addColumn<bool>("checkForUpdate");
        QTest::addColumn<int>("downloads");
        QTest::addColumn<bool>("oldFileKept");

        QTest::newRow("not an image") << "broken-picture.png" << true << 1 << false;
        QTest::newRow("missing on the server") << "absent.gif" << true << 1 << false;
        // No picture is asked for, yet the old file goes; the next three rows, whose names are no
        // plain file names, leave it alone.
        QTest::newRow("empty address") << "" << true << 0 << false;
        QTest::newRow("parent folder") << ".." << true << 0 << true;
        QTest::newRow("name with a colon") << "c:login-blue.png" << true << 0 << true;
        QTest::newRow("name with a backslash") << "x\\login-blue.png" << true << 0 << true;
        // Without a version check the client learns no picture name, so there is nothing to
        // download.
        QTest::newRow("re-login makes no version check") << "login-blue.png" << false << 0 << false;
    }

    void unusablePictureShowsTheBuiltInOne()
    {
        QFETCH(QString, bgimg);
        QFETCH(bool, checkForUpdate);
        QFETCH(int, downloads);
        QFETCH(bool, oldFileKept);

        LoginWorld world({"--bgimg", bgimg.toStdString()}, "[ConfigData]\nLocalVersion=1.17.10120\n");
        QDir().mkpath("bgImg/keep");
        WriteFile("bgImg/old.png", "old");
        WriteFile("bgImg/keep/inner.png", "inner");

        ModalUser driver;
        driver.AnswerAnyWith(QMessageBox::Ok);
        CLoginDlg dialog(checkForUpdate);
        dialog.open();
        QTRY_VERIFY(dialog.IsOpeningSettled());
        QVERIFY(driver.Texts().isEmpty());
        QVERIFY(Looks(Shown(dialog), Stretched(":/login/login-background.png", dialog.size())));
        dialog.reject();
        // Nothing unusable is kept as if it were the picture.
        QVERIFY(!QFileInfo("bgImg/" + bgimg).isFile());

        QCOMPARE(world.RequestsTo("/bgimg/" + bgimg.toStdString()), downloads);
        QCOMPARE(world.CallsOf("global.version"), checkForUpdate ? 1 : 0);
        QCOMPARE(QFile::exists("bgImg/old.png"), oldFileKept);
        QVERIFY(QFile::exists("bgImg/keep/inner.png"));
    }

    // A download that is no picture is not kept, so the next opening fetches it again.
    void pictureThatIsNoPictureIsFetchedAgain()
    {
        LoginWorld world({"--bgimg", "broken-picture.png"}, "[ConfigData]\nLocalVersion=1.17.10120\n");
        for (int opening = 1; opening <= 2; ++opening) {
            CLoginDlg dialog(true);
            dialog.open();
            QTRY_VERIFY(dialog.IsOpeningSettled());
            // The count follows the opening: 1 after the first, 2 after the second.
            QCOMPARE(world.RequestsTo("/bgimg/broken-picture.png"), opening);
            // Hidden files are listed too, so a leftover under a dotted name would be found.
            QCOMPARE(QDir("bgImg").entryList(QDir::Files | QDir::Hidden), QStringList());
            QVERIFY(Looks(Shown(dialog), Stretched(":/login/login-background.png", dialog.size())));
            dialog.reject();
        }
    }
};

VELMO_GUI_TEST(BackgroundTest);

#include "BackgroundTest.moc"
