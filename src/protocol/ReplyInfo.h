#pragma once

#include <string>
#include <string_view>

// What the client reads from any reply of the server interface, in UTF-8. A new record is
// all empty.
struct REPLY_INFO {
    bool result = false;
    std::string code;
    std::string remark;
    std::string sid;
    std::string bgimg;
    // Sub-documents kept as JSON text; each consumer reads its own again. Empty when the
    // reply has none, or an empty one.
    std::string config;
    std::string messages;
    std::string menus;
    std::string cbsvers;
};

// Reads the reply text (UTF-8 JSON) into info. False, leaving info as it was, when text is
// empty or not a readable object, or a value it takes is longer than its limit
// (ReplyLimits); true otherwise, whatever "result" says.
bool ParseReply(std::string_view text, REPLY_INFO& info);
