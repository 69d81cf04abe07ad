#include "mainframe/MainFrame.h"

#include <QApplication>
#include <QCloseEvent>
#include <QMdiArea>
#include <QMenuBar>
#include <QStatusBar>
#include <QTabWidget>

CMainFrame::CMainFrame(QWidget* parent) : QMainWindow(parent), m_mdiArea(new QMdiArea(this))
{
    setObjectName("mainFrame");
    setWindowTitle(QApplication::applicationDisplayName());
    setAttribute(Qt::WA_DeleteOnClose);
    m_mdiArea->setObjectName("mdiArea");
    m_mdiArea->setViewMode(QMdiArea::TabbedView);
    m_mdiArea->setTabsClosable(true);
    m_mdiArea->setTabsMovable(true);
    m_mdiArea->setDocumentMode(true);
    setCentralWidget(m_mdiArea);
    statusBar()->setObjectName("statusBar");
    CreateMenus();
}

void CMainFrame::CreateMenus()
{
    QMenu* file = menuBar()->addMenu(QString::fromUtf8("文件(&F)"));
    file->setObjectName("fileMenu");
    QAction* exit = file->addAction(QString::fromUtf8("退出(&X)"), this, &QWidget::close);
    exit->setObjectName("exitAction");

    QMenu* help = menuBar()->addMenu(QString::fromUtf8("帮助(&H)"));
    help->setObjectName("helpMenu");
    QAction* about = help->addAction(QString::fromUtf8("关于(&A)"), this, &CMainFrame::AboutRequested);
    about->setObjectName("aboutAction");
}

void CMainFrame::closeEvent(QCloseEvent* event)
{
    // Closing never asks: the pages hold nothing to save.
    event->accept();
}
