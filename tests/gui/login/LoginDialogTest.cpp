/*
 * Drives the login dialog with key presses and mouse clicks and then checks what the user sees,
 * what the configuration file holds and which requests arrived. A case sets up a LoginWorld before
 * its dialog, because the dialog works from the current folder, the loaded configuration and the
 * demo server prepared there. That configuration sits in process-wide singletons, so the tests
 * read results from them and reload or recompose them when the file or address changes. A click
 * that opens a modal window returns after that window has closed, so the answers are queued on a
 * ModalUser before the click.
 */
#include "ChildWidget.h"
#include "ClientTestProcess.h"
#include "LoginWorld.h"
#include "ModalUser.h"

#include "app/RunningInstance.h"
#include "libs/UserMessage.h"
#include "login/LoginDlg.h"
#include "login/NetSetupDialog.h"
#include "platform/SystemPaths.h"
#include "protocol/ReplyInfo.h"

#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>

#include <nlohmann/json.hpp>

namespace {

QString Utf8(const char* text) { return QString::fromUtf8(text); }

// Replaces the whole content of a field, so a stored account does not stay in front of the new
// text. ASCII goes in as key presses, since this keyClick overload takes one char; other
// characters arrive as committed input method text.
void Type(QWidget& dialog, const char* field, const QString& text)
{
    QLineEdit* edit = Child<QLineEdit>(dialog, field);
    // Select and delete happen even for an empty text: the loop then does nothing and the field
    // ends empty, which is what the rows with an empty account or password rely on.
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Backspace);
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i].unicode() < 0x80) {
            QTest::keyClick(edit, text[i].toLatin1());
            continue;
        }
        // What an input method hands over once a character is chosen: a character beyond
        // the Basic Multilingual Plane as its two halves at once.
        const qsizetype length = text[i].isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
        QInputMethodEvent composed;
        composed.setCommitString(text.mid(i, length));
        QApplication::sendEvent(edit, &composed);
        // Skips the second half of a pair. For "王𠀀明", four UTF-16 units, i takes the values 0, 1
        // and 3: at 1 the length is 2, so i becomes 2 here and 3 by the loop's own step.
        i += length - 1;
    }
}

// Events are delivered directly, so the button's handler has run when this returns, including any
// nested event loop it entered for a modal window.
void Click(QWidget& dialog, const char* button) { QTest::mouseClick(Child<QPushButton>(dialog, button), Qt::LeftButton); }

// The value of key in section of the configuration text, or null when absent.
QByteArray ConfigValue(const QByteArray& text, const QByteArray& section, const QByteArray& key)
{
    // Set anew at each line starting with '[', so a key of the same name in another section is
    // passed over. The first match wins, and the "=" in the comparison keeps "ServerUrl" from
    // matching a longer key that starts the same way. The value comes back as raw bytes, in the
    // file's encoding.
    bool inSection = false;
    for (QByteArray line : text.split('\n')) {
        line = line.trimmed();
        if (line.startsWith('['))
            inSection = line == "[" + section + "]";
        else if (inSection && line.startsWith(key + "="))
            return line.mid(key.size() + 1);
    }
    // A null QByteArray compares equal to an empty one, so QCOMPARE alone does not tell a missing
    // key from a key without a value.
    return {};
}

} // namespace

class LoginDialogTest : public QObject {
    Q_OBJECT
private slots:
    // Qt Test runs this pair around every test function, and for a data-driven one around every
    // row.
    void init() { ClientTestProcess::StartCase(); }
    void cleanup() { ClientTestProcess::EndCase(); }

