#pragma once

#include <QLineEdit>
#include <QPointer>

// The search box's edit control: holds at most kMaxBytes bytes of code page 936 text.
// Enter posts the text to the main window as WM_SEARCH_TEXT.
class CSearchEdit : public QLineEdit {
    Q_OBJECT
public:
    CSearchEdit(QWidget* parent, QWidget* mainWindow);

    static constexpr int kMaxBytes = 31;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    // Handed in: a toolbar may float in a window of its own.
    QPointer<QWidget> m_mainWindow;
};
