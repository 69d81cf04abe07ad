#include "services/script/ScriptText.h"

namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";
constexpr std::string_view kLineSeparator = "\xE2\x80\xA8";
constexpr std::string_view kParagraphSeparator = "\xE2\x80\xA9";

bool IsContinuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

// Bytes of the well-formed UTF-8 character at text[pos] (no overlong form, surrogate or
// value past U+10FFFF), or 0 when none starts there.
std::size_t CharacterLength(std::string_view text, std::size_t pos)
{
    const auto at = [&text, pos](std::size_t i) { return static_cast<unsigned char>(text[pos + i]); };
    const unsigned char first = at(0);
    if (first < 0x80)
        return 1;
    std::size_t length = 0;
    // The range the second byte must lie in, narrower than 0x80..0xBF after some first bytes.
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    if (first >= 0xC2 && first <= 0xDF) {
        length = 2;
    } else if (first >= 0xE0 && first <= 0xEF) {
        length = 3;
        low = first == 0xE0 ? 0xA0 : 0x80;
        high = first == 0xED ? 0x9F : 0xBF;
    } else if (first >= 0xF0 && first <= 0xF4) {
        length = 4;
        low = first == 0xF0 ? 0x90 : 0x80;
        high = first == 0xF4 ? 0x8F : 0xBF;
    } else {
        return 0;
    }
    if (pos + length > text.size() || at(1) < low || at(1) > high)
        return 0;
    for (std::size_t i = 2; i < length; ++i)
        if (!IsContinuation(at(i)))
            return 0;
    return length;
}

} // namespace

namespace ScriptText {

std::string Quote(std::string_view text)
{
    std::string quoted;
    quoted.reserve(text.size());
    for (std::size_t pos = 0; pos < text.size();) {
        const std::size_t length = CharacterLength(text, pos);
        const std::string_view character = text.substr(pos, length);
        pos += length == 0 ? 1 : length;
        if (length == 0)
            quoted += kReplacement;
        else if (character == "\\")
            quoted += "\\\\";
        else if (character == "'")
            quoted += "\\'";
        else if (character == "\r")
            quoted += "\\r";
        else if (character == "\n")
            quoted += "\\n";
        else if (character == kLineSeparator)
            quoted += "\\u2028";
        else if (character == kParagraphSeparator)
            quoted += "\\u2029";
        else
            quoted += character;
    }
    return quoted;
}

} // namespace ScriptText
