#pragma once

// The server's notice of the current client version ("cbsvers" of a reply). Texts are
// GBK, each holding at most its size less one byte.
struct VERSION_INFO {
    char number[32] = {};
    char url[260] = {};
    char content[2056] = {};
};

// Reads the version notice text (GBK JSON object) into info. False when either is absent,
// or text is empty or not a readable object.
bool ParseVersionInfo(const char* text, VERSION_INFO* info);
