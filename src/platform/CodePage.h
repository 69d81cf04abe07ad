#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// Texts inside the client are bytes of the ANSI code page 936 (GBK). These are the only
// conversions between it and the Unicode forms used at the borders (Qt, scripts, request
// fields, replies). What the target cannot represent becomes the code page's default
// character, '?'; undecodable input does too.
namespace CodePage {

inline constexpr char kDefaultChar = '?';

std::u16string AnsiToUtf16(std::string_view ansi);
std::string Utf16ToAnsi(std::u16string_view utf16);
std::string AnsiToUtf8(std::string_view ansi);
std::string Utf8ToAnsi(std::string_view utf8);
std::string Utf16ToUtf8(std::u16string_view utf16);
std::u16string Utf8ToUtf16(std::string_view utf8);

// A byte that opens a double-byte character when a valid trail byte follows it.
inline bool IsLeadByte(unsigned char byte) { return byte >= 0x81 && byte <= 0xFE; }
inline bool IsTrailByte(unsigned char byte) { return byte >= 0x40 && byte <= 0xFE && byte != 0x7F; }

// Bytes (1 or 2) of the character that starts at text[pos]. A trail byte may be 0x5C,
// the backslash, so anything that escapes or cuts text must step by this.
inline std::size_t AnsiCharLength(std::string_view text, std::size_t pos)
{
    if (pos + 1 < text.size() && IsLeadByte(static_cast<unsigned char>(text[pos]))
        && IsTrailByte(static_cast<unsigned char>(text[pos + 1])))
        return 2;
    return 1;
}

// Calls visit(std::string_view character) for each whole character of text, in order.
template <typename Visit>
void ForEachAnsiChar(std::string_view text, Visit&& visit)
{
    for (std::size_t pos = 0; pos < text.size();) {
        const std::size_t length = AnsiCharLength(text, pos);
        visit(text.substr(pos, length));
        pos += length;
    }
}

// The longest start of text of at most maxBytes bytes that ends at a whole character, for
// fields stored in the code page with a limit in bytes.
inline std::string_view CutWhole(std::string_view text, std::size_t maxBytes)
{
    std::size_t end = 0;
    while (end < text.size()) {
        const std::size_t next = end + AnsiCharLength(text, end);
        if (next > maxBytes)
            break;
        end = next;
    }
    return text.substr(0, end);
}

} // namespace CodePage
