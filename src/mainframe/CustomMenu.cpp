/*
 * Places a parsed menu tree into a menu bar and a toolbar and answers lookups by command id.
 * ParseMenuTree fills the tree, BuildMenus creates the actions, hands out ids and loads the icons,
 * and BuildToolBar then reuses those ids and icons, so the three must run in this order. The id
 * and icon maps hold pointers into the tree, which must not be read again or changed once entries
 * are placed. A picked action reports its id through the one command handler.
 */
#include "mainframe/CustomMenu.h"

#include "mainframe/IconCache.h"

#include <QAction>
#include <QDebug>
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>

namespace {

QString Text(const std::string& text) { return QString::fromStdString(text); }

bool IsPlacedCommand(const MENU_ITEM& entry) { return !entry.pageAddress.empty() && entry.valid; }

std::unique_ptr<CCustomMenu> s_instance;

} // namespace

CCustomMenu* CCustomMenu::GetInstance()
{
    if (!s_instance)
        s_instance = std::make_unique<CCustomMenu>();
    return s_instance.get();
}

// Pointers from GetInstance and the actions that the old builder made refer to the destroyed
// object from here on, so the menus must be gone or out of use first.
void CCustomMenu::ResetInstance() { s_instance.reset(); }

CCustomMenu::CCustomMenu() = default;

CCustomMenu::~CCustomMenu() = default;

bool CCustomMenu::ParseMenuTree(const std::string& text) { return ::ParseMenuTree(text, m_groups); }

bool CCustomMenu::BuildMenus(QMenuBar* frameMenu)
{
    if (!frameMenu)
        return false;
    const QList<QAction*> popups = frameMenu->actions();
    QMenu* fileMenu = popups.isEmpty() ? nullptr : popups.first()->menu();
    QMenu* helpMenu = popups.isEmpty() ? nullptr : popups.last()->menu();
    m_fetcher = std::make_unique<CIconFetcher>(m_concurrentFetches);

    for (const MENU_ITEM& group : m_groups) {
        if (group.caption == "file" && fileMenu) {
            InsertMenuEntries(fileMenu, group.children);
        } else if (group.caption == "help" && helpMenu) {
            InsertMenuEntries(helpMenu, group.children);
        } else if (group.caption == "func") {
            // Position 0 is the file menu, so the new popups start behind it. The bar's actions
            // are read again for each popup because every insertion moves the help menu: with file
            // and help, the first popup goes before index 1 and the second before index 2, which
            // is help both times.
            int position = 1;
            for (const MENU_ITEM& entry : group.children) {
                auto* popup = new QMenu(Text(entry.caption), frameMenu);
                const QList<QAction*> topLevel = frameMenu->actions();
                frameMenu->insertMenu(topLevel.value(position++, nullptr), popup);
                AppendMenuEntries(popup, entry.children);
            }
        }
    }
    if (m_leftOut > 0)
        qWarning().noquote() << QStringLiteral("%1 menu entries left out, past the last command id, from \"%2\" on")
                                    .arg(m_leftOut)
                                    .arg(Text(m_firstLeftOut));
    // Only now are the icons fetched, so that those of all groups share one batch of parallel
    // downloads.
    FetchPendingIcons();
    return true;
}

void CCustomMenu::AppendMenuEntries(QMenu* popup, const std::vector<MENU_ITEM>& entries)
{
    for (const MENU_ITEM& entry : entries)
        PlaceEntry(popup, entry, Where::End);
}

// Each entry goes above the one placed before it, so the list ends up reversed: A, B inserted over
// X gives B, A, X.
void CCustomMenu::InsertMenuEntries(QMenu* popup, const std::vector<MENU_ITEM>& entries)
{
    for (const MENU_ITEM& entry : entries)
        PlaceEntry(popup, entry, Where::Top);
}

void CCustomMenu::PlaceEntry(QMenu* popup, const MENU_ITEM& entry, Where where)
{
    QAction* before = where == Where::Top ? popup->actions().value(0, nullptr) : nullptr;
    switch (entry.kind) {
    case MENU_FOLDER: {
        auto* folder = new QMenu(Text(entry.caption), popup);
        popup->insertMenu(before, folder);
        m_iconMap[&entry] = LoadEntryIcons(entry.menuIcon, entry.toolbarIcon, 0);
        // A folder's own entries keep their order even when the folder itself was put at the top.
        AppendMenuEntries(folder, entry.children);
        break;
    }
    case MENU_SEPARATOR:
        popup->insertSeparator(before);
        break;
    case MENU_COMMAND: {
        if (!IsPlacedCommand(entry))
            break;
        // Ids are counted up before use, so the first is 60001 and the last 62500, which leaves
        // room for 2500 commands. The check must come before the increment, or id 62501 would
        // collide with the toolbar button of command 60001.
        if (m_nextCommandId >= kLastMenuCommandId) {
            if (m_leftOut++ == 0)
                m_firstLeftOut = entry.caption;
            break;
        }
        const unsigned id = ++m_nextCommandId;
        m_iconMap[&entry] = LoadEntryIcons(entry.menuIcon, entry.toolbarIcon, id);
        QAction* action = NewCommandAction(popup, Text(entry.caption), id);
        action->setObjectName(QStringLiteral("command%1").arg(id));
        popup->insertAction(before, action);
        m_menuActions[id] = action;
        m_idMap[id] = &entry;
        break;
    }
    }
}

