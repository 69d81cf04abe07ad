/*
 * Decodes the text conventions of .xlsx parts: "_xHHHH_" escapes, which AppendUnescaped turns into
 * UTF-8, and cell references and row numbers, which count from one in the file and from zero in
 * the results. The parsers return nothing for malformed or out-of-range input.
 */
#include "services/workbook/XlsxText.h"

#include <charconv>

namespace XlsxText {

namespace {

// Expects a code point that is no surrogate. U+20AC takes three bytes: E2, 82, AC.
void AppendUtf8(char32_t c, std::string& out)
{
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | c >> 6);
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | c >> 12);
        out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | c >> 18);
        out += static_cast<char>(0x80 | (c >> 12 & 0x3F));
        out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// The unit of an escape "_xHHHH_" at the start of text, or nothing.
std::optional<char32_t> EscapedUnit(std::string_view text)
{
    if (text.size() < 7 || text[0] != '_' || (text[1] != 'x' && text[1] != 'X') || text[6] != '_')
        return std::nullopt;
    unsigned value = 0;
    const auto [end, error] = std::from_chars(text.data() + 2, text.data() + 6, value, 16);
    // All four characters must be hexadecimal digits, so "_x00G0_" stays ordinary text.
    if (error != std::errc{} || end != text.data() + 6)
        return std::nullopt;
    return static_cast<char32_t>(value);
}

bool IsHigh(char32_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool IsLow(char32_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

} // namespace

void AppendUnescaped(std::string_view text, std::string& out)
{
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t mark = text.find('_', at);
        if (mark == std::string_view::npos) {
            out.append(text.substr(at));
            return;
        }
        out.append(text.substr(at, mark - at));
        const std::optional<char32_t> unit = EscapedUnit(text.substr(mark));
        if (!unit) {
            out += '_';
            // Only the underscore is consumed, since the next character may start an escape:
            // "__x0041_" gives "_A".
            at = mark + 1;
            continue;
        }
        // The decoded character is not scanned again, so "_x005F_x0041_" yields the literal text
        // "_x0041_".
        at = mark + 7;
        if (IsHigh(*unit)) {
            const std::optional<char32_t> low = EscapedUnit(text.substr(at));
            if (low && IsLow(*low)) {
                // Two escapes form one character beyond U+FFFF: D83D and DE00 give 0x10000 +
                // 0xF400 + 0x200 = U+1F600.
                AppendUtf8(0x10000 + ((*unit - 0xD800) << 10) + (*low - 0xDC00), out);
                at += 7;
                continue;
            }
        }
        // Half a surrogate pair has no valid UTF-8 form, so U+FFFD takes its place.
        AppendUtf8(IsHigh(*unit) || IsLow(*unit) ? U'\uFFFD' : *unit, out);
    }
}

bool IsLatin1(std::string_view utf8)
{
    for (const char c : utf8) {
        const auto byte = static_cast<unsigned char>(c);
        // Characters below U+0100 take one byte, or two that start with 0xC2 or 0xC3.
        if (byte >= 0xC4 || (byte >= 0xC0 && byte < 0xC2))
            return false;
    }
    return true;
}

std::optional<CellReference> ParseCellReference(std::string_view text)
{
    std::size_t column = 0;
    std::size_t at = 0;
    // Letters are digits of base 26 without a zero: "AB12" gives 1 * 26 + 2 = 28, hence column 27
    // and row 11. Stopping after four letters keeps the sum small; a fifth fails as part of the
    // row number.
    for (; at < text.size() && at < 4 && text[at] >= 'A' && text[at] <= 'Z'; ++at)
        column = column * 26 + static_cast<std::size_t>(text[at] - 'A' + 1);
    if (at == 0 || column > kMaxColumns)
        return std::nullopt;
    const std::optional<std::size_t> row = ParseRowNumber(text.substr(at));
    if (!row)
        return std::nullopt;
    return CellReference{*row, column - 1};
}

std::optional<std::size_t> ParseRowNumber(std::string_view text)
{
    std::size_t row = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), row);
    if (error != std::errc{} || end != text.data() + text.size() || row == 0 || row > kMaxRows)
        return std::nullopt;
    return row - 1;
}

} // namespace XlsxText
