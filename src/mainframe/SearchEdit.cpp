/*
 * Limits the box to kMaxBytes through a validator and turns Enter into an event that hands the
 * text to the main window as UTF-8.
 */
#include "mainframe/SearchEdit.h"

#include "libs/FrameMessageEvent.h"
#include "mainframe/AnsiByteLimitValidator.h"

#include <QCoreApplication>
#include <QKeyEvent>

CSearchEdit::CSearchEdit(QWidget* parent, QWidget* mainWindow) : QLineEdit(parent), m_mainWindow(mainWindow)
{
    setObjectName("searchEdit");
    setValidator(new AnsiByteLimitValidator(kMaxBytes, this));
}

void CSearchEdit::keyPressEvent(QKeyEvent* event)
{
    // Posted: the search runs once this key has been handled.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && m_mainWindow)
        QCoreApplication::postEvent(m_mainWindow, new FrameMessageEvent(WM_SEARCH_TEXT, text().toStdString()));
    // Enter goes on to the base class too, so QLineEdit's own handling still runs.
    QLineEdit::keyPressEvent(event);
}