    void successfulLoginStoresAccountAndKeepsSessionInMemory()
    {
        LoginWorld world;
        ModalUser driver;
        // An unexpected message box would keep exec() from returning. Answered this way it closes,
        // and its text shows up in the check after exec().
        driver.AnswerAnyWith(QMessageBox::Ok);
        CLoginDlg dialog(false);
        // exec() blocks, so the input is scheduled first and runs once the dialog's own event loop
        // has started.
        QTimer::singleShot(0, &dialog, [&dialog] {
            QCOMPARE(dialog.focusWidget(), Child<QLineEdit>(dialog, "account"));
            Type(dialog, "account", Utf8("张三"));
            Type(dialog, "password", Utf8("密码123"));
            Click(dialog, "loginButton");
        });
        QCOMPARE(dialog.exec(), int(QDialog::Accepted));
        QVERIFY(driver.Texts().isEmpty());

        // The server answers with an object that maps session id to account, so the key of its
        // single entry is the id the client must hold.
        const nlohmann::json sessions = nlohmann::json::parse(world.Server().Get("/control/sessions").body);
        QCOMPARE(sessions.size(), std::size_t(1));
        const std::string sid = sessions.begin().key();
        QCOMPARE(sessions.begin().value().get<std::string>(), std::string("张三"));
        QCOMPARE(CConfigData::GetInstance()->GetSessionId(), sid);

        const QByteArray config = LoginWorld::ConfigText();
        // The expected bytes are compared undecoded, which also pins the encoding the account is
        // written in.
        QCOMPARE(ConfigValue(config, "RunTimeInfo", "UserName"), QByteArray("\xD5\xC5\xC8\xFD")); // GBK
        QCOMPARE(ConfigValue(config, "ServerUrlInfo", "InterfaceName"), QByteArray("cbs/interface.php"));
        QVERIFY(!config.contains(QByteArray::fromStdString(sid)));
        // Four bytes are enough: the password typed above, 密码123, starts with them in GBK.
        QVERIFY(!config.contains("\xC3\xDC\xC2\xEB")); // 密码 in GBK

        REPLY_INFO reply;
        // The reply text must still be available after the dialog has closed, and must parse to
        // the same session id.
        QVERIFY(ParseReply(dialog.ReplyText(), reply));
        QVERIFY(reply.result);
        QCOMPARE(reply.sid, sid);
        QVERIFY(!reply.menus.empty());

        // The next start reads the file again and offers the account.
        CIniFile::GetInstance().SetFileName("VelmoConfig.cfg");
        // Without reading the file again, the account could come from values still in memory and
        // the check would prove nothing about the file. The order is that of LoginWorld: file
        // name, Load, then LoadFromFile.
        QVERIFY(CIniFile::GetInstance().Load());
        CConfigData::LoadFromFile();
        CLoginDlg next(false);
        next.open();
        QCOMPARE(Child<QLineEdit>(next, "account")->text(), Utf8("张三"));
        QCOMPARE(Child<QLineEdit>(next, "password")->text(), QString());
        // With an account filled in, focus moves on to the password; in the first dialog above,
        // with none stored, it started in the account field.
        QCOMPARE(next.focusWidget(), Child<QLineEdit>(next, "password"));
        next.reject();
    }

    void openingShowsStoredAccountAndVersion()
    {
        // The extra text is appended to the server's own configuration, so it has to open its
        // sections itself.
        LoginWorld world({}, "[RunTimeInfo]\nUserName=\xC0\xEE\xCB\xC4\n[ConfigData]\nLocalVersion=1.17.10120\n"); // 李四 in GBK
        CLoginDlg dialog(false);
        dialog.open();
        QCOMPARE(Child<QLineEdit>(dialog, "account")->text(), Utf8("李四"));
        QCOMPARE(dialog.focusWidget(), Child<QLineEdit>(dialog, "password"));
        QCOMPARE(Child<QLineEdit>(dialog, "password")->echoMode(), QLineEdit::Password);
        QLabel* version = Child<QLabel>(dialog, "version");
        QCOMPARE(version->text(), QString("V1.17.10120"));
        QCOMPARE(version->palette().color(QPalette::WindowText), QColor(170, 170, 170));
        QCOMPARE(dialog.windowTitle(), QString("Brenvik"));
        QVERIFY(!(dialog.windowFlags() & Qt::WindowSystemMenuHint));
        QCOMPARE(dialog.size(), QSize(483, 269));
        // QDialog passes Enter to its default button, which is one way the Return key in the
        // password field can start a login.
        QVERIFY(Child<QPushButton>(dialog, "loginButton")->isDefault());
        QVERIFY(!Child<QWidget>(dialog, "progress")->isVisible());
        QVERIFY(!Child<QWidget>(dialog, "status")->isVisible());
        dialog.reject();
    }

