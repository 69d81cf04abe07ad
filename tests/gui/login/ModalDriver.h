#pragma once

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTest>
#include <QTimer>

#include <deque>
#include <functional>

// Plays the user at modal windows that open while the test waits inside a dialog's own
// event loop: each step takes the next active modal window of its kind, in order.
class ModalDriver : public QObject {
public:
    ModalDriver()
    {
        m_poll.setInterval(10);
        connect(&m_poll, &QTimer::timeout, this, &ModalDriver::Poll);
        m_poll.start();
    }

    // The next window of type T (a dialog) is given to action, which must close it.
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

    // The next message box: its text is kept, before runs first (e.g. to change the
    // server), then the button is pressed.
    void Answer(QMessageBox::StandardButton button, std::function<void()> before = {})
    {
        Then<QMessageBox>([this, button, before](QMessageBox* box) {
            m_texts << box->text();
            m_titles << box->windowTitle();
            if (before)
                before();
            QTest::mouseClick(box->button(button), Qt::LeftButton);
        });
    }

    // Any message box while no step waits is answered with this button and kept too.
    void AnswerAnyWith(QMessageBox::StandardButton button) { m_fallback = button; }

    bool Done() const { return m_steps.empty(); }
    const QStringList& Texts() const { return m_texts; }
    const QStringList& Titles() const { return m_titles; }

private:
    void Poll()
    {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || !modal->isVisible() || m_busy)
            return;
        m_busy = true;
        if (!m_steps.empty()) {
            if (m_steps.front()(modal))
                m_steps.pop_front();
        } else if (auto* box = qobject_cast<QMessageBox*>(modal); box && m_fallback != QMessageBox::NoButton) {
            m_texts << box->text();
            m_titles << box->windowTitle();
            QTest::mouseClick(box->button(m_fallback), Qt::LeftButton);
        }
        m_busy = false;
    }

    QTimer m_poll;
    std::deque<std::function<bool(QWidget*)>> m_steps;
    QMessageBox::StandardButton m_fallback = QMessageBox::NoButton;
    QStringList m_texts;
    QStringList m_titles;
    bool m_busy = false;
};
