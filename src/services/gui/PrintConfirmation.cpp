/*
 * Accepts a print dialog from a timer, so that the caller returns to the event loop and the dialog
 * can appear first. The timer is bound to the dialog and does nothing once that is gone or hidden.
 */
#include "services/gui/PrintConfirmation.h"

#include <QAbstractButton>
#include <QDialog>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QTimer>

namespace {

constexpr int kConfirmDelayMs = 500;

// As the OK button would: the dialog's own checks run before it closes.
void Confirm(QWidget* window)
{
    if (auto* buttons = window->findChild<QDialogButtonBox*>()) {
        // A dialog without a standard OK button falls through to accept(), which runs no button
        // handler.
        if (QPushButton* ok = buttons->button(QDialogButtonBox::Ok)) {
            ok->click();
            return;
        }
    }
    if (auto* dialog = qobject_cast<QDialog*>(window))
        dialog->accept();
}

} // namespace

void StartPrintConfirmation(const QPointer<QDialog>& dialog)
{
    QTimer::singleShot(kConfirmDelayMs, dialog, [dialog] {
        if (!dialog || !dialog->isVisible())
            return;
        Confirm(dialog);
        if (dialog->isVisible())
            dialog->showMinimized();
    });
}
