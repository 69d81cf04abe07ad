#pragma once

#include <QList>
#include <QWidgetAction>

class CSearchEdit;

// The search box as a toolbar entry: each toolbar that shows it gets an edit of its own,
// which shows the grey hint "请输入运单号" while it is empty and searches in mainWindow.
class CSearchEditButton : public QWidgetAction {
    Q_OBJECT
public:
    explicit CSearchEditButton(QWidget* mainWindow);

    // The edits of every toolbar that shows the box.
    QList<CSearchEdit*> Edits() const;

    static constexpr int kWidth = 150;

protected:
    QWidget* createWidget(QWidget* parent) override;

private:
    QWidget* m_mainWindow;
};