    void failedAttemptsKeepTheAccountAndAllowAnotherTry_data()
    {
        // Each row must supply its values in this column order, and QFETCH in the test must use
        // the same names and types.
        QTest::addColumn<QString>("account");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QByteArray>("control");
        QTest::addColumn<bool>("serverDown");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("focus");
        QTest::addColumn<QString>("passwordAfter");
        QTest::addColumn<int>("logins"); // login requests that reach the server, the account as typed

        const QString serverError = Utf8("服务器连接异常！");
        // The one row where the password survives, with focus on the account. In the rows below
        // the password field ends empty and has the focus, whatever the cause of the failure.
        QTest::newRow("empty account") << "" << "demo123" << QByteArray("{}") << false
                                       << Utf8("账号不能为空！") << "account" << "demo123" << 0;
        QTest::newRow("empty password") << "demo" << "" << QByteArray("{}") << false
                                        << Utf8("密码不能为空！") << "password" << "" << 0;
        QTest::newRow("wrong password") << "demo" << "wrong" << QByteArray("{}") << false
                                        << Utf8("账号或密码错误！") << "password" << "" << 1;
        // Blanks count as an account and are not trimmed: the request must carry all three, as the
        // comparison with the typed account shows.
        QTest::newRow("account of blanks is sent") << "   " << "demo123" << QByteArray("{}") << false
                                                   << Utf8("账号或密码错误！") << "password" << "" << 1;
        QTest::newRow("refused with a remark") << "demo" << "demo123" << QByteArray(R"({"refuse_login": "账号已停用"})")
                                               << false << Utf8("账号已停用") << "password" << "" << 1;
        // Storage is limited to GBK but display is not: a remark converted to GBK on its way to
        // the message box would lose characters here.
        QTest::newRow("remark beyond GBK shown whole")
            << "demo" << "demo123" << QByteArray(R"({"refuse_login": "𠀀 䶮 😀 naïve ½"})") << false
            << Utf8("𠀀 䶮 😀 naïve ½") << "password" << "" << 1;
        // GBK cannot store these: the server would read '?' for them, so nothing is sent.
        const QString unstorable = Utf8("账号或密码含有无法识别的字符");
        // Focus goes to the password even though the account is at fault, since the message covers
        // both fields.
        QTest::newRow("account beyond GBK refused") << Utf8("王𠀀明") << "demo123" << QByteArray("{}") << false
                                                    << unstorable << "password" << "" << 0;
        QTest::newRow("password beyond GBK refused") << "demo" << Utf8("密码😀") << QByteArray("{}") << false
                                                     << unstorable << "password" << "" << 0;
        // The server's text as it stands: no markup, no links.
        QTest::newRow("refused with markup and a link")
            << "demo" << "demo123" << QByteArray(R"({"refuse_login": "<b>账号已停用</b><a href='http://127.0.0.1/'>详情</a>"})")
            << false << Utf8("<b>账号已停用</b><a href='http://127.0.0.1/'>详情</a>") << "password" << "" << 1;
        // An empty remark still refuses the login, but gives nothing to show, so the general
        // server message takes its place.
        QTest::newRow("refused without a remark") << "demo" << "demo123" << QByteArray(R"({"refuse_login": ""})")
                                                  << false << serverError << "password" << "" << 1;
        QTest::newRow("reply not JSON") << "demo" << "demo123" << QByteArray(R"({"not_json": true})") << false
                                        << serverError << "password" << "" << 1;
        // The request does arrive before the server answers with the error, hence one login,
        // unlike the row for a server that is down.
        QTest::newRow("HTTP error") << "demo" << "demo123" << QByteArray(R"({"http_error": 500})") << false
                                    << serverError << "password" << "" << 1;
        QTest::newRow("server down") << "demo" << "demo123" << QByteArray("{}") << true
                                     << serverError << "password" << "" << 0;
    }