QAction* CCustomMenu::NewCommandAction(QObject* parent, const QString& text, unsigned id) const
{
    auto* action = new QAction(text, parent);
    action->setData(id);
    // The handler is looked up when the action fires, so it may be set after the menus are built.
    // The lambda holds this builder, which must outlive every use of the action.
    QObject::connect(action, &QAction::triggered, action, [this, id] {
        if (m_onCommand)
            m_onCommand(id);
    });
    return action;
}

std::unique_ptr<CCustomMenu::MENU_INST> CCustomMenu::LoadEntryIcons(const std::string& menuIcon,
                                                                     const std::string& toolbarIcon, unsigned commandId)
{
    // The record lives on the heap because QueueIcon keeps its raw address; moving the unique_ptr
    // into a map leaves that address valid. The caller must keep the record until
    // FetchPendingIcons has filled it.
    auto record = std::make_unique<MENU_INST>();
    record->commandId = commandId;
    QueueIcon(record.get(), menuIcon, false);
    QueueIcon(record.get(), toolbarIcon, true);
    return record;
}

void CCustomMenu::QueueIcon(MENU_INST* record, const std::string& address, bool large)
{
    if (address.empty())
        return;
    const std::string name = IconCache::FileName(address);
    if (!IconCache::IsUsableName(name))
        return;
    const QString path = large ? IconCache::ToolBarIconPath(name) : IconCache::MenuIconPath(name);
    // LoadEntryIcons can also be called before BuildMenus has made a fetcher.
    if (!m_fetcher)
        m_fetcher = std::make_unique<CIconFetcher>(m_concurrentFetches);
    m_fetcher->Add(address, IconCache::NativePath(path));
    m_pendingIcons.push_back({record, path, large});
}

void CCustomMenu::FetchPendingIcons()
{
    if (m_fetcher)
        m_fetcher->FetchAll();
    // Files are read only after all downloads have ended. A path that was already cached is read
    // the same way, and a failed download leaves a null bitmap and so an entry without a picture.
    for (const PendingIcon& pending : m_pendingIcons)
        (pending.large ? pending.record->largeBitmap : pending.record->smallBitmap) = IconCache::LoadBitmap(pending.path);
    m_pendingIcons.clear();
    for (const auto& [id, action] : m_menuActions) {
        if (action)
            action->setIcon(MenuImage(id));
    }
}

bool CCustomMenu::BuildToolBar(QToolBar* toolBar)
{
    if (!toolBar)
        return false;
    toolBar->clear();
    // The result is ignored on purpose of the loop: a group that stops early does not keep the
    // following groups from getting their buttons.
    for (const MENU_ITEM& group : m_groups)
        AddToolBarButtons(toolBar, group.children);
    if (!toolBar->actions().isEmpty()) {
        toolBar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        toolBar->setWindowTitle(QString());
        toolBar->setContentsMargins(0, 0, 0, 0);
    }
    if (!m_toolBarMap.empty())
        toolBar->setIconSize(QSize(32, 32));
    return true;
}

bool CCustomMenu::AddToolBarButtons(QToolBar* toolBar, const std::vector<MENU_ITEM>& entries)
{
    for (const MENU_ITEM& entry : entries) {
        if (entry.kind == MENU_FOLDER) {
            AddToolBarButtons(toolBar, entry.children);
            continue;
        }
        if (entry.kind == MENU_SEPARATOR) {
            toolBar->addSeparator();
            continue;
        }
        if (!entry.toolbar || entry.toolbarIcon.empty() || entry.toolbarCaption.empty() || !IsPlacedCommand(entry))
            continue;
        // Both an entry that got no command id and one whose picture did not load end this list
        // here. For a nested folder that ends only the folder's list, since the recursive call's
        // result is not passed on.
        const MENU_INST* icons = FindIcons(&entry);
        if (!icons || icons->largeBitmap.isNull())
            return false;
        // Command 60001 gets button id 62501; m_toolBarMap leads back from there.
        const unsigned buttonId = icons->commandId + kToolBarIdOffset;
        QAction* button = NewCommandAction(toolBar, Text(entry.toolbarCaption), buttonId);
        button->setObjectName(QStringLiteral("toolbarButton%1").arg(buttonId));
        button->setIcon(IconCache::ToolBarImage(icons->largeBitmap));
        toolBar->addAction(button);
        m_toolBarMap[buttonId] = icons->commandId;
    }
    return true;
}

unsigned CCustomMenu::ToolBarToCommand(unsigned id) const
{
    const auto found = m_toolBarMap.find(id);
    return found == m_toolBarMap.end() ? id : found->second;
}

const MENU_ITEM* CCustomMenu::FindEntry(unsigned commandId) const
{
    const auto found = m_idMap.find(commandId);
    return found == m_idMap.end() ? nullptr : found->second;
}

std::vector<std::string> CCustomMenu::PageAddresses() const
{
    std::vector<std::string> addresses;
    for (const auto& [id, entry] : m_idMap) {
        if (entry->target != "open")
            addresses.emplace_back(entry->pageAddress);
    }
    return addresses;
}

// The key is the entry's address, so a copy of an entry finds nothing.
const CCustomMenu::MENU_INST* CCustomMenu::FindIcons(const MENU_ITEM* entry) const
{
    const auto found = m_iconMap.find(entry);
    return found == m_iconMap.end() ? nullptr : found->second.get();
}

QIcon CCustomMenu::MenuImage(unsigned id) const
{
    const MENU_ITEM* entry = FindEntry(ToolBarToCommand(id));
    const MENU_INST* icons = entry ? FindIcons(entry) : nullptr;
    return icons ? IconCache::MenuImage(icons->smallBitmap) : QIcon();
}
