/*
 * Runs the main window: it logs in, fills menus, toolbar and settings from the login reply, and
 * hosts the pages as tabs. Requests to open a page come from menu commands, the search box, pages
 * and posted events, and meet in OpenPage or OnOpenUrl, which make a new page and navigate it.
 * m_currentChild is the page that menu commands and the title refer to; tab changes, window
 * activation and newly opened pages update it. When the keep-alive reports a lost session, the
 * window hides until a new login succeeds, or the program quits.
 */
#include "mainframe/MainFrame.h"

#include "config/ConfigData.h"
#include "config/IniFile.h"
#include "libs/CallerOrigins.h"
#include "libs/FrameMessageEvent.h"
#include "libs/UserMessage.h"
#include "login/LoginDlg.h"
#include "log/SupportLog.h"
#include "login/LoginMessage.h"
#include "mainframe/CustomMenu.h"
#include "mainframe/KeepAlive.h"
#include "mainframe/SearchButton.h"
#include "mainframe/SearchEdit.h"
#include "mainframe/SearchEditButton.h"
#include "mainframe/StatusIndicators.h"
#include "pages/ChildFrame.h"
#include "pages/PageOperations.h"
#include "pages/PageTemplate.h"
#include "pages/SessionAddress.h"
#include "pages/VelmoDoc.h"
#include "pages/VelmoView.h"
#include "protocol/ConfigPairs.h"
#include "protocol/PageAddress.h"
#include "protocol/ReplyInfo.h"
#include "services/gui/BarcodePrint.h"
#include "services/gui/PageServices.h"
#include "services/gui/SetupDialog.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QMouseEvent>
#include <QSettings>
#include <QStatusBar>
#include <QTabBar>
#include <QToolBar>
#include <QUrl>

#include <algorithm>
#include <climits>
#include <cstdlib>

namespace {

const QString kStateGroup = QStringLiteral("MainFrame");
constexpr int kStatusMessageMs = 10000;

// The system timer's bounds: shorter intervals run at the shortest, longer ones (and
// negative ones, read as huge unsigned numbers) at the longest.
constexpr long long kShortestTimerMs = 10;
constexpr long long kLongestTimerMs = INT_MAX;

// A decimal integer from the leading digits after optional white space and sign; 0 when
// there are none.
long long LeadingInteger(const std::string& text)
{
    // Text such as "12x" gives 12. The clamp to int range also lets the caller multiply the result
    // by 1000 in long long without overflow.
    return std::clamp(std::strtoll(text.c_str(), nullptr, 10), static_cast<long long>(INT_MIN),
                      static_cast<long long>(INT_MAX));
}

QAction* AddMenuAction(QMenu* menu, const QString& text, const char* objectName)
{
    QAction* action = menu->addAction(text);
    action->setObjectName(objectName);
    return action;
}

} // namespace

