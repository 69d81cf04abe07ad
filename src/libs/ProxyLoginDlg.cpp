/*
 * Shows a modal form for a proxy login. The constructor builds the fields and wires the buttons to
 * accept and reject, Ask runs the dialog until one of these ends it, and Login reads the fields
 * while the dialog still exists.
 */
#include "libs/ProxyLoginDlg.h"

#include "libs/UserMessage.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

// The fields start without a parent; installing the layout on the dialog makes them its children,
// so they are deleted with it.
CProxyLoginDlg::CProxyLoginDlg(const QString& proxyAddress, QWidget* parent)
    : QDialog(parent), m_user(new QLineEdit), m_password(new QLineEdit)
{
    setWindowTitle(UserMessage::Title());
    auto* prompt = new QLabel(QString::fromUtf8("代理服务器 %1 需要用户名和密码").arg(proxyAddress));
    prompt->setObjectName("proxyPrompt");
    prompt->setTextFormat(Qt::PlainText);
    m_user->setObjectName("proxyUser");
    m_password->setObjectName("proxyPassword");
    m_password->setEchoMode(QLineEdit::Password);

    auto* fields = new QFormLayout;
    fields->addRow(QString::fromUtf8("用户名："), m_user);
    fields->addRow(QString::fromUtf8("密码："), m_password);
    auto* buttons = new QDialogButtonBox;
    QPushButton* ok = buttons->addButton(QString::fromUtf8("确定"), QDialogButtonBox::AcceptRole);
    ok->setObjectName("proxyOk");
    // Enter in either field presses this button.
    ok->setDefault(true);
    buttons->addButton(QString::fromUtf8("取消"), QDialogButtonBox::RejectRole)->setObjectName("proxyCancel");
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(prompt);
    layout->addLayout(fields);
    layout->addWidget(buttons);
    m_user->setFocus();
}

// Returns the text as typed, in UTF-8. Nothing is trimmed, and either part may be empty because OK
// is not tied to the fields being filled in.
ProxyLogin CProxyLoginDlg::Login() const
{
    return {m_user->text().toStdString(), m_password->text().toStdString()};
}

std::optional<ProxyLogin> CProxyLoginDlg::Ask(const std::string& proxyAddress)
{
    // An open modal dialog must be the parent, so that the question appears above it. Without one
    // the active window is used, which may be null.
    QWidget* over = QApplication::activeModalWidget();
    CProxyLoginDlg dialog(QString::fromStdString(proxyAddress), over ? over : QApplication::activeWindow());
    // Escape and closing the window end here too, just like the cancel button.
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.Login();
}
