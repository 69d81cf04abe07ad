#pragma once

#include <QDialog>
#include <QPointer>

// Confirms the print dialog "打印" that a page just opened: half a second after this call it
// is accepted, as its OK button would, and minimised while the page prints. Nothing happens
// when it has gone by then. Called on the user-interface thread.
void StartPrintConfirmation(const QPointer<QDialog>& dialog);
