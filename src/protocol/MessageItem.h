#pragma once

#include <vector>

// One message of the server for the user, as the keep-alive reply carries them. Texts are
// GBK, each holding at most its size less one byte.
struct MESSAGE_ITEM {
    char title[128] = {};
    char type[128] = {};
    char content[2056] = {};
    char url[1024] = {};
};

// Appends one new item per element of the message list text (GBK JSON array), in order;
// an element that is no object gives an item with all texts empty. False when text is
// absent, empty or not a readable array. The caller releases the items with FreeMessages.
bool ParseMessages(const char* text, std::vector<MESSAGE_ITEM*>& items);

// Releases every item of the list and empties it.
void FreeMessages(std::vector<MESSAGE_ITEM*>& items);
