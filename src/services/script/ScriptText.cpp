/*
 * Escapes text for a single-quoted script string in one pass over a well-formed copy. Double
 * quotes pass unchanged, so the result does not fit between those.
 */
#include "services/script/ScriptText.h"

#include "protocol/WellFormedUtf8.h"

namespace {

constexpr std::string_view kLineSeparator = "\xE2\x80\xA8";
constexpr std::string_view kParagraphSeparator = "\xE2\x80\xA9";

} // namespace

namespace ScriptText {

std::string Quote(std::string_view text)
{
    // Once well-formed, an ASCII byte is a character of its own and the separators' bytes
    // can stand for nothing else.
    const std::string whole = WellFormedUtf8(text);
    const std::string_view rest(whole);
    std::string quoted;
    // A lower bound only, as each escape makes the text longer: it's takes four bytes and becomes
    // it\'s with five.
    quoted.reserve(whole.size());
    for (std::size_t pos = 0; pos < rest.size(); ++pos) {
        const char c = rest[pos];
        if (c == '\\') {
            quoted += "\\\\";
        } else if (c == '\'') {
            quoted += "\\'";
        } else if (c == '\r') {
            quoted += "\\r";
        } else if (c == '\n') {
            quoted += "\\n";
        } else if (rest.substr(pos, kLineSeparator.size()) == kLineSeparator) {
            quoted += "\\u2028";
            // Skips two of the separator's three bytes; the loop's own step passes the third. Near
            // the end substr just returns fewer bytes, which cannot match.
            pos += kLineSeparator.size() - 1;
        } else if (rest.substr(pos, kParagraphSeparator.size()) == kParagraphSeparator) {
            quoted += "\\u2029";
            pos += kParagraphSeparator.size() - 1;
        } else {
            quoted += c;
        }
    }
    return quoted;
}

} // namespace ScriptText
