#include "services/script/ScriptText.h"

#include "platform/CodePage.h"

namespace ScriptText {

// Escaped in Unicode, as the page receives the script: what each byte of the text reads as
// is settled by the conversion alone, so no byte of the text can pair with the backslash
// of an escape (bytes that form no character read as '?' on their own). Back in the code
// page, every character is the one the text held.
std::string Quote(std::string_view text)
{
    std::u16string quoted;
    for (const char16_t c : CodePage::AnsiToUtf16(text)) {
        switch (c) {
        case u'\\': quoted += u"\\\\"; break;
        case u'\'': quoted += u"\\'"; break;
        case u'\r': quoted += u"\\r"; break;
        case u'\n': quoted += u"\\n"; break;
        default: quoted += c; break;
        }
    }
    return CodePage::Utf16ToAnsi(quoted);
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
