#pragma once

#include <string>
#include <string_view>

// The server's notice of the current client version ("cbsvers" of a reply), in UTF-8.
struct VERSION_INFO {
    std::string number;
    std::string url;
    std::string content;
};

// Reads the version notice text (UTF-8 JSON object) into info. False, leaving info as it
// was, when text is empty or not a readable object, or a text in it is longer than its
// limit (ReplyLimits).
bool ParseVersionInfo(std::string_view text, VERSION_INFO& info);
