#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// One message of the server for the user, as the keep-alive reply carries them, in UTF-8.
struct MESSAGE_ITEM {
    std::string title;
    std::string type;
    std::string content;
    std::string url;
};

// Most items one read appends. Each becomes a notice on the user's screen, so no real list
// comes near this; a hostile list of tiny elements would otherwise turn every two bytes
// into an item. Reaching it counts as running out of memory: the read stops with false,
// keeping the items appended so far.
inline constexpr std::size_t kMaxMessages = 1000;

// Appends one item per element of the message list text (UTF-8 JSON array), in order; an
// element that is no object gives an item with all texts empty, one holding a text
// longer than its limit (ReplyLimits) none. False when text is empty or not a readable
// array.
bool ParseMessages(std::string_view text, std::vector<MESSAGE_ITEM>& items);