CMainFrame::CMainFrame(QWidget* parent)
    : QMainWindow(parent), m_mdiArea(new QMdiArea(this)), m_keepAlive(new KeepAlive(this)),
      m_searchEditButton(new CSearchEditButton(this)), m_searchButton(new CSearchButton(this))
{
    setObjectName("mainFrame");
    setWindowTitle(UserMessage::Title());
    // Closing deletes the frame, so it has to be created with new and nobody may keep a bare
    // pointer to it past its closing.
    setAttribute(Qt::WA_DeleteOnClose);
    m_keepAlive->setObjectName("keepAlive");
    // Queued: the keep-alive is done with its answer before the user is asked.
    connect(m_keepAlive, &KeepAlive::SessionExpired, this, &CMainFrame::OnSessionExpired, Qt::QueuedConnection);
    connect(m_searchButton, &QAction::triggered, this, &CMainFrame::OnSearchButton);

    m_mdiArea->setObjectName("mdiArea");
    m_mdiArea->setViewMode(QMdiArea::TabbedView);
    m_mdiArea->setTabsClosable(true);
    m_mdiArea->setTabsMovable(true);
    m_mdiArea->setDocumentMode(true);
    setCentralWidget(m_mdiArea);
    connect(m_mdiArea, &QMdiArea::subWindowActivated, this, &CMainFrame::OnSubWindowActivated);

    // The area creates its tab bar when it is switched to the tabbed view, so the search must
    // follow setViewMode.
    m_tabBar = m_mdiArea->findChild<QTabBar*>();
    if (m_tabBar) {
        m_tabBar->setObjectName("pageTabs");
        m_tabBar->setContextMenuPolicy(Qt::CustomContextMenu);
        m_tabBar->installEventFilter(this);
        connect(m_tabBar, &QWidget::customContextMenuRequested, this, &CMainFrame::OnShowMDITabContextMenu);
        connect(m_tabBar, &QTabBar::currentChanged, this, &CMainFrame::OnCurrentTabChanged);
        connect(m_tabBar, &QTabBar::tabMoved, this, &CMainFrame::ShowCloseButtonOnActiveTab);
    }

    statusBar()->setObjectName("statusBar");
    new CStatusIndicators(statusBar());
    CreateMenus();
    CreateTabMenu();
}

CMainFrame::~CMainFrame() = default;

// The order of the two menus matters: CCustomMenu::BuildMenus takes the first popup as the file
// menu and the last as the help menu, and puts the server's own menus between them.
void CMainFrame::CreateMenus()
{
    QMenu* file = menuBar()->addMenu(QString::fromUtf8("文件(&F)"));
    file->setObjectName("fileMenu");
    // Server entries are inserted at the top of the menu, so this separator divides them from the
    // built-in ones. The help menu starts with one for the same reason.
    file->addSeparator();
    QAction* barcode = AddMenuAction(file, QString::fromUtf8("条码打印..."), "barcodeAction");
    connect(barcode, &QAction::triggered, this, &CMainFrame::OnBarcodePrint);
    QAction* setup = AddMenuAction(file, QString::fromUtf8("设置(&S)..."), "setupAction");
    connect(setup, &QAction::triggered, this, &CMainFrame::OnSetup);
    file->addSeparator();
    m_backAction = AddPageAction(file, QString::fromUtf8("后退"), "backAction", &CChildFrame::OnGoBack);
    m_forwardAction = AddPageAction(file, QString::fromUtf8("前进"), "forwardAction", &CChildFrame::OnGoForward);
    file->addSeparator();
    QAction* exit = AddMenuAction(file, QString::fromUtf8("退出(&X)"), "exitAction");
    connect(exit, &QAction::triggered, this, &QWidget::close);
    connect(file, &QMenu::aboutToShow, this, &CMainFrame::UpdateFileMenu);

    QMenu* help = menuBar()->addMenu(QString::fromUtf8("帮助(&H)"));
    help->setObjectName("helpMenu");
    help->addSeparator();
    QAction* logFolder = AddMenuAction(help, QString::fromUtf8("打开日志文件夹"), "openLogFolderAction");
    connect(logFolder, &QAction::triggered, this, &CMainFrame::OnOpenLogFolder);
    QAction* about = AddMenuAction(help, QString::fromUtf8("关于(&A)"), "aboutAction");
    connect(about, &QAction::triggered, this, &CMainFrame::AboutRequested);

    // This action stands in no menu; adding it to the window is what makes its shortcut work.
    auto* newPage = new QAction(this);
    newPage->setObjectName("newPageAction");
    newPage->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_N));
    addAction(newPage);
    connect(newPage, &QAction::triggered, this, &CMainFrame::NewDocumentRequested);
}

void CMainFrame::OnOpenLogFolder()
{
    const std::string folder = SupportLog::Folder();
    if (folder.empty() || !QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdString(folder))))
        UserMessage::Show(this, QString::fromUtf8("无法打开日志文件夹。"));
}

