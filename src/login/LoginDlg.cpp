/*
 * Runs the login window: it lays out the controls, paints the background picture, sends account
 * and password to the server and keeps the reply for the caller. The first showing prepares the
 * window and, when asked to, starts a worker thread whose version check and picture come back as
 * calls queued to the window's thread. If the user accepts an offered version, a second worker
 * downloads and starts the update while the progress bar follows it. accept() and reject() both
 * end in done(), which cancels both workers' requests, and the queued handlers that can open a
 * message box look at those cancel marks first.
 */
#include "login/LoginDlg.h"

#include "config/ConfigData.h"
#include "libs/UserMessage.h"
#include "log/LoggedAddress.h"
#include "log/SupportLog.h"
#include "login/DialogUnits.h"
#include "login/ClientUpdater.h"
#include "login/InstanceMark.h"
#include "login/LoginBackground.h"
#include "login/LoginMessage.h"
#include "login/NetSetupDialog.h"
#include "protocol/ReplyInfo.h"
#include "protocol/ServerExchange.h"

#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>

#include <stop_token>

namespace {

constexpr char kBuiltInBackground[] = ":/login/login-background.png";
const QColor kVersionColour(170, 170, 170);
const QColor kProgressColour(0, 123, 253);

// The parent owns the control and deletes it with itself, so the raw pointers returned here need
// no delete. The geometry is in pixels, already converted from dialog units.
QLabel* AddLabel(QWidget* parent, const char* text, const QRect& geometry)
{
    auto* label = new QLabel(QString::fromUtf8(text), parent);
    label->setGeometry(geometry);
    return label;
}

QPushButton* AddButton(QWidget* parent, const char* name, const char* text, const QRect& geometry)
{
    auto* button = new QPushButton(QString::fromUtf8(text), parent);
    button->setObjectName(name);
    button->setGeometry(geometry);
    return button;
}

QLineEdit* AddEdit(QWidget* parent, const char* name, const QRect& geometry)
{
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(name);
    edit->setGeometry(geometry);
    return edit;
}

} // namespace

// Constructing sends no request; that waits for the first setVisible(true). The window hints leave
// a title bar without a close button, so the user leaves by the dialog's own button or by Escape.
CLoginDlg::CLoginDlg(bool checkForUpdate, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint), m_checkForUpdate(checkForUpdate)
{
    setWindowIcon(QIcon(":/velmo/velmo.png"));
    setWindowTitle(UserMessage::Title());
    // Integer division drops the fraction: 322 by 166 units give 483 by 269 pixels.
    setFixedSize(DialogUnitsX(322), DialogUnitsY(166));
    CreateControls();
}

// Both threads are joined before the QObject base goes, so their invokeMethod calls still have a
// valid target. Calls queued but not yet run are then discarded with the object.
CLoginDlg::~CLoginDlg() = default;

const std::string& CLoginDlg::ReplyText() const { return m_replyText; }

// Stays false when closing cuts the check short, because the worker then queues neither result.
bool CLoginDlg::IsOpeningSettled() const { return m_checkSettled && m_pictureSettled; }

void CLoginDlg::CreateControls()
{
    m_loginButton = AddButton(this, "loginButton", "登 录", DialogUnits(134, 116, 41, 15));
    m_loginButton->setDefault(true);
    m_closeButton = AddButton(this, "closeButton", "关 闭", DialogUnits(188, 116, 41, 15));
    m_netButton = AddButton(this, "netSetupButton", "网络设置", DialogUnits(242, 116, 41, 15));
    m_account = AddEdit(this, "account", DialogUnits(171, 59, 99, 12));
    m_password = AddEdit(this, "password", DialogUnits(171, 88, 99, 12));
    m_password->setEchoMode(QLineEdit::Password);
    AddLabel(this, "账号：", DialogUnits(135, 59, 30, 12));
    AddLabel(this, "密码：", DialogUnits(135, 88, 30, 12));

    m_progress = new QProgressBar(this);
    m_progress->setObjectName("progress");
    m_progress->setGeometry(DialogUnits(232, 139, 40, 14));
    m_progress->setTextVisible(false);
    m_progress->hide();
    // This text is never seen: the label stays hidden until StartUpdate() has given it another
    // one.
    m_status = AddLabel(this, "Static", DialogUnits(46, 155, 177, 8));
    m_status->setObjectName("status");
    m_status->hide();
    m_version = AddLabel(this, "", DialogUnits(240, 8, 69, 12));
    m_version->setObjectName("version");
    m_version->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    QPalette grey = m_version->palette();
    grey.setColor(QPalette::WindowText, kVersionColour);
    m_version->setPalette(grey);

    connect(m_loginButton, &QPushButton::clicked, this, &CLoginDlg::OnLogin);
    connect(m_closeButton, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_netButton, &QPushButton::clicked, this, &CLoginDlg::OnNetSetup);
}

