#include "services/gui/PrintConfirmation.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QTimer>

namespace {

constexpr int kConfirmDelayMs = 500;

QWidget* FindPrintDialog()
{
    const QString title = QString::fromUtf8("打印");
    // The dialog in front first: it is the one just opened.
    if (QWidget* modal = QApplication::activeModalWidget(); modal && modal->isVisible() && modal->windowTitle() == title)
        return modal;
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (window->isVisible() && window->windowTitle() == title)
            return window;
    }
    return nullptr;
}

// As the OK button would: the dialog's own checks run before it closes.
void Confirm(QWidget* window)
{
    if (auto* buttons = window->findChild<QDialogButtonBox*>()) {
        if (QPushButton* ok = buttons->button(QDialogButtonBox::Ok)) {
            ok->click();
            return;
        }
    }
    if (auto* dialog = qobject_cast<QDialog*>(window))
        dialog->accept();
}

} // namespace

void StartPrintConfirmation()
{
    QCoreApplication* app = QCoreApplication::instance();
    if (!app)
        return;
    QMetaObject::invokeMethod(app, [app] {
        QTimer::singleShot(kConfirmDelayMs, app, [] {
            QWidget* dialog = FindPrintDialog();
            if (!dialog)
                return;
            Confirm(dialog);
            if (dialog->isVisible())
                dialog->showMinimized();
        });
    }, Qt::QueuedConnection);
}