void CMainFrame::CreateTabMenu()
{
    m_tabMenu = new QMenu(QStringLiteral("DUMMY"), this);
    m_tabMenu->setObjectName("tabMenu");
    AddPageAction(m_tabMenu, QString::fromUtf8("关闭(&C)"), "closePageAction", &CChildFrame::OnFileClose);
    m_closeOtherPagesAction = AddPageAction(m_tabMenu, QString::fromUtf8("关闭其它页面"), "closeOtherPagesAction",
                                            &CChildFrame::OnCloseOtherPages);
    m_closeAllPagesAction = AddPageAction(m_tabMenu, QString::fromUtf8("关闭所有页面"), "closeAllPagesAction",
                                          &CChildFrame::OnCloseAllPages);
    // The text names F5, but no key is bound to it.
    AddPageAction(m_tabMenu, QString::fromUtf8("刷新(&R)\tF5"), "refreshAction", &CChildFrame::OnRefresh);
    connect(m_tabMenu, &QMenu::aboutToShow, this, &CMainFrame::UpdateTabMenu);
}

// The page is looked up when the action fires, not when the menu is built, so one action serves
// whichever page is active then. Without a page it does nothing.
QAction* CMainFrame::AddPageAction(QMenu* menu, const QString& text, const char* objectName,
                                   void (CChildFrame::*command)())
{
    QAction* action = AddMenuAction(menu, text, objectName);
    connect(action, &QAction::triggered, this, [this, command] {
        if (CChildFrame* child = ActiveChild())
            (child->*command)();
    });
    return action;
}

// Call this before any page opens, since OnPageOpened does the wiring of each page. Only the
// address of services is kept, so the host must outlive the frame's use of it.
void CMainFrame::HostPages(CPageTemplate& pages, CPageServiceHost& services)
{
    m_pageServices = &services;
    pages.SetMdiArea(m_mdiArea);
    connect(&pages, &CPageTemplate::PageOpened, this, &CMainFrame::OnPageOpened);
}

void CMainFrame::OnPageOpened(CChildFrame* page)
{
    connect(page, &CChildFrame::OpenUrlRequested, this, &CMainFrame::OnOpenUrl);
    if (CVelmoView* view = page->GetActiveView()) {
        // Without a host the page still opens, but gets no page services.
        if (m_pageServices)
            new CPageServices(view, *m_pageServices);
        connect(view, &CVelmoView::CallRefused, this, &CMainFrame::OnRefusedCall);
        connect(view, &CVelmoView::CertificateRefused, this, &CMainFrame::OnRefusedCertificate);
    }
    // A new page comes to the front.
    SetCurrentChild(page);
}

// Shows the login dialog and builds the window's contents only once it was accepted. On false the
// frame has no server menus, search bar or restored layout, and should not be shown.
bool CMainFrame::LoadFrame()
{
    CLoginDlg login(true);
    if (login.exec() != QDialog::Accepted)
        return false;
    OnCreate(login.ReplyText());
    return true;
}

// The steps depend on each other: TrustServerPages reads the addresses that the menus and
// ApplyServerConfig have stored, and RestoreState comes last because a saved layout can only be
// applied to toolbars that already exist.
void CMainFrame::OnCreate(const std::string& loginReply)
{
    REPLY_INFO reply;
    if (ParseReply(loginReply, reply)) {
        CCustomMenu* builder = CCustomMenu::GetInstance();
        // The builder belongs to the process and can outlive this frame, so the handler checks a
        // guarded pointer instead of holding the frame itself.
        builder->SetCommandHandler([frame = QPointer<CMainFrame>(this)](unsigned id) {
            if (frame)
                frame->OnMenuCommand(id);
        });
        // A menu tree that cannot be read costs only the menus and the toolbar; the settings below
        // are still applied.
        if (builder->ParseMenuTree(reply.menus) && builder->BuildMenus(menuBar())) {
            auto* toolBar = new QToolBar(this);
            toolBar->setObjectName("mainToolBar");
            if (builder->BuildToolBar(toolBar)) {
                m_wndToolBar = toolBar;
                addToolBar(Qt::TopToolBarArea, toolBar);
            } else {
                delete toolBar;
            }
        }
        std::vector<std::string> pairs;
        ParseConfigPairs(reply.config, pairs);
        ApplyServerConfig(pairs);
        TrustServerPages();
    } else {
        // Without a readable reply there is no menu bar either.
        menuBar()->hide();
    }
    CreateSearchBar();
    RestoreState();
}

