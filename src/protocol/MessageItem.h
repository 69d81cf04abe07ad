#pragma once

#include <cstddef>
#include <vector>

// One message of the server for the user, as the keep-alive reply carries them. Texts are
// GBK, each holding at most its size less one byte.
struct MESSAGE_ITEM {
    char title[128] = {};
    char type[128] = {};
    char content[2056] = {};
    char url[1024] = {};
};

// Most items one read appends. Each becomes a notice on the user's screen, so no real list
// comes near this; a hostile list of tiny elements would otherwise turn every two bytes
// into a 3 KB item. Reaching it counts as running out of memory: the read stops with false,
// keeping the items appended so far.
inline constexpr std::size_t kMaxMessages = 1000;

// Appends one new item per element of the message list text (GBK JSON array), in order;
// an element that is no object gives an item with all texts empty. False when text is
// absent, empty or not a readable array. The caller releases the items with FreeMessages.
bool ParseMessages(const char* text, std::vector<MESSAGE_ITEM*>& items);

// Releases every item of the list and empties it.
void FreeMessages(std::vector<MESSAGE_ITEM*>& items);
