#pragma once

#include "login/LoginDlg.h"

#include <QApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <deque>
#include <functional>

// Plays the user at the modal windows that open while the test waits, even inside their
// own event loops: each planned step takes the next modal window of its kind, in order.
// Every message box is noted; one that no step expects is answered with OK.
class ModalUser : public QObject {
public:
    ModalUser()
    {
        m_poll.setInterval(10);
        connect(&m_poll, &QTimer::timeout, this, &ModalUser::Poll);
        m_poll.start();
    }

    // The next login dialog: whileOpen runs with it on screen, then the account and the
    // password are typed and "登 录" pressed.
    void LogIn(std::function<void()> whileOpen = {}, QString account = "demo", QString password = "demo123")
    {
        Then<CLoginDlg>([=](CLoginDlg* dialog) {
            if (whileOpen)
                whileOpen();
            auto* accountEdit = dialog->findChild<QLineEdit*>("account");
            accountEdit->clear();
            QTest::keyClicks(accountEdit, account);
            QTest::keyClicks(dialog->findChild<QLineEdit*>("password"), password);
            QTest::mouseClick(dialog->findChild<QPushButton*>("loginButton"), Qt::LeftButton);
        });
    }

    // The next login dialog is closed with "关 闭"; whileOpen runs first.
    void CancelLogin(std::function<void()> whileOpen = {})
    {
        Then<CLoginDlg>([=](CLoginDlg* dialog) {
            if (whileOpen)
                whileOpen();
            QTest::mouseClick(dialog->findChild<QPushButton*>("closeButton"), Qt::LeftButton);
        });
    }

    // The next message box: whileOpen runs with it on screen, then OK is pressed.
    void Ok(std::function<void()> whileOpen = {})
    {
        Then<QMessageBox>([=](QMessageBox* box) {
            if (whileOpen)
                whileOpen();
            QTest::mouseClick(box->button(QMessageBox::Ok), Qt::LeftButton);
        });
    }

    bool Done() const { return m_steps.empty(); }
    // Texts and captions of every message box seen, in order.
    const QStringList& Texts() const { return m_texts; }
    const QStringList& Titles() const { return m_titles; }

private:
    template <typename T>
    void Then(std::function<void(T*)> action)
    {
        m_steps.push_back([action](QWidget* modal) {
            auto* window = qobject_cast<T*>(modal);
            if (!window)
                return false;
            action(window);
            return true;
        });
    }

    void Poll()
    {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || !modal->isVisible() || modal == m_handled || m_busy)
            return;
        m_busy = true;
        auto* box = qobject_cast<QMessageBox*>(modal);
        if (box) {
            m_texts << box->text();
            m_titles << box->windowTitle();
        }
        m_handled = modal;
        if (!m_steps.empty() && m_steps.front()(modal))
            m_steps.pop_front();
        else if (box)
            QTest::mouseClick(box->button(QMessageBox::Ok), Qt::LeftButton);
        else
            m_handled = nullptr;
        m_busy = false;
    }

    QTimer m_poll;
    std::deque<std::function<bool(QWidget*)>> m_steps;
    QStringList m_texts;
    QStringList m_titles;
    QPointer<QWidget> m_handled;
    bool m_busy = false;
};
