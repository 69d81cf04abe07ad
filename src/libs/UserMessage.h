#pragma once

#include <QMessageBox>
#include <QString>

class QWidget;

// Every message box of the client: the application title as caption, the text as plain
// text (remarks come from the server and are never markup).
namespace UserMessage {

// The application title, "Brenvik". Not Qt's display name: Qt would append that to every
// window title, which already carries it.
QString Title();

// Shows text with an OK button and waits for it.
void Show(QWidget* parent, const QString& text);

// Asks a yes-or-no question; true for yes.
bool Ask(QWidget* parent, const QString& text);

// For tests whose subject is not the box: the next box is not shown and answers this, as
// if the user had pressed it at once.
void SetNextAnswer(QMessageBox::StandardButton answer);

} // namespace UserMessage