    void failedAttemptsKeepTheAccountAndAllowAnotherTry()
    {
        QFETCH(QString, account);
        QFETCH(QString, password);
        QFETCH(QByteArray, control);
        QFETCH(bool, serverDown);
        QFETCH(QString, message);
        QFETCH(QString, focus);
        QFETCH(QString, passwordAfter);
        QFETCH(int, logins);

        LoginWorld world;
        QVERIFY(world.Server().Control(nlohmann::json::parse(control.toStdString())));
        // Kept for the second attempt, which has to reach the demo server again after serverDown
        // has redirected the client.
        const std::string workingServer = CConfigData::GetInstance()->GetServerUrl();
        const std::string sessionBefore = CConfigData::GetInstance()->GetSessionId();
        if (serverDown) {
            // Only the client's address changes; the demo server keeps running, so its requests
            // can still be counted and must come to 0. The interface address is derived from the
            // server address and has to be composed again after each change.
            CConfigData::SaveServerUrl("127.0.0.1:1");
            CConfigData::ComposeInterfaceUrl();
        }

        CLoginDlg dialog(false);
        dialog.open();
        Type(dialog, "account", account);
        Type(dialog, "password", password);
        ModalUser driver;
        Qt::TextFormat format = Qt::AutoText;
        // The format can be read only while the box is open, so it is taken before the button is
        // pressed. The variable starts as AutoText, which is not the expected value, so a callback
        // that did not run fails the comparison.
        driver.Answer(QMessageBox::Ok, [&format] {
            format = static_cast<QMessageBox*>(QApplication::activeModalWidget())->textFormat();
        });
        Click(dialog, "loginButton");
        QVERIFY(driver.Done());
        QCOMPARE(driver.Texts(), QStringList{message});
        // With AutoText, the row with markup would be rendered as rich text with a link instead of
        // showing its tags.
        QCOMPARE(format, Qt::PlainText);
        QCOMPARE(driver.Titles(), QStringList{"Brenvik"});
        QVERIFY(dialog.isVisible());
        QCOMPARE(Child<QLineEdit>(dialog, "account")->text(), account);
        QCOMPARE(Child<QLineEdit>(dialog, "password")->text(), passwordAfter);
        QCOMPARE(dialog.focusWidget(), Child<QLineEdit>(dialog, focus.toLatin1().constData()));
        QCOMPARE(CConfigData::GetInstance()->GetSessionId(), sessionBefore);
        // The account is written to the file after a successful login, not after an attempt.
        QVERIFY(!LoginWorld::ConfigText().contains("UserName"));
        QCOMPARE(world.CallsOf("user.login"), logins);
        // Counts logins whose user value is exactly the typed account; the "&" on both sides rules
        // out longer or shortened values. Equal to the count above, it shows that no login went
        // out with an altered account.
        int sentAsTyped = 0;
        for (const std::string& body : world.Server().InterfaceBodies())
            sentAsTyped += body.find("func=user.login&") != std::string::npos
                && body.find("&user=" + account.toStdString() + "&") != std::string::npos;
        QCOMPARE(sentAsTyped, logins);

        // Nothing limits the attempts: with the server sound again the next one succeeds.
        QVERIFY(world.Server().Control({{"refuse_login", nullptr}, {"not_json", false}, {"http_error", 0}}));
        // For rows with a working server this saves the same address again; after serverDown it
        // undoes the redirection.
        CConfigData::SaveServerUrl(workingServer.c_str());
        CConfigData::ComposeInterfaceUrl();
        Type(dialog, "account", "demo");
        Type(dialog, "password", "demo123");
        Click(dialog, "loginButton");
        // The dialog was shown with open(), so there is no exec() value to check; the result is
        // already set because the login finishes within the click.
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QVERIFY(!dialog.isVisible());
    }

    void closeAndEscapeEndRejected_data()
    {
        QTest::addColumn<bool>("escape");
        QTest::newRow("close button") << false;
        QTest::newRow("escape key") << true;
    }

