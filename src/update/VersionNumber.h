#pragma once

#include <string>
#include <string_view>

// A client version as major, minor and patch, read from a dotted text the way the server
// and the client have always compared them.
struct VersionNumber {
    int major = 0;
    int minor = 0;
    int patch = 0;

    // "1.17.10120" and "1.17.10120.3" give 1, 17, 10120; "1.2" gives 1, 0, 2; "5" gives
    // 0, 0, 5. Each piece reads like atoi: leading blanks, a sign, digits; no digits is 0.
    static VersionNumber Read(std::string_view text);
    // The version this program was built as (its file version without the fourth number).
    static VersionNumber Built();

    // "major.minor.patch", which Read reads back.
    std::string Text() const;

    bool IsNewerThan(const VersionNumber& other) const;
};
