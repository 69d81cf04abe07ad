#include "services/import/FormValue.h"

#include <array>

namespace {

// For each byte: the three characters of its encoding, or its own character first and
// nothing after it when it goes as it is.
struct Encoding {
    char text[3];
    bool plain;
};

constexpr std::array<Encoding, 256> kEncodings = [] {
    constexpr char digits[] = "0123456789ABCDEF";
    std::array<Encoding, 256> table{};
    for (unsigned byte = 0; byte < 256; ++byte) {
        const bool plain = (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') || (byte >= '0' && byte <= '9')
            || byte == '-' || byte == '.' || byte == '_' || byte == '~';
        table[byte] = plain ? Encoding{{static_cast<char>(byte), 0, 0}, true}
                            : Encoding{{'%', digits[byte >> 4], digits[byte & 0x0F]}, false};
    }
    return table;
}();

} // namespace

namespace FormValue {

// Room for the longest encoding is made once, and the text written straight into it.
void Append(std::string& out, std::string_view utf8Text)
{
    const std::size_t start = out.size();
    out.resize(start + 3 * utf8Text.size());
    char* at = out.data() + start;
    for (const char c : utf8Text) {
        const Encoding& encoding = kEncodings[static_cast<unsigned char>(c)];
        at[0] = encoding.text[0];
        at[1] = encoding.text[1];
        at[2] = encoding.text[2];
        at += encoding.plain ? 1 : 3;
    }
    out.resize(static_cast<std::size_t>(at - out.data()));
}

} // namespace FormValue
