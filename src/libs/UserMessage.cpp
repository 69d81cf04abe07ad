/*
 * Show and Ask both go through Exec, which either runs a modal box or uses up an answer set
 * beforehand.
 */
#include "libs/UserMessage.h"

#include <utility>

namespace {

// NoButton means that no answer is waiting.
QMessageBox::StandardButton g_nextAnswer = QMessageBox::NoButton;

QMessageBox::StandardButton Exec(QWidget* parent, const QString& text, QMessageBox::Icon icon,
                                 QMessageBox::StandardButtons buttons)
{
    // Taking the answer also clears it, so it serves one box and the next is shown again.
    if (g_nextAnswer != QMessageBox::NoButton)
        return std::exchange(g_nextAnswer, QMessageBox::NoButton);
    QMessageBox box(icon, UserMessage::Title(), text, buttons, parent);
    box.setTextFormat(Qt::PlainText);
    return static_cast<QMessageBox::StandardButton>(box.exec());
}

} // namespace

QString UserMessage::Title() { return QStringLiteral("Brenvik"); }

void UserMessage::Show(QWidget* parent, const QString& text) { Exec(parent, text, QMessageBox::NoIcon, QMessageBox::Ok); }

// Only Yes gives true; any other result counts as no.
bool UserMessage::Ask(QWidget* parent, const QString& text)
{
    return Exec(parent, text, QMessageBox::Question, QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
}

void UserMessage::SetNextAnswer(QMessageBox::StandardButton answer) { g_nextAnswer = answer; }
