// The login dialog when "VelmoConfig.cfg" cannot be written: the user is told, and what
// was entered (the login, a new server address) holds for this run.
#include "ChildWidget.h"
#include "ClientTestProcess.h"
#include "LoginWorld.h"
#include "ModalUser.h"

#include "config/ConfigData.h"
#include "login/LoginDlg.h"
#include "login/NetSetupDialog.h"

#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTest>

namespace {

const char* const kWarning = "配置文件保存失败！";

// While it lives, not even root may replace the configuration file. Kept short: a test
// killed meanwhile would leave a file nobody can remove.
class ImmutableConfig {
public:
    // QProcess::execute gives a negative number when chattr cannot be started, so a missing tool
    // counts as not set, just like a refused flag. The path is relative: the working folder must
    // not change while the object lives, or the destructor would miss the file.
    ImmutableConfig() : m_set(Flag("+i")) {}
    ~ImmutableConfig() { Flag("-i"); }
    // A copy's destructor would clear the flag while the first object still counts on it.
    ImmutableConfig(const ImmutableConfig&) = delete;
    ImmutableConfig& operator=(const ImmutableConfig&) = delete;

    bool IsSet() const { return m_set; }

private:
    static bool Flag(const char* change) { return QProcess::execute("chattr", {change, "VelmoConfig.cfg"}) == 0; }

    bool m_set;
};

void Fill(QWidget& dialog, const char* field, const QString& text)
{
    QLineEdit* edit = Child<QLineEdit>(dialog, field);
    // keyClicks types into what the field already holds, so a prefilled value has to go first.
    edit->clear();
    QTest::keyClicks(edit, text);
}

void Click(QWidget& dialog, const char* button) { QTest::mouseClick(Child<QPushButton>(dialog, button), Qt::LeftButton); }

} // namespace

class UnwritableConfigTest : public QObject {
    Q_OBJECT
private slots:
    void init() { ClientTestProcess::StartCase(); }
    void cleanup() { ClientTestProcess::EndCase(); }

    void loginSaysSoAndGoesOn()
    {
        LoginWorld world;
        const QByteArray before = LoginWorld::ConfigText();
        ModalUser user;
        user.AnswerAnyWith(QMessageBox::Ok);
        CLoginDlg dialog(false);
        dialog.open();
        Fill(dialog, "account", "demo");
        Fill(dialog, "password", "demo123");
        {
            // The inner block lifts the flag right after the click, so the checks below and the
            // clean-up find a file that can be changed. QSKIP returns from the function and so
            // runs the destructor too.
            const ImmutableConfig immutable;
            if (!immutable.IsSet())
                QSKIP("this file system keeps no immutable flag (chattr)");
            Click(dialog, "loginButton");
        }
        QCOMPARE(user.Texts(), QStringList{QString::fromUtf8(kWarning)});
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QVERIFY(!CConfigData::GetInstance()->GetSessionId().empty());
        QCOMPARE(CConfigData::GetInstance()->GetUserNameA(), std::string("demo"));
        QCOMPARE(LoginWorld::ConfigText(), before);
    }

    void serverAddressSaysSoAndTheNextLoginGoesThere()
    {
        LoginWorld world;
        DemoServer other;
        const QByteArray before = LoginWorld::ConfigText();
        ModalUser user;
        user.AnswerAnyWith(QMessageBox::Ok);
        CLoginDlg dialog(false);
        dialog.open();
        // Registered before the click, because the setup dialog has to be answered while the click
        // is still being handled.
        user.Then<CNetSetupDialog>([&other](CNetSetupDialog* setup) {
            Fill(*setup, "serverAddress", QString::fromStdString(other.Address()));
            Click(*setup, "okButton");
        });
        {
            const ImmutableConfig immutable;
            if (!immutable.IsSet())
                QSKIP("this file system keeps no immutable flag (chattr)");
            Click(dialog, "netSetupButton");
        }
        QVERIFY(user.Done());
        QCOMPARE(user.Texts(), QStringList{QString::fromUtf8(kWarning)});
        QCOMPARE(LoginWorld::ConfigText(), before);
        // The new address is live in memory although the file still holds the old text.
        QCOMPARE(CConfigData::GetInstance()->GetInterfaceUrl(), other.InterfaceUrl());

        Fill(dialog, "account", "demo");
        Fill(dialog, "password", "demo123");
        Click(dialog, "loginButton");
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        // The first server gets no login and the second gets exactly one request, so the unsaved
        // address is what the login used.
        QCOMPARE(world.CallsOf("user.login"), 0);
        QCOMPARE(other.InterfaceBodies().size(), std::size_t(1));
    }
};

VELMO_GUI_TEST(UnwritableConfigTest);

#include "UnwritableConfigTest.moc"
