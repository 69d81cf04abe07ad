/*
 * Encodes byte by byte, so a multi-byte character becomes several "%XX" groups.
 */
#include "protocol/URLEncode.h"

std::string CURLEncode::Encode(std::string_view text)
{
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size() * 3);
    for (const char c : text) {
        // Unsigned, so that byte 0xB0 shifts to digit index 11 and gives "%B0" instead of a
        // negative index.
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
