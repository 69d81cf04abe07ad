/*
 * Split cuts an address into views of its parts, leaving out login, query and fragment, and the
 * two public functions copy the parts they need into new strings. The views point into the
 * caller's text and must not outlive it.
 */
#include "log/LoggedAddress.h"

namespace {

struct AddressParts {
    std::string_view scheme; // with "://", empty when the address has none
    std::string_view authority;
    std::string_view path;
};

AddressParts Split(std::string_view url)
{
    AddressParts parts;
    // Cut first, so that a "://" or "@" inside the query cannot be taken for part of the address.
    if (const std::size_t end = url.find_first_of("?#"); end != std::string_view::npos)
        url = url.substr(0, end);
    if (const std::size_t colon = url.find("://"); colon != std::string_view::npos
                                                   && url.substr(0, colon).find('/') == std::string_view::npos) {
        parts.scheme = url.substr(0, colon + 3);
        url.remove_prefix(colon + 3);
        const std::size_t slash = url.find('/');
        parts.authority = url.substr(0, slash);
        parts.path = slash == std::string_view::npos ? std::string_view() : url.substr(slash);
        // The last "@" counts: "u:p@q@host:80" leaves "host:80".
        if (const std::size_t at = parts.authority.rfind('@'); at != std::string_view::npos)
            parts.authority.remove_prefix(at + 1);
    } else {
        parts.path = url;
    }
    return parts;
}

} // namespace

std::string LoggedAddress(std::string_view url)
{
    const AddressParts parts = Split(url);
    std::string logged(parts.scheme);
    logged += parts.authority;
    logged += parts.path;
    return logged;
}

std::string LoggedHost(std::string_view url)
{
    return std::string(Split(url).authority);
}