// Everything of the opening happens before the window first shows, whether it is run
// with exec(), open() or show().
void CLoginDlg::setVisible(bool visible)
{
    // The flag keeps a later hide and show from overwriting a typed account or starting a second
    // check.
    if (visible && !m_opened) {
        m_opened = true;
        OnInitDialog();
    }
    QDialog::setVisible(visible);
}

void CLoginDlg::OnInitDialog()
{
    InstanceMark::Set(this);
    const CConfigData* config = CConfigData::GetInstance();
    m_account->setText(QString::fromStdString(config->GetUserNameA()));
    m_version->setText("V" + QString::fromStdString(config->GetLocalVersion()));
    // Loaded before any request, so that there is something to paint while the download runs and
    // when it brings no picture.
    m_background.load(kBuiltInBackground);

    if (m_checkForUpdate) {
        StartOpening();
    } else {
        // A re-login makes no check, so there is no picture address: the folder is
        // emptied and the built-in picture stays.
        LoginBackground::Fetch({}, nullptr);
        m_checkSettled = m_pictureSettled = true;
    }

    if (m_account->text().isEmpty())
        m_account->setFocus();
    else
        m_password->setFocus();
}

// The version check and the picture download wait on the server, so they run on a thread
// of their own and hand their results to the dialog's thread, where the user meanwhile
// may type, drag or close; closing ends them.
void CLoginDlg::StartOpening()
{
    m_openingThread = std::jthread([this](std::stop_token stop) {
        // The jthread's destructor requests a stop and then joins. This callback turns the stop
        // into a cancel, so the join need not wait for a slow server. It also fires at once if the
        // stop came before the thread got here.
        const std::stop_callback cancelOnStop(stop, [this] { m_openingCancel.Cancel(); });
        // Only the check is asked of this updater, so it gets neither a dialog nor callbacks.
        CClientUpdater updater(UpdateDialog{nullptr, &m_openingCancel, {}, {}});
        const bool newer = updater.CheckNewVersion();
        // A check cut short by closing knows no address, which would empty the folder.
        if (m_openingCancel.IsCancelled())
            return;
        // The message is copied into the call, since the updater ends with this thread. Queued
        // before the picture is fetched, so an offer does not wait for the download.
        QMetaObject::invokeMethod(
            this, [this, newer, message = updater.Message()] { OnVersionChecked(newer, message); }, Qt::QueuedConnection);
        const QImage picture = LoginBackground::Fetch(updater.BackgroundUrl(), &m_openingCancel);
        QMetaObject::invokeMethod(this, [this, picture] { ShowBackground(picture); }, Qt::QueuedConnection);
    });
}

void CLoginDlg::OnVersionChecked(bool newer, const QString& message)
{
    if (m_openingCancel.IsCancelled())
        return;
    if (!message.isEmpty())
        ShowMessage(message);
    // The cancel mark is read again after the answer, since the dialog may have been closed while
    // the question stood open.
    if (newer && UserMessage::Ask(this, QString::fromUtf8("有新版本，是否需要更新？")) && !m_openingCancel.IsCancelled())
        StartUpdate();
    m_checkSettled = true;
}

void CLoginDlg::ShowBackground(const QImage& picture)
{
    if (!picture.isNull()) {
        // The worker hands over a QImage because a QPixmap belongs to the GUI thread; the
        // conversion happens here. A null picture leaves the built-in one in place.
        m_background = QPixmap::fromImage(picture);
        update();
    }
    m_pictureSettled = true;
}

void CLoginDlg::paintEvent(QPaintEvent* event)
{
    if (!isMinimized()) {
        QPainter painter(this);
        // Scaled to the whole client area, whatever the picture's own size.
        painter.drawPixmap(rect(), m_background);
    }
    QDialog::paintEvent(event);
}

void CLoginDlg::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QDialog::mousePressEvent(event);
        return;
    }
    m_dragging = true;
    m_dragStart = event->position().toPoint();
}

void CLoginDlg::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_dragging) {
        QDialog::mouseMoveEvent(event);
        return;
    }
    // move() places the frame; the cursor keeps its place on the client area.
    const QPoint frameOffset = geometry().topLeft() - frameGeometry().topLeft();
    // With the cursor at (500, 400), pressed at (20, 30) and a frame offset of (1, 31), the frame
    // goes to (479, 339). The client area then starts at (480, 370), which puts the cursor back at
    // (20, 30) in it.
    move(event->globalPosition().toPoint() - m_dragStart - frameOffset);
}

void CLoginDlg::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        m_dragging = false;
    QDialog::mouseReleaseEvent(event);
}

void CLoginDlg::OnLogin()
{
    const QString account = m_account->text();
    if (account.isEmpty()) {
        ShowMessage(QString::fromUtf8("账号不能为空！"));
        m_account->setFocus();
        return;
    }
    const QString password = m_password->text();
    if (password.isEmpty()) {
        ShowMessage(QString::fromUtf8("密码不能为空！"));
        m_password->setFocus();
        return;
    }
    // Both texts go out as typed, without trimming. A failed login has already been explained to
    // the user by LoginRequest(), so only the password is cleared and the account stays.
    if (LoginRequest(account.toStdString(), password.toStdString())) {
        accept();
        return;
    }
    m_password->clear();
    m_password->setFocus();
}

