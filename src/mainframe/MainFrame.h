#pragma once

#include <QMainWindow>

class QMdiArea;

// The one top-level window: a tabbed MDI frame with menu bar and status bar.
class CMainFrame : public QMainWindow {
    Q_OBJECT
public:
    explicit CMainFrame(QWidget* parent = nullptr);

    QMdiArea* MdiArea() const { return m_mdiArea; }

signals:
    void AboutRequested();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void CreateMenus();

    QMdiArea* m_mdiArea;
};
