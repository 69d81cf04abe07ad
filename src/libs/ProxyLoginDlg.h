#pragma once

#include "net/ProxyCredentials.h"

#include <QDialog>

#include <optional>
#include <string>

class QLineEdit;

// Asks for the user name and password of a proxy that wants them. What is typed stays in
// memory; the password field shows no characters.
class CProxyLoginDlg : public QDialog {
    Q_OBJECT
public:
    CProxyLoginDlg(const QString& proxyAddress, QWidget* parent);

    ProxyLogin Login() const;

    // Shows the dialog over the window the user works in; empty when the user cancels.
    // User-interface thread only.
    static std::optional<ProxyLogin> Ask(const std::string& proxyAddress);

private:
    QLineEdit* m_user;
    QLineEdit* m_password;
};