// The list holds keys and values in turn. An odd count means that they no longer pair up, so
// nothing is applied at all. Unknown keys are skipped, and of repeated keys the last one wins.
void CMainFrame::ApplyServerConfig(const std::vector<std::string>& pairs)
{
    if (pairs.size() % 2 != 0)
        return;
    CConfigData* config = CConfigData::GetInstance();
    for (std::size_t i = 0; i < pairs.size(); i += 2) {
        const std::string& key = pairs[i];
        const std::string& value = pairs[i + 1];
        if (key == "pulse") {
            // The value is in seconds: "60" becomes 60000 ms. "3000000" would be 3000000000 ms and
            // is cut to INT_MAX, 2147483647.
            const long long milliseconds = LeadingInteger(value) * 1000;
            m_nKeepAliveInterval = static_cast<int>(std::clamp(milliseconds, static_cast<long long>(INT_MIN),
                                                               static_cast<long long>(INT_MAX)));
            // The timer gets its own bounds, apart from the stored interval: "0" runs every 10 ms,
            // and "-5" is stored as -5000 but runs at the longest interval. This call already
            // starts the timer.
            m_keepAlive->Start(static_cast<int>(
                milliseconds < 0 ? kLongestTimerMs : std::clamp(milliseconds, kShortestTimerMs, kLongestTimerMs)));
        } else if (key == "main_url") {
            config->SetMainUrl(value.c_str());
        } else if (key == "query_url") {
            config->SetQueryUrl(value.c_str());
        } else if (key == "label_url") {
            config->SetLabelUrl(value.c_str());
        }
    }
}

// Registers the origins of the interface, of the configured pages and of the menu entries that
// open in a tab. It must run after the menus are built and the settings applied, because an
// address that arrives later is not picked up.
void CMainFrame::TrustServerPages() const
{
    const CConfigData* config = CConfigData::GetInstance();
    CallerOrigins::TrustServer(config->GetInterfaceUrl());
    for (const std::string& address : {config->GetMainUrl(), config->GetQueryUrl(), config->GetLabelUrl()})
        CallerOrigins::Trust(address);
    for (const std::string& address : CCustomMenu::GetInstance()->PageAddresses())
        CallerOrigins::Trust(address);
    // Back-end pages on hosts that the server's addresses do not name.
    CallerOrigins::TrustListed(CIniFile::GetInstance().GetValue("Pages", "TrustedOrigins", ""));
}

void CMainFrame::OnBarcodePrint()
{
    CBarcodePrint dialog(this);
    dialog.exec();
}

void CMainFrame::OnSetup()
{
    CSetupDialog dialog;
    dialog.exec();
}

void CMainFrame::CreateSearchBar()
{
    // Beside the server's toolbar, where the box is seen at once.
    auto* searchBar = new QToolBar(QString::fromUtf8("查询"), this);
    searchBar->setObjectName("searchToolBar");
    searchBar->addAction(m_searchEditButton);
    searchBar->addAction(m_searchButton);
    addToolBar(Qt::TopToolBarArea, searchBar);
}

void CMainFrame::OnSessionExpired()
{
    UserMessage::Show(this, QString::fromUtf8("会话已失效，请重新登录！"));
    Relogin();
}

