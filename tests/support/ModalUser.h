#pragma once

#include "login/LoginDlg.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <deque>
#include <functional>
#include <utility>

// Plays the user at the modal windows that open while the test waits, even inside their
// own event loops: each planned step takes the next modal window of its kind, in order.
// Every message box answered is noted; one that no step takes is answered with the button
// given to AnswerAnyWith, or left alone.
class ModalUser : public QObject {
public:
    ModalUser()
    {
        m_poll.setInterval(10);
        connect(&m_poll, &QTimer::timeout, this, &ModalUser::Poll);
        m_poll.start();
    }

    // The next window of type T (a dialog) is given to action, which must close it.
    template <typename T>
    void Then(std::function<void(T*)> action)
    {
        m_steps.push_back({[](QWidget* modal) { return qobject_cast<T*>(modal) != nullptr; },
                           [action](QWidget* modal) { action(qobject_cast<T*>(modal)); }});
    }

    // The next message box: before runs with it on screen (e.g. to change the server),
    // then the button is pressed.
    void Answer(QMessageBox::StandardButton button, std::function<void()> before = {})
    {
        Then<QMessageBox>([button, before](QMessageBox* box) {
            if (before)
                before();
            QTest::mouseClick(box->button(button), Qt::LeftButton);
        });
    }

    void Ok(std::function<void()> whileOpen = {}) { Answer(QMessageBox::Ok, std::move(whileOpen)); }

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

    // Any message box no step takes is answered with this button, or with otherwise when it
    // has no such button.
    void AnswerAnyWith(QMessageBox::StandardButton button, QMessageBox::StandardButton otherwise = QMessageBox::NoButton)
    {
        m_fallback = button;
        m_otherwise = otherwise;
    }

    // Once the last planned step is taken, later modal windows are left alone.
    void StopAfterLastStep() { m_stopAfterLastStep = true; }

    bool Done() const { return m_steps.empty(); }
    // Texts and captions of every message box answered, in order.
    const QStringList& Texts() const { return m_texts; }
    const QStringList& Titles() const { return m_titles; }

private:
    void Poll()
    {
        // A window that was acted on is not acted on again while it stays open (a login
        // dialog stays up while its request runs), but is again once shown anew.
        if (m_handled && !m_handled->isVisible())
            m_handled = nullptr;
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || !modal->isVisible() || modal == m_handled || m_busy)
            return;
        auto* box = qobject_cast<QMessageBox*>(modal);
        const bool stepTakesIt = !m_steps.empty() && m_steps.front().takes(modal);
        if (!stepTakesIt && !(box && m_fallback != QMessageBox::NoButton))
            return;
        m_busy = true;
        m_handled = modal;
        if (box) {
            m_texts << box->text();
            m_titles << box->windowTitle();
        }
        if (stepTakesIt) {
            m_steps.front().act(modal);
            m_steps.pop_front();
            if (m_steps.empty() && m_stopAfterLastStep)
                m_poll.stop();
        } else {
            QAbstractButton* answer = box->button(m_fallback);
            QTest::mouseClick(answer ? answer : box->button(m_otherwise), Qt::LeftButton);
        }
        m_busy = false;
    }

    struct Step {
        std::function<bool(QWidget*)> takes;
        std::function<void(QWidget*)> act;
    };

    QTimer m_poll;
    std::deque<Step> m_steps;
    QMessageBox::StandardButton m_fallback = QMessageBox::NoButton;
    QMessageBox::StandardButton m_otherwise = QMessageBox::NoButton;
    bool m_stopAfterLastStep = false;
    QStringList m_texts;
    QStringList m_titles;
    QPointer<QWidget> m_handled;
    bool m_busy = false;
};
