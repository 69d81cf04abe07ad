#pragma once

#include <QAction>

// The toolbar button "查询" beside the search box.
class CSearchButton : public QAction {
    Q_OBJECT
public:
    explicit CSearchButton(QObject* parent);
};
