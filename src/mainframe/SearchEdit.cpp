#include "mainframe/SearchEdit.h"

#include "libs/AnsiText.h"
#include "libs/BrowserHost.h"
#include "mainframe/AnsiByteLimitValidator.h"
#include "mainframe/FrameMessageEvent.h"

#include <QCoreApplication>
#include <QKeyEvent>

CSearchEdit::CSearchEdit(QWidget* parent) : QLineEdit(parent)
{
    setObjectName("searchEdit");
    setValidator(new AnsiByteLimitValidator(kMaxBytes, this));
}

void CSearchEdit::keyPressEvent(QKeyEvent* event)
{
    // Posted: the search runs once this key has been handled.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && __hWndMainWindow__)
        QCoreApplication::postEvent(__hWndMainWindow__, new FrameMessageEvent(WM_SEARCH_TEXT, AnsiText::FromQString(text())));
    QLineEdit::keyPressEvent(event);
}
