#pragma once

#include <QLineEdit>

// The search box's edit control: holds at most kMaxBytes bytes of code page 936 text.
// Enter posts the text to the application's main window as WM_SEARCH_TEXT.
class CSearchEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit CSearchEdit(QWidget* parent);

    static constexpr int kMaxBytes = 31;

protected:
    void keyPressEvent(QKeyEvent* event) override;
};
