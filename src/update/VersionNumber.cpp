#include "update/VersionNumber.h"

#include "VelmoVersion.h"

#include <cctype>
#include <climits>

namespace {

// Cuts the piece before the first "." off text. Without a ".", a leading piece is empty
// and text stays whole, while the last piece takes all that is left.
std::string_view TakePiece(std::string_view& text, bool last)
{
    const std::size_t dot = text.find('.');
    if (dot == std::string_view::npos) {
        if (!last)
            return {};
        const std::string_view rest = text;
        text = {};
        return rest;
    }
    const std::string_view piece = text.substr(0, dot);
    text.remove_prefix(dot + 1);
    return piece;
}

// Numbers beyond int are held at its limits rather than wrapping round.
int ToInteger(std::string_view piece)
{
    std::size_t pos = 0;
    while (pos < piece.size() && std::isspace(static_cast<unsigned char>(piece[pos])))
        ++pos;
    bool negative = false;
    if (pos < piece.size() && (piece[pos] == '+' || piece[pos] == '-'))
        negative = piece[pos++] == '-';
    long long value = 0;
    for (; pos < piece.size() && std::isdigit(static_cast<unsigned char>(piece[pos])); ++pos) {
        if (value <= INT_MAX)
            value = value * 10 + (piece[pos] - '0');
    }
    if (negative)
        value = -value;
    if (value > INT_MAX)
        return INT_MAX;
    if (value < INT_MIN)
        return INT_MIN;
    return static_cast<int>(value);
}

} // namespace

VersionNumber VersionNumber::Read(std::string_view text)
{
    VersionNumber number;
    number.major = ToInteger(TakePiece(text, false));
    number.minor = ToInteger(TakePiece(text, false));
    number.patch = ToInteger(TakePiece(text, true));
    return number;
}

VersionNumber VersionNumber::Built() { return {VELMO_VERSION_MAJOR, VELMO_VERSION_MINOR, VELMO_VERSION_PATCH}; }

std::string VersionNumber::Text() const
{
    return std::to_string(major) + '.' + std::to_string(minor) + '.' + std::to_string(patch);
}

bool VersionNumber::IsNewerThan(const VersionNumber& other) const
{
    if (major != other.major)
        return major > other.major;
    if (minor != other.minor)
        return minor > other.minor;
    return patch > other.patch;
}
