#pragma once

#include <QObject>
#include <QTimer>

class QLabel;
class QStatusBar;

// The status bar's panes: the idle text, shown whenever no other message is, and the Caps
// Lock, Num Lock and Scroll Lock indicators, which read "CAP", "NUM" and "SCRL" while their
// lock is on and stay blank otherwise.
class CStatusIndicators : public QObject {
    Q_OBJECT
public:
    explicit CStatusIndicators(QStatusBar* statusBar);

private:
    void Update();

    QLabel* m_capsLock;
    QLabel* m_numLock;
    QLabel* m_scrollLock;
    QTimer m_poll;
};
