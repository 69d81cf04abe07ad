#pragma once

#include <string>

// What the client reads from any reply of the server interface. Texts are GBK; the
// fixed fields hold at most their size less one byte. A new record is all empty.
struct REPLY_INFO {
    bool result = false;
    char code[32] = {};
    char remark[1024] = {};
    char sid[128] = {};
    char bgimg[255] = {};
    // Sub-documents kept as JSON text (GBK); each consumer reads its own again. Empty when
    // the reply has none, or an empty one.
    std::string config;
    std::string messages;
    std::string menus;
    std::string cbsvers;
};

// Reads the reply text (GBK JSON) into info. False, leaving info as it was, when text or
// info is absent, or text is empty or not a readable object; true otherwise, whatever
// "result" says.
bool ParseReply(const char* text, REPLY_INFO* info);
