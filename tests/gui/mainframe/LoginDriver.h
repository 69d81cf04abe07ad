#pragma once

#include "login/LoginDlg.h"

#include <QApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <functional>
#include <utility>

// Plays the user at the login dialog that opens next, while the test waits inside its
// modal loop: types account and password and presses "登 录", or presses "关 闭".
// whileOpen runs first, with the dialog on screen. Message boxes on the way (a server
// that cannot be asked about updates) are answered with OK, or No, and kept.
class LoginDriver : public QObject {
public:
    enum class Action { LogIn, Cancel };

    explicit LoginDriver(Action action, std::function<void()> whileOpen = {}, QString account = "demo",
                         QString password = "demo123")
        : m_action(action), m_whileOpen(std::move(whileOpen)), m_account(std::move(account)),
          m_password(std::move(password))
    {
        m_poll.setInterval(10);
        connect(&m_poll, &QTimer::timeout, this, &LoginDriver::Poll);
        m_poll.start();
    }

    bool Done() const { return m_done; }
    const QStringList& Messages() const { return m_messages; }

private:
    void Poll()
    {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget()); box && box->isVisible()) {
            m_messages << box->text();
            QAbstractButton* answer = box->button(QMessageBox::Ok);
            QTest::mouseClick(answer ? answer : box->button(QMessageBox::No), Qt::LeftButton);
            return;
        }
        auto* dialog = qobject_cast<CLoginDlg*>(QApplication::activeModalWidget());
        if (!dialog || !dialog->isVisible())
            return;
        m_poll.stop();
        m_done = true;
        if (m_whileOpen)
            m_whileOpen();
        if (m_action == Action::Cancel) {
            QTest::mouseClick(dialog->findChild<QPushButton*>("closeButton"), Qt::LeftButton);
            return;
        }
        auto* account = dialog->findChild<QLineEdit*>("account");
        account->clear();
        QTest::keyClicks(account, m_account);
        QTest::keyClicks(dialog->findChild<QLineEdit*>("password"), m_password);
        QTest::mouseClick(dialog->findChild<QPushButton*>("loginButton"), Qt::LeftButton);
    }

    Action m_action;
    std::function<void()> m_whileOpen;
    QString m_account;
    QString m_password;
    QTimer m_poll;
    QStringList m_messages;
    bool m_done = false;
};
