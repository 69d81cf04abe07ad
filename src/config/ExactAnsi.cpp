#include "config/ExactAnsi.h"

#include "platform/CodePage.h"

namespace ExactAnsi {

// A text that comes back unchanged from the code page lost nothing on the way there.
std::optional<std::string> FromUtf8(std::string_view utf8)
{
    std::string ansi = CodePage::Utf8ToAnsi(utf8);
    if (CodePage::AnsiToUtf8(ansi) != utf8)
        return std::nullopt;
    return ansi;
}

std::string ToUtf8(std::string_view ansi) { return CodePage::AnsiToUtf8(ansi); }

} // namespace ExactAnsi