// Returns true once the user has logged in again; the open pages stay as they were. On refusal the
// frame closes, which also saves the layout, and the application is told to quit, so callers must
// not go on using the window after false.
bool CMainFrame::Relogin()
{
    hide();
    // Stopping also makes the keep-alive drop an answer still on its way, which would otherwise
    // speak for the old session after the new login.
    m_keepAlive->Stop();
    // Owned by the hidden frame, so that closing the dialog does not count as closing the
    // last window.
    CLoginDlg login(false, this);
    if (login.exec() != QDialog::Accepted) {
        close();
        // Closing a hidden window does not count as closing the last one either.
        QCoreApplication::quit();
        return false;
    }
    m_keepAlive->Restart();
    showNormal();
    return true;
}

// Builds the address from the query page set at this moment, with the text as its "q" field. The
// box is cleared only if it has the focus; a search that was posted as an event may find none.
void CMainFrame::RunSearch(const std::string& text)
{
    const std::string address = PageAddress::WithQueryField(CConfigData::GetInstance()->GetQueryUrl(), "q", text);
    if (CSearchEdit* box = FindFocusedSearchBox())
        box->clear();
    OpenPage(address, m_searchButton->text().toStdString(), {});
}

CSearchEdit* CMainFrame::FindFocusedSearchBox() const
{
    for (CSearchEdit* edit : m_searchEditButton->Edits()) {
        if (edit->hasFocus())
            return edit;
    }
    return nullptr;
}

// Several search boxes can exist, and the one with the focus supplies the text. If none has it,
// nothing happens.
void CMainFrame::OnSearchButton()
{
    if (CSearchEdit* box = FindFocusedSearchBox())
        RunSearch(box->text().toStdString());
}

// Adds the session id to the address before navigating. The caption and the third argument are
// ignored; the tab's title comes from the page's document.
void CMainFrame::OpenPage(const std::string& address, const std::string&, const std::string&)
{
    CVelmoView* view = OpenNewPage();
    if (!view)
        return;
    CVelmoView::Navigate(view, WithSessionId(address));
}

// Unlike OpenPage this takes the address as it stands, without adding the session id.
void CMainFrame::OnOpenUrl(const std::string& address)
{
    if (CVelmoView* view = OpenNewPage())
        CVelmoView::Navigate(view, address);
}

void CMainFrame::OnNewPage() { OpenNewPage(); }

void CMainFrame::OnOpenPageUrl(const std::string& address)
{
    if (!address.empty())
        OpenPage(address, {}, {});
}

void CMainFrame::OnMenuCommand(unsigned id)
{
    if (id < CCustomMenu::kCommandIdBase || id > CCustomMenu::kLastCommandId)
        return;
    const CCustomMenu* builder = CCustomMenu::GetInstance();
    // A toolbar button's id is first turned into its command's: 62501 leads to entry 60001. An id
    // in the range that belongs to no entry, such as 60000 itself, finds nothing and is dropped.
    const MENU_ITEM* entry = builder->FindEntry(builder->ToolBarToCommand(id));
    if (!entry)
        return;
    // Entries with this target leave the client for the system's browser; the others open in a
    // tab. CCustomMenu::PageAddresses tests the same word, so a change here has to be made there
    // too.
    if (entry->target == "open") {
        OpenExternal(WithSessionId(entry->pageAddress));
        return;
    }
    OpenPage(entry->pageAddress, entry->caption, {});
}

void CMainFrame::OpenExternal(const std::string& address)
{
    // Only web addresses leave the client; a path or any other scheme could start a
    // program on this machine.
    const QUrl url(QString::fromStdString(address));
    const QString scheme = url.scheme();
    if (url.isValid() && (scheme == "http" || scheme == "https") && !url.host().isEmpty())
        QDesktopServices::openUrl(url);
}