bool CLoginDlg::LoginRequest(const std::string& account, const std::string& password)
{
    const CServerExchange::Result exchange = CServerExchange::Login(account, password);
    // The log lines begin with account and server; the password is left out of this text.
    const std::string who = "login of " + account + " at " + LoggedHost(CConfigData::GetInstance()->GetInterfaceUrl());
    if (!exchange.Succeeded()) {
        SupportLog::Warning("login", who + " failed: " + exchange.error);
        ShowMessage(QString::fromStdString(exchange.error));
        return false;
    }
    // Kept before it is examined, so after a refusal it holds the refused reply. It describes a
    // login only once the dialog was accepted.
    m_replyText = exchange.reply;
    REPLY_INFO info;
    if (!ParseReply(m_replyText, info)) {
        SupportLog::Warning("login", who + " failed: the reply is no reply document");
        ShowMessage(LoginMessage::ServerError());
        return false;
    }
    if (!info.result) {
        SupportLog::Warning("login", who + " refused: " + info.remark);
        // A refusal without a remark would give an empty box, so the general server text takes its
        // place.
        ShowMessage(info.remark.empty() ? LoginMessage::ServerError() : QString::fromStdString(info.remark));
        return false;
    }
    SupportLog::Info("login", who + " accepted");
    // A failed save does not undo the login: the user is told, and the result is still true.
    if (!CConfigData::SaveLogin(account.c_str(), info.sid.c_str()))
        ShowMessage(LoginMessage::ConfigSaveError());
    return true;
}

void CLoginDlg::OnNetSetup()
{
    CNetSetupDialog dialog(QString::fromStdString(CConfigData::GetInstance()->GetServerUrl()), this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    const std::string serverUrl = dialog.ServerUrl().toStdString();
    if (!serverUrl.empty() && !CConfigData::SaveServerUrl(serverUrl.c_str()))
        ShowMessage(LoginMessage::ConfigSaveError());
    // Comes after the save and runs after each OK, even when the text was empty or could not be
    // saved.
    CConfigData::ComposeInterfaceUrl();
}

void CLoginDlg::StartUpdate()
{
    // The close button stays enabled, since closing is how the user gives up the update.
    m_loginButton->setEnabled(false);
    m_netButton->setEnabled(false);
    m_status->setText(QString::fromUtf8("正在更新.."));
    m_status->show();
    QPalette bar = m_progress->palette();
    bar.setColor(QPalette::Highlight, kProgressColour);
    m_progress->setPalette(bar);
    m_progress->show();

    // The bar gets a strip of its own below the picture.
    m_savedSize = size();
    // The bar's height comes from CreateControls(): 14 units are 22 pixels. A window of 483 by 269
    // grows to 483 by 291, and the bar fills the strip from 269 down.
    const int barHeight = m_progress->height();
    setFixedSize(m_savedSize.width(), m_savedSize.height() + barHeight);
    m_progress->setGeometry(0, m_savedSize.height(), m_savedSize.width(), barHeight);
    m_progress->setRange(0, 100);
    m_progress->setValue(0);

    // The update thread reaches the dialog only through calls queued to it.
    UpdateDialog view{this, &m_updateCancel, [this](int percent) { SetUpdateProgress(percent); },
                      [this](const QString& message) { RestoreFromUpdate(message); }};
    // The lambda is mutable so that its captured view can be moved on into RunUpdate(); a const
    // copy could not be.
    m_updateThread = std::jthread([this, view = std::move(view)](std::stop_token stop) mutable {
        const std::stop_callback cancelOnStop(stop, [this] { m_updateCancel.Cancel(); });
        CClientUpdater::RunUpdate(std::move(view));
    });
}

void CLoginDlg::SetUpdateProgress(int percent) { m_progress->setValue(percent); }

// The login stays possible with the client at hand; the user hears why.
void CLoginDlg::RestoreFromUpdate(const QString& message)
{
    // After closing, a late failure must not open a message box or enable the buttons again.
    if (m_updateCancel.IsCancelled())
        return;
    m_status->hide();
    m_status->clear();
    m_status->show();
    m_progress->hide();
    // Takes back the strip that StartUpdate() added for the bar.
    setFixedSize(m_savedSize);
    m_loginButton->setEnabled(true);
    m_netButton->setEnabled(true);
    if (!message.isEmpty())
        ShowMessage(message);
}

void CLoginDlg::done(int result)
{
    // Closing the dialog gives up the opening's check and picture, and an update that has
    // not started its package yet.
    m_openingCancel.Cancel();
    // Both marks are set before QDialog::done() hides the window and lets exec() return, so a
    // handler that is still queued finds them set. A successful login comes through here too.
    m_updateCancel.Cancel();
    QDialog::done(result);
}

void CLoginDlg::ShowMessage(const QString& text) { UserMessage::Show(this, text); }
