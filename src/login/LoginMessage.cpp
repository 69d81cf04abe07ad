#include "login/LoginMessage.h"

#include <QApplication>
#include <QMessageBox>

void LoginMessage::Show(QWidget* parent, const QString& text)
{
    QMessageBox box(QMessageBox::NoIcon, QApplication::applicationDisplayName(), text, QMessageBox::Ok, parent);
    // Remarks come from the server: shown as they stand, never as markup or links.
    box.setTextFormat(Qt::PlainText);
    box.exec();
}