bool CMainFrame::event(QEvent* event)
{
    // The cast to int allows case labels that are not members of QEvent::Type. Whoever posts one
    // of the three events with text must post a FrameMessageEvent, because the casts below do not
    // check it.
    switch (static_cast<int>(event->type())) {
    case WM_SEARCH_TEXT:
        RunSearch(static_cast<FrameMessageEvent*>(event)->Text());
        return true;
    case WM_OPEN_URL:
        OnOpenUrl(static_cast<FrameMessageEvent*>(event)->Text());
        return true;
    case WM_NEW_PAGE:
        OnNewPage();
        return true;
    case WM_OPEN_PAGE_URL:
        OnOpenPageUrl(static_cast<FrameMessageEvent*>(event)->Text());
        return true;
    default:
        return QMainWindow::event(event);
    }
}

// The remembered page counts only while the area still lists it, as a closed page can leave the
// area before its object is gone. Otherwise the area's own current window is asked; the result is
// null when there is no page.
CChildFrame* CMainFrame::ActiveChild() const
{
    if (m_currentChild && m_mdiArea->subWindowList().contains(m_currentChild.data()))
        return m_currentChild;
    return qobject_cast<CChildFrame*>(m_mdiArea->currentSubWindow());
}

void CMainFrame::SetCurrentChild(CChildFrame* child)
{
    // A null child is ignored, so the last page stays current when the area reports that no window
    // is active. The same page may be reported by several signals in a row, and only the first
    // does any work.
    if (!child || child == m_currentChild)
        return;
    m_currentChild = child;
    // Without this, a page in the background would still trigger title updates, and each switch
    // would add one more connection.
    disconnect(m_titleConnection);
    m_titleConnection = connect(child, &QWidget::windowTitleChanged, this, &CMainFrame::UpdateFrameTitle);
    UpdateFrameTitle();
}

void CMainFrame::OnCurrentTabChanged(int index)
{
    ShowCloseButtonOnActiveTab();
    // Tabs and the area's windows are kept in the same order, moves included.
    const QList<QMdiSubWindow*> windows = m_mdiArea->subWindowList(QMdiArea::CreationOrder);
    // The index is -1 once the last tab is gone.
    if (index >= 0 && index < windows.size())
        SetCurrentChild(qobject_cast<CChildFrame*>(windows.at(index)));
}

// Runs just before the menu opens, so nothing has to keep the two entries up to date while pages
// navigate. Without a page both are disabled.
void CMainFrame::UpdateFileMenu()
{
    CChildFrame* child = ActiveChild();
    m_backAction->setEnabled(child && child->CanGoBack());
    m_forwardAction->setEnabled(child && child->CanGoForward());
}

// Both commands need more than one page; for a single page the plain close entry is enough.
void CMainFrame::UpdateTabMenu()
{
    CChildFrame* child = ActiveChild();
    const bool several = child && child->CanCloseOtherPages();
    m_closeOtherPagesAction->setEnabled(several);
    m_closeAllPagesAction->setEnabled(several);
}

