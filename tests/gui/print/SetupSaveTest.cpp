// The printer settings of the running client saved into "VelmoConfig.cfg": when the file
// cannot be written the user is told, the choice holds for this run, and the client goes
// on; when the file was edited meanwhile, the edits stay.
#include "ClientTestProcess.h"
#include "ClientWorld.h"
#include "ModalUser.h"
#include "app/VelmoApp.h"
#include "config/ConfigData.h"
#include "mainframe/MainFrame.h"
#include "services/gui/SetupDialog.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <memory>

class SetupSaveTest : public QObject {
    Q_OBJECT
public:
    explicit SetupSaveTest(CVelmoApp& app) : m_app(app) { m_user.AnswerAnyWith(QMessageBox::Ok); }

private:
    static QByteArray ConfigFile()
    {
        QFile file("VelmoConfig.cfg");
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // Not even root may replace an immutable file.
    static bool SetImmutable(bool immutable)
    {
        return QProcess::execute("chattr", {immutable ? "+i" : "-i", "VelmoConfig.cfg"}) == 0;
    }

    // Opens the printer settings from the menu, as the user does, picks LABEL and BILL for
    // labels and bills and saves.
    void ChoosePrintersInTheDialog(bool warningExpected)
    {
        m_user.Then<CSetupDialog>([](CSetupDialog* dialog) {
            auto* label = dialog->findChild<QComboBox*>("labelPrinter");
            label->setCurrentIndex(label->findText("LABEL"));
            auto* bill = dialog->findChild<QComboBox*>("billPrinter");
            bill->setCurrentIndex(bill->findText("BILL"));
            // Pressed once this step is over, so that the user can answer what it brings up.
            QTimer::singleShot(0, dialog, [dialog] {
                QTest::mouseClick(dialog->findChild<QPushButton*>("saveButton"), Qt::LeftButton);
            });
        });
        if (warningExpected)
            m_user.Ok();
        m_frame->findChild<QAction*>("setupAction")->trigger();
    }

    CVelmoApp& m_app;
    ModalUser m_user;
    std::unique_ptr<ClientWorld> m_world;
    QPointer<CMainFrame> m_frame;

private slots:
    void initTestCase()
    {
        m_world = std::make_unique<ClientWorld>(std::vector<std::string>{"--no-welcome"});
        m_frame = LoggedInMainFrame(m_app, m_user);
        QVERIFY(m_frame);
        QTRY_VERIFY(m_frame->isVisible());
    }

    void cleanup() { SetImmutable(false); }

    void savingPrinters_data()
    {
        QTest::addColumn<bool>("writable");
        QTest::newRow("file can be written") << true;
        QTest::newRow("file cannot be written") << false;
    }

    // From the menu, as the user does: pick printers, save, read the warning if one comes.
    void savingPrinters()
    {
        QFETCH(bool, writable);
        CIniFile::GetInstance().SetFileName("VelmoConfig.cfg");
        QVERIFY(CConfigData::SavePrinters("A4", "A4", "A4"));
        const QByteArray before = ConfigFile();
        const qsizetype boxesBefore = m_user.Texts().size();
        if (!writable && !SetImmutable(true))
            QSKIP("this file system keeps no immutable flag (chattr)");

        ChoosePrintersInTheDialog(!writable);
        // No longer than needed: a test killed meanwhile would leave a file nobody can remove.
        SetImmutable(false);
        QVERIFY(m_user.Done());

        QCOMPARE(m_user.Texts().mid(boxesBefore),
                 writable ? QStringList() : QStringList{QString::fromUtf8("配置文件保存失败！")});
        // The next print job uses the choice whatever became of the file.
        QCOMPARE(CConfigData::GetInstance()->GetLabelPrinter(), std::string("LABEL"));
        QCOMPARE(CConfigData::GetInstance()->GetBillPrinter(), std::string("BILL"));
        if (writable) {
            QVERIFY(ConfigFile().contains("LabelPrinterName=LABEL\r\nBillPrinterName=BILL\r\nDocPrinterName=A4\r\n"));
        } else {
            QCOMPARE(ConfigFile(), before);
            QCOMPARE(QDir().entryList({"VelmoConfig.cfg*"}, QDir::Files | QDir::Hidden), QStringList{"VelmoConfig.cfg"});
        }
        QVERIFY(m_frame);
        QVERIFY(m_frame->isVisible());
    }

    // The file is edited by hand while the client runs: the printers' save changes the
    // printer lines alone, and the edited value and the key added stay.
    void savingPrintersKeepsWhatWasEditedMeanwhile()
    {
        CIniFile::GetInstance().SetFileName("VelmoConfig.cfg");
        QVERIFY(CConfigData::SavePrinters("A4", "A4", "A4"));
        QByteArray edited = ConfigFile();
        const qsizetype server = edited.indexOf("ServerUrl=");
        QVERIFY(server >= 0);
        edited.replace(server, edited.indexOf("\r\n", server) - server, "ServerUrl = erp.example:8080 ");
        edited += "[Update]\r\nSignerPublicKey=/etc/velmo/signer.pem\r\n";
        QFile file("VelmoConfig.cfg");
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(edited), edited.size());
        file.close();
        const qsizetype boxesBefore = m_user.Texts().size();

        ChoosePrintersInTheDialog(false);
        QVERIFY(m_user.Done());

        QCOMPARE(m_user.Texts().mid(boxesBefore), QStringList());
        edited.replace("LabelPrinterName=A4\r\nBillPrinterName=A4\r\n", "LabelPrinterName=LABEL\r\nBillPrinterName=BILL\r\n");
        QCOMPARE(ConfigFile(), edited);
    }
};

VELMO_GUI_TEST(SetupSaveTest);

#include "SetupSaveTest.moc"
