#pragma once

#include <nlohmann/json_fwd.hpp>

#include <cstddef>
#include <cstdint>

enum MENU_KIND : std::int32_t {
    MENU_FOLDER = 0,
    MENU_SEPARATOR = 1,
    MENU_COMMAND = 2,
};

// One node of the menu tree that the server sends with the login reply. Nodes are
// allocated zero-filled by the operations below and released only by FreeMenuTree, which
// also releases the owned texts. Texts are GBK; fixed fields hold at most their size less
// one byte.
struct MENU_ITEM {
    char* caption = nullptr; // owned; "menu_title", or the group name of a group node
    char identifier[128] = {};
    char pageAddress[260] = {};
    char menuIcon[260] = {};
    char toolbarIcon[260] = {};
    char* toolbarCaption = nullptr; // owned
    char* target = nullptr;         // owned; "open" sends the page outside the client
    char hotkey[8] = {};
    char hotkeyTitle[16] = {};
    bool toolbar = false;
    bool valid = false;
    MENU_KIND kind = MENU_FOLDER;
    MENU_ITEM* next = nullptr;     // next sibling
    MENU_ITEM* children = nullptr; // first child
};

// Most nodes one read fills, groups included. Menu command ids run from 60001 to
// 65000, so no real menu comes near this; a hostile document of tiny entries would
// otherwise turn every two bytes into a whole node. Reaching it counts as running out of
// memory: the read stops, keeping what it has filled.
inline constexpr std::size_t kMaxMenuNodes = 16384;

// A link is a MENU_ITEM pointer field (a sibling's next, a node's children, or the
// tree's root) that holds the node to fill, or receives a new one when it is empty.

// Releases the tree at *root and starts a new one, a single empty group node; then reads
// the menu tree text (GBK JSON object) into it, the first group filling that node. False
// only when the text is absent or empty (or no node could be allocated); an unreadable
// text leaves the empty node and still answers true.
bool ParseMenuTree(const char* text, MENU_ITEM** root);

// Reads the groups of the menu tree text into the sibling list starting at *link, one
// folder node per group in document order, captioned with the group name. Nodes already
// there are filled, not replaced. False when the text is absent, empty or unreadable.
bool ParseMenuGroups(const char* text, MENU_ITEM** link);

// Reads an array of menu entry objects into the sibling list at *link, folders' children
// below them, to any depth. An entry that cannot be read leaves its node to the next one.
// False when a node cannot be allocated (or kMaxMenuNodes are reached).
bool ParseMenuItems(const nlohmann::ordered_json& items, MENU_ITEM** link);

// Fills the node at *link (allocating it when the link is empty) from one entry object.
bool ParseMenuItem(const nlohmann::ordered_json& entry, MENU_ITEM** link);

// Releases the node at *link with its children and following siblings; empties the link.
void FreeMenuTree(MENU_ITEM** link);