// Watches the tab bar only to know whether a drag is under way, which OnShowMDITabContextMenu
// asks. Every event is passed on to the base class, so the tabs behave as usual.
bool CMainFrame::eventFilter(QObject* watched, QEvent* event)
{
    // A tab is being dragged while the left button, pressed on the tabs, has moved.
    if (watched == m_tabBar) {
        switch (event->type()) {
        case QEvent::MouseButtonPress: {
            auto* mouse = static_cast<QMouseEvent*>(event);
            if (mouse->button() == Qt::LeftButton) {
                m_leftButtonOnTabs = true;
                m_tabPressPoint = mouse->position().toPoint();
            }
            break;
        }
        case QEvent::MouseMove: {
            auto* mouse = static_cast<QMouseEvent*>(event);
            // The distance is the sum of both axes: with a start distance of 10, a press at (10,
            // 5) and a move to (16, 9) give 6 + 4 = 10 and count as a drag. Smaller movements are
            // taken for a click.
            if (m_leftButtonOnTabs
                && (mouse->position().toPoint() - m_tabPressPoint).manhattanLength()
                    >= QApplication::startDragDistance())
                m_tabDragging = true;
            break;
        }
        case QEvent::MouseButtonRelease:
            // Only the release of the left button ends the drag; a right click during it leaves
            // both flags set, so the menu stays away.
            if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton)
                m_leftButtonOnTabs = m_tabDragging = false;
            break;
        default:
            break;
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

void CMainFrame::OnShowMDITabContextMenu(const QPoint& point)
{
    if (m_tabDragging)
        return;
    // The menu's commands act on the active page: the tab clicked becomes it.
    const int index = m_tabBar->tabAt(point);
    // Changing the index runs OnCurrentTabChanged at once, so the page is already current when the
    // menu opens and UpdateTabMenu asks for it. A click beside the tabs gives -1 and leaves the
    // active page as the target.
    if (index >= 0)
        m_tabBar->setCurrentIndex(index);
    m_tabMenu->popup(m_tabBar->mapToGlobal(point));
    m_tabMenu->activateWindow();
}

// Has to run after each change of the current tab or of the tab order, as it goes by index. It
// uses m_tabBar unchecked, so callers must know that the bar exists. Tabs without a button on the
// right are skipped.
void CMainFrame::ShowCloseButtonOnActiveTab()
{
    for (int i = 0; i < m_tabBar->count(); ++i) {
        if (QWidget* close = m_tabBar->tabButton(i, QTabBar::RightSide))
            close->setVisible(i == m_tabBar->currentIndex());
    }
}

// Tab changes and window activation are separate signals, and either may be the one that reports
// the new page; SetCurrentChild copes with getting both.
void CMainFrame::OnSubWindowActivated(QMdiSubWindow* window)
{
    if (m_tabBar)
        ShowCloseButtonOnActiveTab();
    SetCurrentChild(qobject_cast<CChildFrame*>(window));
}

// Refusals go to the status bar instead of a dialog, so a page that repeats the call does not stop
// the user's work. The text goes away after ten seconds.
void CMainFrame::OnRefusedCall()
{
    statusBar()->showMessage(QString::fromUtf8("此页面不能使用打印和导入"), kStatusMessageMs);
}

void CMainFrame::OnRefusedCertificate(const QString& host)
{
    statusBar()->showMessage(QString::fromUtf8("服务器 %1 的证书未通过验证，已拒绝打开此页面。").arg(host), kStatusMessageMs);
}

// Runs when another page becomes current and whenever the current page's window title changes.
// With no page, or a page without a document, only the application's name is shown.
void CMainFrame::UpdateFrameTitle()
{
    // "Brenvik - page": the window system is told the whole title, with nothing of its own
    // added, so it shows the application's name once.
    const QString application = UserMessage::Title();
    CChildFrame* child = ActiveChild();
    const QString title = child && child->GetDocument() ? application + " - " + child->GetDocument()->GetTitle()
                                                        : application;
    setWindowTitle(title);
}

// The keep-alive stops first, so an answer that arrives during closing cannot report a lost
// session. The layout is saved while the toolbars still exist. Relogin comes through here too,
// with the window hidden.
void CMainFrame::closeEvent(QCloseEvent* event)
{
    m_keepAlive->Stop();
    SaveState();
    event->accept();
}

void CMainFrame::SaveState()
{
    QSettings settings;
    settings.beginGroup(kStateGroup);
    settings.setValue("geometry", saveGeometry());
    // The qualified name picks Qt's function, which returns the layout of the toolbars. It records
    // them by object name, so renaming a toolbar loses its saved place.
    settings.setValue("state", QMainWindow::saveState());
}

void CMainFrame::RestoreState()
{
    QSettings settings;
    settings.beginGroup(kStateGroup);
    // On a first start the values are missing and the byte arrays empty; Qt then refuses them and
    // the default layout stays.
    restoreGeometry(settings.value("geometry").toByteArray());
    QMainWindow::restoreState(settings.value("state").toByteArray());
}
