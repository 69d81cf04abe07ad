#pragma once

#include "mainframe/IconFetcher.h"
#include "protocol/MenuItem.h"

#include <QIcon>
#include <QImage>
#include <QPointer>
#include <QString>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

class QAction;
class QMenu;
class QMenuBar;
class QToolBar;

// Turns the server's menu tree into entries of the frame menu, top-level menus and
// toolbar buttons, with their icons from the cache, and keeps what the main frame needs to
// find the entry behind a command id.
class CCustomMenu {
public:
    // The icons of one placed folder or command entry.
    struct MENU_INST {
        unsigned commandId = 0; // 0 for a folder
        QImage smallBitmap;     // menu icon; null when there is none
        QImage largeBitmap;     // toolbar icon; null when there is none
    };

    using CommandHandler = std::function<void(unsigned commandId)>;

    // Server entries take ids from kCommandIdBase + 1 to kLastMenuCommandId, their toolbar
    // buttons those ids + kToolBarIdOffset; the frame dispatches kCommandIdBase to
    // kLastCommandId. Entries past kLastMenuCommandId are left out: a further id would be
    // a toolbar button's.
    static constexpr unsigned kCommandIdBase = 60000;
    static constexpr unsigned kLastCommandId = 65000;
    static constexpr unsigned kToolBarIdOffset = 2500;
    static constexpr unsigned kLastMenuCommandId = kCommandIdBase + kToolBarIdOffset;
    static_assert(kLastMenuCommandId + kToolBarIdOffset <= kLastCommandId);
    static constexpr int kDefaultConcurrentFetches = 16;

    // The process's one builder, made on first use.
    static CCustomMenu* GetInstance();
    // The next GetInstance makes a fresh builder, for a process that runs the client more
    // than once (the GUI tests).
    static void ResetInstance();

    CCustomMenu();
    ~CCustomMenu();
    CCustomMenu(const CCustomMenu&) = delete;
    CCustomMenu& operator=(const CCustomMenu&) = delete;

    // Receives the command id of every server entry or toolbar button the user picks
    // (a toolbar button's own id).
    void SetCommandHandler(CommandHandler handler) { m_onCommand = std::move(handler); }
    // How many icons are fetched at the same time (1: one after another).
    void SetConcurrentFetches(int count) { m_concurrentFetches = count; }

    // Reads the menu tree text (UTF-8 JSON) as the tree to build from.
    bool ParseMenuTree(const std::string& text);
    // Places the groups' entries into frameMenu, whose first popup is the file menu and
    // last the help menu, and loads their icons. False without a menu bar.
    bool BuildMenus(QMenuBar* frameMenu);
    // Fills toolBar with the buttons of the entries marked for it. False without a toolbar.
    bool BuildToolBar(QToolBar* toolBar);

    // Command entries past the last id are left out; BuildMenus logs how many.
    void AppendMenuEntries(QMenu* popup, const std::vector<MENU_ITEM>& entries);
    void InsertMenuEntries(QMenu* popup, const std::vector<MENU_ITEM>& entries);
    // False when an entry marked for the toolbar has no toolbar icon: the rest of the
    // list then gets no buttons.
    bool AddToolBarButtons(QToolBar* toolBar, const std::vector<MENU_ITEM>& entries);
    // A new icon record for commandId; the bitmaps arrive once the icons are fetched.
    std::unique_ptr<MENU_INST> LoadEntryIcons(const std::string& menuIcon, const std::string& toolbarIcon,
                                              unsigned commandId);

    // The command id behind a toolbar button id; any other id unchanged.
    unsigned ToolBarToCommand(unsigned id) const;
    const MENU_ITEM* FindEntry(unsigned commandId) const;
    // The page addresses of the placed entries that open in a tab.
    std::vector<std::string> PageAddresses() const;
    const MENU_INST* FindIcons(const MENU_ITEM* entry) const;
    // The image a menu entry shows for id (a command or toolbar id); null without one.
    QIcon MenuImage(unsigned id) const;

private:
    enum class Where { Top, End };
    // Where a fetched icon goes once it is in the cache.
    struct PendingIcon {
        MENU_INST* record;
        QString path;
        bool large;
    };

    void PlaceEntry(QMenu* popup, const MENU_ITEM& entry, Where where);
    void QueueIcon(MENU_INST* record, const std::string& address, bool large);
    QAction* NewCommandAction(QObject* parent, const QString& text, unsigned id) const;
    void FetchPendingIcons();

    // Entries stay in place once read: the maps below point at them.
    std::vector<MENU_ITEM> m_groups;
    unsigned m_nextCommandId = kCommandIdBase;
    // Command entries left out for want of ids, and the caption of the first.
    int m_leftOut = 0;
    std::string m_firstLeftOut;
    std::map<unsigned, const MENU_ITEM*> m_idMap;
    std::map<const MENU_ITEM*, std::unique_ptr<MENU_INST>> m_iconMap;
    std::map<unsigned, unsigned> m_toolBarMap;
    std::map<unsigned, QPointer<QAction>> m_menuActions;
    std::vector<PendingIcon> m_pendingIcons;
    std::unique_ptr<CIconFetcher> m_fetcher;
    int m_concurrentFetches = kDefaultConcurrentFetches;
    CommandHandler m_onCommand;
};
