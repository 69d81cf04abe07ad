#include "protocol/URLEncode.h"

#include "platform/CodePage.h"

std::string CURLEncode::Encode(std::string_view ansiText)
{
    static constexpr char kDigits[] = "0123456789ABCDEF";
    const std::string utf8 = CodePage::AnsiToUtf8(ansiText);
    std::string out;
    out.reserve(utf8.size() * 3);
    for (const char c : utf8) {
        const auto byte = static_cast<unsigned char>(c);
        if ((byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') || (byte >= '0' && byte <= '9')) {
            out += c;
        } else if (byte == ' ') {
            out += '+';
        } else {
            out += '%';
            out += kDigits[byte >> 4];
            out += kDigits[byte & 0x0F];
        }
    }
    return out;
}
