#pragma once

#include <nlohmann/json_fwd.hpp>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

enum MENU_KIND : std::int32_t {
    MENU_FOLDER = 0,
    MENU_SEPARATOR = 1,
    MENU_COMMAND = 2,
};

// One node of the menu tree that the server sends with the login reply, in UTF-8. The
// tree is a list of group nodes, each holding the entries of its group.
struct MENU_ITEM {
    std::string caption; // "menu_title", or the group name of a group node
    std::string identifier;
    std::string pageAddress;
    std::string menuIcon;
    std::string toolbarIcon;
    std::string toolbarCaption;
    std::string target; // "open" sends the page outside the client
    std::string hotkey;
    std::string hotkeyTitle;
    bool toolbar = false;
    bool valid = false;
    MENU_KIND kind = MENU_FOLDER;
    std::vector<MENU_ITEM> children;
};

// Most nodes one read fills, groups included. Menu command ids run from 60001 to
// 65000, so no real menu comes near this; a hostile document of tiny entries would
// otherwise turn every two bytes into a whole node. Reaching it counts as running out of
// memory: the read stops, keeping what it has filled.
inline constexpr std::size_t kMaxMenuNodes = 16384;

// Replaces groups with the groups of the menu tree text (UTF-8 JSON object), one folder
// node per group in document order, captioned with the group name. False only when the
// text is empty; an unreadable text leaves no groups and still answers true.
bool ParseMenuTree(std::string_view text, std::vector<MENU_ITEM>& groups);

// Appends the groups of the menu tree text to groups. False when the text is empty or
// unreadable, or kMaxMenuNodes are reached.
bool ParseMenuGroups(std::string_view text, std::vector<MENU_ITEM>& groups);

// Appends an array of menu entry objects to list, folders' children below them, to any
// depth. An entry that cannot be read (one holding a text longer than its limit,
// ReplyLimits) is left out with its children. False when kMaxMenuNodes are reached.
bool ParseMenuItems(const nlohmann::ordered_json& items, std::vector<MENU_ITEM>& list);

// One entry object as a node without children; nothing when it cannot be read.
std::optional<MENU_ITEM> ParseMenuItem(const nlohmann::ordered_json& entry);
