#include "platform/WindowsArgument.h"

#include "platform/CodePage.h"

std::string QuoteWindowsArgument(std::string_view text)
{
    std::string quoted = "\"";
    std::size_t backslashes = 0;
    // By whole characters: the second byte of a double-byte character may be 0x5C, which
    // is no backslash.
    CodePage::ForEachAnsiChar(text, [&](std::string_view character) {
        if (character == "\\") {
            ++backslashes;
            return;
        }
        // Backslashes count only in front of a quote: there each one is doubled.
        quoted.append(character == "\"" ? backslashes * 2 + 1 : backslashes, '\\');
        backslashes = 0;
        quoted += character;
    });
    quoted.append(backslashes * 2, '\\');
    quoted += '"';
    return quoted;
}
