#include "login/LoginMessage.h"

#include <QApplication>
#include <QMessageBox>

void LoginMessage::Show(QWidget* parent, const QString& text)
{
    QMessageBox box(QMessageBox::NoIcon, QApplication::applicationDisplayName(), text, QMessageBox::Ok, parent);
    box.exec();
}
