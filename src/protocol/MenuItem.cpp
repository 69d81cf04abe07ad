#include "protocol/MenuItem.h"

#include "protocol/ReplyJson.h"

#include <cstring>
#include <new>
#include <string>
#include <vector>

using ReplyJson::Json;
using ReplyJson::Kind;

namespace {

MENU_ITEM* NewNode() { return new (std::nothrow) MENU_ITEM{}; }

bool EnsureNode(MENU_ITEM** link)
{
    if (*link == nullptr)
        *link = NewNode();
    return *link != nullptr;
}

// The same, counting the node against the read's budget.
bool EnsureNode(MENU_ITEM** link, std::size_t& budget)
{
    if (budget == 0)
        return false;
    --budget;
    return EnsureNode(link);
}

// Replaces an owned text; an empty text leaves the old one.
bool ReplaceText(char*& field, const std::string& text)
{
    if (text.empty())
        return true;
    char* copy = new (std::nothrow) char[text.size() + 1];
    if (copy == nullptr)
        return false;
    std::memcpy(copy, text.data(), text.size());
    copy[text.size()] = '\0';
    delete[] field;
    field = copy;
    return true;
}

void FreeNode(MENU_ITEM* node)
{
    delete[] node->caption;
    delete[] node->toolbarCaption;
    delete[] node->target;
    delete node;
}

// ParseMenuItems drawing its nodes from a budget that a whole read shares. It walks the
// entries with a stack of its own rather than by recursion, so a deep menu cannot
// exhaust the thread's stack.
bool ReadEntries(const Json& items, MENU_ITEM** link, std::size_t& budget)
{
    try {
        struct Level {
            const Json* entries;
            std::size_t next;
            MENU_ITEM** link;
        };
        std::vector<Level> levels{{&items, 0, link}};
        while (!levels.empty()) {
            Level& level = levels.back();
            if (!level.entries->is_array() || level.next >= level.entries->size()) {
                levels.pop_back();
                continue;
            }
            const Json& entry = (*level.entries)[level.next++];
            if (!EnsureNode(level.link, budget))
                return false;
            MENU_ITEM* node = *level.link;
            if (!ParseMenuItem(entry, level.link))
                continue;
            level.link = &node->next;
            if (node->kind == MENU_FOLDER)
                levels.push_back({&ReplyJson::Member(entry, "children", Kind::Array), 0, &node->children});
        }
        return true;
    } catch (...) {
        return false;
    }
}

} // namespace

bool ParseMenuTree(const char* text, MENU_ITEM** root)
{
    if (root == nullptr)
        return false;
    FreeMenuTree(root);
    *root = NewNode();
    if (*root == nullptr || text == nullptr || *text == '\0')
        return false;
    ParseMenuGroups(text, root);
    return true;
}

bool ParseMenuGroups(const char* text, MENU_ITEM** link)
{
    if (link == nullptr)
        return false;
    try {
        const auto groups = ReplyJson::Read(text, Kind::Object);
        if (!groups)
            return false;
        std::size_t budget = kMaxMenuNodes;
        for (const auto& [name, entries] : groups->items()) {
            if (!EnsureNode(link, budget))
                return false;
            MENU_ITEM* group = *link;
            if (!ReplaceText(group->caption, ReplyJson::ToAnsi(name)))
                return false;
            if (entries.is_array())
                ReadEntries(entries, &group->children, budget);
            link = &group->next;
        }
        return true;
    } catch (...) {
        return false;
    }
}

bool ParseMenuItems(const Json& items, MENU_ITEM** link)
{
    std::size_t budget = kMaxMenuNodes;
    return link != nullptr && ReadEntries(items, link, budget);
}

bool ParseMenuItem(const Json& entry, MENU_ITEM** link)
{
    if (link == nullptr)
        return false;
    try {
        if (!EnsureNode(link))
            return false;
        MENU_ITEM& node = **link;
        ReplyJson::CopyToField(node.identifier, ReplyJson::Text(entry, "menu_id"));
        if (!ReplaceText(node.caption, ReplyJson::Text(entry, "menu_title")))
            return false;
        node.valid = ReplyJson::Text(entry, "menu_valid") == "Y";
        const std::string type = ReplyJson::Text(entry, "menu_type");
        if (type != "web") {
            node.kind = (type == "dir" || type.empty()) ? MENU_FOLDER : MENU_SEPARATOR;
            return true;
        }
        node.kind = MENU_COMMAND;
        ReplyJson::CopyToField(node.pageAddress, ReplyJson::Text(entry, "menu_src"));
        ReplyJson::CopyToField(node.menuIcon, ReplyJson::Text(entry, "menu_ico"));
        ReplyJson::CopyToField(node.toolbarIcon, ReplyJson::Text(entry, "menu_toolbar_ico"));
        if (!ReplaceText(node.toolbarCaption, ReplyJson::Text(entry, "menu_toolbar_title"))
            || !ReplaceText(node.target, ReplyJson::Text(entry, "menu_target")))
            return false;
        ReplyJson::CopyToField(node.hotkey, ReplyJson::Text(entry, "menu_hotkey"));
        ReplyJson::CopyToField(node.hotkeyTitle, ReplyJson::Text(entry, "menu_hotkeytitle"));
        node.toolbar = ReplyJson::Text(entry, "menu_toolbar") == "Y";
        return true;
    } catch (...) {
        return false;
    }
}

// A node's children are spliced in front of its next sibling before it goes, so the
// whole tree is released as one list, without recursion; each child list is walked once.
void FreeMenuTree(MENU_ITEM** link)
{
    if (link == nullptr)
        return;
    MENU_ITEM* pending = *link;
    *link = nullptr;
    while (pending != nullptr) {
        MENU_ITEM* node = pending;
        pending = node->next;
        if (node->children != nullptr) {
            MENU_ITEM* last = node->children;
            while (last->next != nullptr)
                last = last->next;
            last->next = pending;
            pending = node->children;
        }
        FreeNode(node);
    }
}
