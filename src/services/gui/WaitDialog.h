#pragma once

#include <QDialog>

class QLabel;
class QMovie;

// The one wait dialog of the process: a borderless box centred on the screen that shows
// only an animation (and, when a service sets it, a line of progress below it), modal for
// the application while a page service works.
class CWaitDialog : public QDialog {
    Q_OBJECT
public:
    explicit CWaitDialog(QWidget* parent = nullptr);

    void SetProgressText(const QString& text);

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    QLabel* m_animation;
    QLabel* m_progress;
    QMovie* m_movie;
};

// Any thread may call these. The dialog is counted: each Show puts it on screen unless it
// is there already, each Close ends one Show, and the dialog goes (its progress line
// cleared) when the last Show has ended, so that one service ending does not take it from
// another that still works. SetWaitProgress changes the line under the animation while it
// is on screen.
void ShowWaitDialog();
void CloseWaitDialog();
void SetWaitProgress(const QString& text);

// The application's wait dialog (made with the application object); null without one.
CWaitDialog* WaitDialogInstance();
