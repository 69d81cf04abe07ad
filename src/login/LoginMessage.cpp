#include "login/LoginMessage.h"

#include "app/VelmoApp.h"

#include <QMessageBox>

void LoginMessage::Show(QWidget* parent, const QString& text)
{
    QMessageBox box(QMessageBox::NoIcon, CVelmoApp::TitleString(), text, QMessageBox::Ok, parent);
    box.exec();
}
