#pragma once

#include <string>
#include <string_view>

// Code 128 in code set B: a text of printable ASCII becomes the module widths of its
// symbol, one digit per bar or space, in the order they are drawn.
class CCode128 {
public:
    // Bar, space, bar, space, bar, space; eleven modules in all.
    static constexpr int kSymbolValues = 106;
    static constexpr int kStartB = 104;
    static constexpr std::string_view kStopPattern = "2331112";

    // 0 with encoded set to start B, one symbol per character, the check symbol and the
    // stop pattern (6n + 19 digits for n characters); -1 for an empty text or one holding
    // a byte outside 32 to 127, leaving encoded alone.
    static int Encode(std::string_view text, std::string& encoded);

    // The six width digits of a symbol value, 0 to 105.
    static std::string_view SymbolPattern(int value);

    // A text Encode takes: not empty, every byte from 32 to 127.
    static bool IsEncodable(std::string_view text);
};
