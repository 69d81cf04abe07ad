#pragma once

#include <QMainWindow>
#include <QPoint>
#include <QPointer>

#include <string>
#include <vector>

class CChildFrame;
class CPageServiceHost;
class CPageTemplate;
class CSearchButton;
class CSearchEdit;
class CSearchEditButton;
class KeepAlive;
class QMdiArea;
class QMdiSubWindow;
class QMenu;
class QTabBar;

// The one top-level window: a tabbed MDI frame with menu bar, the server's toolbar and a
// status bar. It exists for a logged-in user only: LoadFrame runs the login first.
class CMainFrame : public QMainWindow {
    Q_OBJECT
public:
    explicit CMainFrame(QWidget* parent = nullptr);
    ~CMainFrame() override;

    QMdiArea* MdiArea() const { return m_mdiArea; }
    // The toolbar of the server's entries; null when it could not be built.
    QToolBar* ToolBar() const { return m_wndToolBar; }

    // The template's pages open as tabs of this frame, their requests for new tabs come
    // here, and each page is served by services of its own on services' threads.
    void HostPages(CPageTemplate& pages, CPageServiceHost& services);

    // Runs the login dialog and, after a successful login, builds the frame from its
    // reply. False when the user did not log in; the frame is then to be deleted unshown.
    bool LoadFrame();
    // Builds menus and toolbar and applies the server's settings from the login reply
    // (code page 936).
    void OnCreate(const std::string& loginReply);

    // Opens a new page loading address (UTF-8) with the session id joined to it when it is
    // a server origin's (WithSessionId). Caption and extra are unused.
    void OpenPage(const std::string& address, const std::string& caption, const std::string& extra);
    // Applies the server's settings, a list of key, value, key, value...
    void ApplyServerConfig(const std::vector<std::string>& pairs);
    // Milliseconds between keep-alive requests as the server set them; 0 until then.
    int KeepAliveInterval() const { return m_nKeepAliveInterval; }
    // Hides the window and asks for the login again. True when the user logged in: the
    // window shows again with its pages and the keep-alive goes on. Otherwise the window
    // is closed and the program ends.
    bool Relogin();

    // Opens the query page with text (UTF-8) as its encoded "q" field, so that the server
    // reads it back exactly as typed.
    void RunSearch(const std::string& text);
    // The search box that has the keyboard focus, or null.
    CSearchEdit* FindFocusedSearchBox() const;

    // Entry points for other components (also reached through FrameMessageEvent).
    // WM_OPEN_URL: a new page loading address unchanged.
    void OnOpenUrl(const std::string& address);
    // WM_NEW_PAGE: a new blank page.
    void OnNewPage();
    // WM_OPEN_PAGE_URL: OpenPage of address; nothing for an empty one.
    void OnOpenPageUrl(const std::string& address);
    // A server menu entry or toolbar button (ids 60000-65000) was picked.
    void OnMenuCommand(unsigned id);

signals:
    void AboutRequested();
    void NewDocumentRequested();

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    // Closing never asks: the pages hold nothing to save.
    void closeEvent(QCloseEvent* event) override;

private:
    void CreateMenus();
    void CreateTabMenu();
    void CreateSearchBar();
    // The origins of the server and of every page it names may call the client.
    void TrustServerPages() const;
    void OnBarcodePrint();
    void OnSetup();
    void OnOpenLogFolder();
    void OnSearchButton();
    void OnSessionExpired();
    // The page in front: the one the user last chose, or the one opened last. The tabbed
    // area tells of its active page only while this window is active, which a window
    // system need not make it.
    CChildFrame* ActiveChild() const;
    void SetCurrentChild(CChildFrame* child);
    void OnCurrentTabChanged(int index);
    // A menu entry that gives its command to the page in front, when there is one.
    QAction* AddPageAction(QMenu* menu, const QString& text, const char* objectName, void (CChildFrame::*command)());
    void UpdateFileMenu();
    void UpdateTabMenu();
    void OnShowMDITabContextMenu(const QPoint& point);
    void OnPageOpened(CChildFrame* page);
    void OnSubWindowActivated(QMdiSubWindow* window);
    void OnRefusedCall();
    void OnRefusedCertificate(const QString& host);
    // As with the framework's tabbed pages, only the page in front can be closed by its tab.
    void ShowCloseButtonOnActiveTab();
    void UpdateFrameTitle();
    void OpenExternal(const std::string& address);
    void SaveState();
    void RestoreState();

    QMdiArea* m_mdiArea;
    QTabBar* m_tabBar = nullptr;
    QToolBar* m_wndToolBar = nullptr;
    QMenu* m_tabMenu = nullptr;
    QAction* m_backAction = nullptr;
    QAction* m_forwardAction = nullptr;
    QAction* m_closeOtherPagesAction = nullptr;
    QAction* m_closeAllPagesAction = nullptr;
    // Started by the server's "pulse" setting, stopped when the frame closes.
    KeepAlive* m_keepAlive;
    CSearchEditButton* m_searchEditButton;
    CSearchButton* m_searchButton;
    int m_nKeepAliveInterval = 0;
    QMetaObject::Connection m_titleConnection;
    CPageServiceHost* m_pageServices = nullptr;
    QPointer<CChildFrame> m_currentChild;
    bool m_leftButtonOnTabs = false;
    bool m_tabDragging = false;
    QPoint m_tabPressPoint;
};
