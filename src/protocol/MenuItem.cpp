/*
 * Turns the JSON menu tree into nested MENU_ITEM nodes. ParseMenuTree clears the list and calls
 * ParseMenuGroups, which makes one folder per member of the document and lets ReadEntries fill it;
 * ParseMenuItems enters at ReadEntries with a budget of its own. ReadEntries gets each node from
 * ParseMenuItem and descends into folders only. Exceptions end in a false or empty answer, and
 * nodes already placed stay in the list.
 */
#include "protocol/MenuItem.h"

#include "protocol/ReplyJson.h"
#include "protocol/ReplyLimits.h"

#include <utility>

using ReplyJson::Json;
using ReplyJson::Kind;

namespace {

// Stores the member `name` of entry into field; false when it is longer than limit.
bool Take(const Json& entry, const char* name, std::size_t limit, std::string& field)
{
    auto text = ReplyJson::Text(entry, name, limit);
    if (!text)
        return false;
    field = std::move(*text);
    return true;
}

// ParseMenuItems drawing its nodes from a budget that a whole read shares. It walks the
// entries with a stack of its own rather than by recursion, so a deep menu cannot
// exhaust the thread's stack. A list grows only while none of its nodes' children is
// being filled, so the lists on the stack stay in place.
bool ReadEntries(const Json& items, std::vector<MENU_ITEM>& list, std::size_t& budget)
{
    // One list being filled: its source entries, the index of the next one and the target list.
    struct Level {
        const Json* entries;
        std::size_t next;
        std::vector<MENU_ITEM>* list;
    };
    std::vector<Level> levels{{&items, 0, &list}};
    while (!levels.empty()) {
        Level& level = levels.back();
        // Something other than an array counts as a finished level, so it adds no nodes and is no
        // failure.
        if (!level.entries->is_array() || level.next >= level.entries->size()) {
            levels.pop_back();
            continue;
        }
        // The index moves on before a child level is pushed, since the push may move the vector's
        // storage and leave level dangling. For [A, B] with A a folder, A's children are read
        // first, then the loop returns here at index 1 for B.
        const Json& entry = (*level.entries)[level.next++];
        if (budget == 0)
            return false;
        // Charged before parsing, so an unreadable entry costs one too. With a fresh budget of
        // 16384, that many entries pass and the next one ends the read.
        --budget;
        std::optional<MENU_ITEM> node = ParseMenuItem(entry);
        if (!node)
            continue;
        MENU_ITEM& placed = level.list->emplace_back(std::move(*node));
        // Member refers into the document or to a static empty array, so the stored pointer
        // outlives this step.
        if (placed.kind == MENU_FOLDER)
            levels.push_back({&ReplyJson::Member(entry, "children", Kind::Array), 0, &placed.children});
    }
    return true;
}

} // namespace

bool ParseMenuTree(std::string_view text, std::vector<MENU_ITEM>& groups)
{
    groups.clear();
    if (text.empty())
        return false;
    // The answer is dropped, so a read stopped by the budget also counts as true and keeps the
    // groups filled so far.
    ParseMenuGroups(text, groups);
    return true;
}

bool ParseMenuGroups(std::string_view text, std::vector<MENU_ITEM>& groups)
{
    try {
        const auto document = ReplyJson::Read(text, Kind::Object);
        if (!document)
            return false;
        std::size_t budget = kMaxMenuNodes;
        for (const auto& [name, entries] : document->items()) {
            if (budget == 0)
                return false;
            --budget;
            // An overlong group name drops the group with all its entries, though it has already
            // cost one from the budget.
            if (name.size() > ReplyLimits::kMaxMessageBytes)
                continue;
            MENU_ITEM& group = groups.emplace_back();
            group.caption = name;
            // A group whose value is no array stays as an empty folder.
            if (entries.is_array() && !ReadEntries(entries, group.children, budget))
                return false;
        }
        return true;
    } catch (...) {
        return false;
    }
}

bool ParseMenuItems(const Json& items, std::vector<MENU_ITEM>& list)
{
    std::size_t budget = kMaxMenuNodes;
    try {
        return ReadEntries(items, list, budget);
    } catch (...) {
        return false;
    }
}

std::optional<MENU_ITEM> ParseMenuItem(const Json& entry)
{
    using ReplyLimits::kMaxAddressBytes;
    using ReplyLimits::kMaxMessageBytes;
    using ReplyLimits::kMaxNameBytes;
    try {
        MENU_ITEM node;
        if (!Take(entry, "menu_id", kMaxNameBytes, node.identifier)
            || !Take(entry, "menu_title", kMaxMessageBytes, node.caption))
            return std::nullopt;
        node.valid = ReplyJson::Text(entry, "menu_valid") == "Y";
        const std::string type = ReplyJson::Text(entry, "menu_type");
        if (type != "web") {
            // A missing type reads as empty and gives a folder, so even an entry that is no object
            // becomes an empty folder node. Any other unknown type gives a separator, and the
            // command fields below stay empty.
            node.kind = (type == "dir" || type.empty()) ? MENU_FOLDER : MENU_SEPARATOR;
            return node;
        }
        node.kind = MENU_COMMAND;
        if (!Take(entry, "menu_src", kMaxAddressBytes, node.pageAddress)
            || !Take(entry, "menu_ico", kMaxAddressBytes, node.menuIcon)
            || !Take(entry, "menu_toolbar_ico", kMaxAddressBytes, node.toolbarIcon)
            || !Take(entry, "menu_toolbar_title", kMaxMessageBytes, node.toolbarCaption)
            || !Take(entry, "menu_target", kMaxNameBytes, node.target)
            || !Take(entry, "menu_hotkey", kMaxNameBytes, node.hotkey)
            || !Take(entry, "menu_hotkeytitle", kMaxNameBytes, node.hotkeyTitle))
            return std::nullopt;
        node.toolbar = ReplyJson::Text(entry, "menu_toolbar") == "Y";
        return node;
    } catch (...) {
        return std::nullopt;
    }
}
