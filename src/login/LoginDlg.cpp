#include "login/LoginDlg.h"

#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>

CLoginDlg::CLoginDlg(bool checkForUpdate, QWidget* parent) : QDialog(parent), m_checkForUpdate(checkForUpdate)
{
    CreateControls();
}

CLoginDlg::~CLoginDlg() = default;

const std::string& CLoginDlg::ReplyText() const { return m_replyText; }

void CLoginDlg::CreateControls()
{
    m_account = new QLineEdit(this);
    m_password = new QLineEdit(this);
    m_password->setEchoMode(QLineEdit::Password);
    m_loginButton = new QPushButton(QString::fromUtf8("登 录"), this);
    m_closeButton = new QPushButton(QString::fromUtf8("关 闭"), this);
    m_netButton = new QPushButton(QString::fromUtf8("网络设置"), this);
    m_progress = new QProgressBar(this);
    m_progress->hide();
    m_status = new QLabel(this);
    m_status->hide();
    m_version = new QLabel(this);
    connect(m_closeButton, &QPushButton::clicked, this, &QDialog::reject);
}