    void closeAndEscapeEndRejected()
    {
        QFETCH(bool, escape);
        LoginWorld world;
        CLoginDlg dialog(false);
        QTimer::singleShot(0, &dialog, [&dialog, escape] {
            Type(dialog, "account", "demo");
            // The key goes to the line edit, which leaves Escape to its parent, and QDialog turns
            // it into a rejection.
            if (escape)
                QTest::keyClick(Child<QLineEdit>(dialog, "account"), Qt::Key_Escape);
            else
                Click(dialog, "closeButton");
        });
        QCOMPARE(dialog.exec(), int(QDialog::Rejected));
        QCOMPARE(world.CallsOf("user.login"), 0);
    }

    void enterInThePasswordFieldLogsIn()
    {
        LoginWorld world;
        CLoginDlg dialog(false);
        QTimer::singleShot(0, &dialog, [&dialog] {
            Type(dialog, "account", "demo");
            Type(dialog, "password", "demo123");
            QTest::keyClick(Child<QLineEdit>(dialog, "password"), Qt::Key_Return);
        });
        QCOMPARE(dialog.exec(), int(QDialog::Accepted));
        // Exactly one: Return could otherwise act through both the field and the default button
        // and send the login twice.
        QCOMPARE(world.CallsOf("user.login"), 1);
    }

    void serverAddressChangeSendsTheNextLoginThere()
    {
        LoginWorld world;
        // A second server running beside the first, so the test can tell which of the two receives
        // the login.
        DemoServer other;
        const QByteArray configBefore = LoginWorld::ConfigText();
        const std::string urlBefore = CConfigData::GetInstance()->GetInterfaceUrl();

        CLoginDlg dialog(false);
        dialog.open();
        Type(dialog, "account", "demo");
        Type(dialog, "password", "demo123");

        // Cancel changes nothing, even after editing; OK with an empty address neither.
        ModalUser driver;
        QString offered;
        // The two steps are used in order, one for each click on the network button below. What
        // the first one reads is compared after the clicks.
        driver.Then<CNetSetupDialog>([&offered](CNetSetupDialog* setup) {
            QCOMPARE(setup->windowTitle(), Utf8("网络设置"));
            offered = Child<QLineEdit>(*setup, "serverAddress")->text();
            Type(*setup, "serverAddress", "10.0.0.1:80");
            Click(*setup, "cancelButton");
        });
        driver.Then<CNetSetupDialog>([](CNetSetupDialog* setup) {
            Type(*setup, "serverAddress", "");
            Click(*setup, "okButton");
        });
        Click(dialog, "netSetupButton");
        Click(dialog, "netSetupButton");
        QVERIFY(driver.Done());
        QCOMPARE(offered, QString::fromStdString(world.Server().Address()));
        // The whole file is compared, so a cancelled or empty entry may not alter any other
        // setting either.
        QCOMPARE(LoginWorld::ConfigText(), configBefore);
        QCOMPARE(CConfigData::GetInstance()->GetInterfaceUrl(), urlBefore);

        driver.Then<CNetSetupDialog>([&other](CNetSetupDialog* setup) {
            Type(*setup, "serverAddress", QString::fromStdString(other.Address()));
            Click(*setup, "okButton");
        });
        Click(dialog, "netSetupButton");
        QVERIFY(driver.Done());
        QCOMPARE(ConfigValue(LoginWorld::ConfigText(), "ServerUrlInfo", "ServerUrl"),
                 QByteArray::fromStdString(other.Address()));
        QCOMPARE(CConfigData::GetInstance()->GetInterfaceUrl(), other.InterfaceUrl());

        Click(dialog, "loginButton");
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QCOMPARE(world.CallsOf("user.login"), 0);
        // One body in total, so the login came without any further interface call.
        QCOMPARE(other.InterfaceBodies().size(), std::size_t(1));
        QVERIFY(other.InterfaceBodies().front().find("func=user.login") != std::string::npos);
    }

