/*
 * Lets the user edit the server address in a small dialog: the given text fills an edit line, and
 * accept(), reached by OK or Enter, copies the line into the result that the caller reads after
 * exec().
 */
#include "login/NetSetupDialog.h"

#include "login/DialogUnits.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

CNetSetupDialog::CNetSetupDialog(const QString& serverUrl, QWidget* parent)
    : QDialog(parent), m_serverUrl(serverUrl), m_address(new QLineEdit(serverUrl, this))
{
    setWindowTitle(QString::fromUtf8("网络设置"));
    setFixedSize(DialogUnitsX(233), DialogUnitsY(73));

    auto* label = new QLabel(QString::fromUtf8("服务器地址："), this);
    label->setGeometry(DialogUnits(15, 22, 50, 14));
    m_address->setObjectName("serverAddress");
    m_address->setGeometry(DialogUnits(67, 22, 134, 14));

    auto* ok = new QPushButton(QString::fromUtf8("确定"), this);
    ok->setObjectName("okButton");
    ok->setGeometry(DialogUnits(68, 52, 50, 14));
    ok->setDefault(true);
    auto* cancel = new QPushButton(QString::fromUtf8("取消"), this);
    cancel->setObjectName("cancelButton");
    cancel->setGeometry(DialogUnits(136, 52, 50, 14));

    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    m_address->setFocus();
}

void CNetSetupDialog::accept()
{
    // Copied before QDialog::accept() lets exec() return. The text is not examined, so an emptied
    // line gives an empty address.
    m_serverUrl = m_address->text();
    QDialog::accept();
}
