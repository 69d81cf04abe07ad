/*
 * Copies text character by character: CharacterLength gives the length of the well-formed
 * character at a position, and where there is none, one byte is replaced by U+FFFD.
 */
#include "protocol/WellFormedUtf8.h"

namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

bool InRange(unsigned char byte, unsigned char low, unsigned char high) { return byte >= low && byte <= high; }

// Bytes of the well-formed character at text[pos]; 0 when there is none.
std::size_t CharacterLength(std::string_view text, std::size_t pos)
{
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[pos + i]); };
    const unsigned char lead = byte(0);
    if (lead < 0x80)
        return 1;
    std::size_t length = 0;
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    // 0xC0 and 0xC1 are left out, since they could only start overlong forms.
    if (InRange(lead, 0xC2, 0xDF)) {
        length = 2;
    } else if (InRange(lead, 0xE0, 0xEF)) {
        length = 3;
        low = lead == 0xE0 ? 0xA0 : 0x80;  // no overlong form
        high = lead == 0xED ? 0x9F : 0xBF; // no surrogate
    } else if (InRange(lead, 0xF0, 0xF4)) {
        length = 4;
        low = lead == 0xF0 ? 0x90 : 0x80;
        high = lead == 0xF4 ? 0x8F : 0xBF; // nothing beyond U+10FFFF
    } else {
        return 0;
    }
    // The length test comes first because byte() reads without a bounds check; low and high narrow
    // just the second byte.
    if (pos + length > text.size() || !InRange(byte(1), low, high))
        return 0;
    for (std::size_t i = 2; i < length; ++i) {
        if (!InRange(byte(i), 0x80, 0xBF))
            return 0;
    }
    return length;
}

} // namespace

std::string WellFormedUtf8(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t pos = 0; pos < text.size();) {
        const std::size_t length = CharacterLength(text, pos);
        if (length == 0) {
            out += kReplacement;
            // One byte only, so a good character after a cut one survives: E4 BD 41 becomes
            // U+FFFD, U+FFFD, "A".
            ++pos;
            continue;
        }
        out.append(text.substr(pos, length));
        pos += length;
    }
    return out;
}
