/*
 * Fills the status bar with an idle text and three lock-key panes, then polls the key state on a
 * timer and rewrites the panes each time. The status bar is the parent of this object and of the
 * labels, so they are destroyed with it.
 */
#include "mainframe/StatusIndicators.h"

#include "platform/KeyLocks.h"

#include <QLabel>
#include <QStatusBar>

namespace {

// Lock keys may change in any window, so they are looked at, not waited for.
constexpr int kPollMs = 250;

QLabel* AddIndicator(QStatusBar* statusBar, const char* objectName, const QString& widest)
{
    auto* indicator = new QLabel(statusBar);
    indicator->setObjectName(objectName);
    indicator->setAlignment(Qt::AlignCenter);
    indicator->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    // Room for the widest text plus 8 pixels keeps a pane from shrinking when its lock goes off
    // and its text is emptied.
    indicator->setMinimumWidth(indicator->fontMetrics().horizontalAdvance(widest) + 8);
    statusBar->addPermanentWidget(indicator);
    return indicator;
}

} // namespace

CStatusIndicators::CStatusIndicators(QStatusBar* statusBar) : QObject(statusBar)
{
    auto* idle = new QLabel(QString::fromUtf8("就绪"), statusBar);
    idle->setObjectName("idleMessage");
    // A normal widget, unlike the permanent panes, is hidden while a temporary message shows.
    statusBar->addWidget(idle, 1);
    m_capsLock = AddIndicator(statusBar, "capsLockIndicator", QStringLiteral("SCRL"));
    m_numLock = AddIndicator(statusBar, "numLockIndicator", QStringLiteral("SCRL"));
    m_scrollLock = AddIndicator(statusBar, "scrollLockIndicator", QStringLiteral("SCRL"));

    connect(&m_poll, &QTimer::timeout, this, &CStatusIndicators::Update);
    m_poll.start(kPollMs);
    // The first timeout comes only after kPollMs, so the panes are filled now.
    Update();
}

void CStatusIndicators::Update()
{
    const KeyLockState locks = ReadKeyLocks();
    m_capsLock->setText(locks.capsLock ? QStringLiteral("CAP") : QString());
    m_numLock->setText(locks.numLock ? QStringLiteral("NUM") : QString());
    m_scrollLock->setText(locks.scrollLock ? QStringLiteral("SCRL") : QString());
}