    // The dialog keeps the scheme as typed; the system's authorities do not know the demo's,
    // so the login is refused with the host named and nothing reaches the server.
    void httpsAddressIsKeptAndAnUnknownCertificateRefused()
    {
        LoginWorld world;
        DemoServer secure({"--https"});
        // Address() carries no scheme, so it is put in front here, and must come back unchanged
        // from the dialog and the file.
        const QString address = QString::fromStdString("https://" + secure.Address());
        CLoginDlg dialog(false);
        dialog.open();
        Type(dialog, "account", "demo");
        Type(dialog, "password", "demo123");

        ModalUser driver;
        QString offered;
        driver.Then<CNetSetupDialog>([&address](CNetSetupDialog* setup) {
            Type(*setup, "serverAddress", address);
            Click(*setup, "okButton");
        });
        // Opens the settings a second time just to read what they offer; Cancel leaves the saved
        // address as it is.
        driver.Then<CNetSetupDialog>([&offered](CNetSetupDialog* setup) {
            offered = Child<QLineEdit>(*setup, "serverAddress")->text();
            Click(*setup, "cancelButton");
        });
        Click(dialog, "netSetupButton");
        Click(dialog, "netSetupButton");
        QVERIFY(driver.Done());
        QCOMPARE(offered, address);
        QCOMPARE(ConfigValue(LoginWorld::ConfigText(), "ServerUrlInfo", "ServerUrl"), address.toUtf8());
        QCOMPARE(CConfigData::GetInstance()->GetInterfaceUrl(), secure.InterfaceUrl());

        driver.Answer(QMessageBox::Ok);
        Click(dialog, "loginButton");
        QVERIFY(driver.Done());
        // Network dialogs leave no text in the driver, so the list holds this one message. It
        // names the host without the port.
        QCOMPARE(driver.Texts(), QStringList{Utf8("服务器 127.0.0.1 的证书未通过验证，已拒绝连接。")});
        QVERIFY(dialog.isVisible());
        QVERIFY(secure.InterfaceBodies().empty());
        dialog.reject();
    }

    void draggingTheSurfaceMovesTheWindow()
    {
        LoginWorld world;
        CLoginDlg dialog(false);
        dialog.open();
        // Before the window is exposed the window system may still place it, and the start
        // position would be wrong.
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        const QPoint start = dialog.pos();
        QTest::mousePress(&dialog, Qt::LeftButton, {}, QPoint(20, 20));
        QTest::mouseMove(&dialog, QPoint(60, 50));
        // The pointer goes from (20, 20) to (60, 50), so the window must shift by (40, 30). The
        // check is repeated because a move can take effect with a delay.
        QTRY_COMPARE(dialog.pos(), start + QPoint(40, 30));
        QTest::mouseRelease(&dialog, Qt::LeftButton, {}, QPoint(60, 50));
        QTest::mouseMove(&dialog, QPoint(100, 100));
        // The position is already the expected one, so a repeated check would pass at once; the
        // pause gives a wrong late move time to show.
        QTest::qWait(50);
        QCOMPARE(dialog.pos(), start + QPoint(40, 30));
        dialog.reject();
    }

    void secondStartRaisesTheLoginDialog()
    {
        LoginWorld world;
        RunningInstance instance(UserMessage::Title(), SystemPaths::UserTempFolder());
        // This process plays the first client, so it must be listening before the second one
        // starts.
        QVERIFY(instance.Listen());
        CLoginDlg dialog(false);
        dialog.open();
        QCOMPARE(dialog.property("Brenvik").toInt(), 0x1111);
        dialog.showMinimized();
        QTRY_VERIFY(dialog.isMinimized());

        QProcess second;
        // The second client starts in the folder that holds this test's configuration file.
        second.setWorkingDirectory(world.Folder());
        second.start(VELMO_BINARY_DIR "/src/app/velmo", {});
        QVERIFY(second.waitForStarted());
        // Waits with the event loop running: blocking in waitForFinished would keep this process
        // from handling what the second one sends. An exit code of 0 then shows that the second
        // client ended normally.
        QTRY_VERIFY_WITH_TIMEOUT(second.state() == QProcess::NotRunning, 20000);
        QCOMPARE(second.exitCode(), 0);
        QTRY_VERIFY(!dialog.isMinimized());
        QVERIFY(dialog.isVisible());
        dialog.reject();
    }
};

VELMO_GUI_TEST(LoginDialogTest);

#include "LoginDialogTest.moc"
