#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

// The ANSI code page bytes of each UTF-16 unit met so far, learnt from the code page
// module's conversions of whole texts. The code page converts character by character, one
// or two bytes for each, so a text whose characters are all known is converted here
// without a call, as most texts of a workbook are: the same few thousand characters come
// back again and again. ASCII units (below 0x80) are known from the start: the code page
// keeps them as the single bytes they are.
class CAnsiCharTable {
public:
    // The length of text converted, or nothing when it has a unit not learnt yet. Zero
    // units and surrogates are never learnt.
    std::optional<std::size_t> ConvertedLength(std::u16string_view text) const;
    // Writes text converted at out, which has room for ConvertedLength(text) bytes.
    void Convert(std::u16string_view text, char* out) const;
    // Writes count UTF-16LE units at bytes converted at out, which has room for two bytes
    // a unit, and gives their length; nothing, with out left undefined, when one of them
    // is not known.
    std::optional<std::size_t> ConvertUtf16Le(const unsigned char* bytes, std::size_t count, char* out) const;
    // Learns the units of text from ansi, its conversion; learns nothing from a text with
    // zero units or surrogates, or whose conversion does not pair up with its units.
    void Learn(std::u16string_view text, std::string_view ansi);

private:
    // The bytes of unit: 0 when not known (a zero unit never is), a single byte, or lead
    // byte << 8 | trail byte.
    std::uint16_t Bytes(char16_t unit) const;
    static char* Put(std::uint16_t bytes, char* out);

    // For each unit from 0x80 up: as Bytes gives it, once learnt.
    std::vector<std::uint16_t> m_bytes;
};
