#include "services/script/ScriptText.h"

#include "platform/CodePage.h"

namespace ScriptText {

std::string Quote(std::string_view text)
{
    std::string quoted;
    quoted.reserve(text.size() + 8);
    CodePage::ForEachAnsiChar(text, [&quoted](std::string_view character) {
        if (character == "\\")
            quoted += "\\\\";
        else if (character == "'")
            quoted += "\\'";
        else if (character == "\r")
            quoted += "\\r";
        else if (character == "\n")
            quoted += "\\n";
        else
            quoted += character;
    });
    return quoted;
}

std::string_view CutWhole(std::string_view text, std::size_t maxBytes)
{
    std::size_t end = 0;
    while (end < text.size()) {
        const std::size_t next = end + CodePage::AnsiCharLength(text, end);
        if (next > maxBytes)
            break;
        end = next;
    }
    return text.substr(0, end);
}

} // namespace ScriptText
