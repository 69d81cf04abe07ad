/*
 * Percent-encodes a value and inserts it as a query field between an address's existing query and
 * its fragment. WithQueryField encodes only the value; the name goes in as given.
 */
#include "protocol/PageAddress.h"

namespace PageAddress {

std::string EncodeQueryValue(std::string_view text)
{
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size() * 3);
    for (const char c : text) {
        // Unsigned, so that the shift below yields an index from 0 to 15: byte 0xE4 becomes "%E4".
        const auto byte = static_cast<unsigned char>(c);
        const bool unreserved = (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z')
            || (byte >= '0' && byte <= '9') || byte == '-' || byte == '.' || byte == '_' || byte == '~';
        if (unreserved) {
            out += c;
        } else {
            out += '%';
            out += kDigits[byte >> 4];
            out += kDigits[byte & 0x0F];
        }
    }
    return out;
}

std::string WithQueryField(std::string_view address, std::string_view name, std::string_view value)
{
    const std::string_view::size_type hash = address.find('#');
    const std::string_view head = address.substr(0, hash);
    const std::string_view fragment = hash == std::string_view::npos ? std::string_view() : address.substr(hash);

    std::string joined(head);
    // Adding b=2 turns "p#x" into "p?b=2#x" and "p?a=1#x" into "p?a=1&b=2#x". After a trailing "?"
    // or "&" no further joiner is needed.
    if (head.find('?') == std::string_view::npos)
        joined += '?';
    else if (head.back() != '?' && head.back() != '&')
        joined += '&';
    joined += name;
    joined += '=';
    joined += EncodeQueryValue(value);
    joined += fragment;
    return joined;
}

} // namespace PageAddress
