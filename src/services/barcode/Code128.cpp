/*
 * Looks up the bar and space widths of each character and strings them together as start symbol,
 * characters, check symbol and stop pattern. Encode first has IsEncodable refuse bytes outside 32
 * to 127, which keeps each character's value in 0 to 95 and its table lookup in range.
 */
#include "services/barcode/Code128.h"

#include <array>
#include <cstddef>
#include <utility>

namespace {

// ISO/IEC 15417, symbol character widths by value.
constexpr std::array<std::string_view, CCode128::kSymbolValues> kPatterns = {
    "212222", "222122", "222221", "121223", "121322", "131222", "122213", "122312", // 0
    "132212", "221213", "221312", "231212", "112232", "122132", "122231", "113222", // 8
    "123122", "123221", "223211", "221132", "221231", "213212", "223112", "312131", // 16
    "311222", "321122", "321221", "312212", "322112", "322211", "212123", "212321", // 24
    "232121", "111323", "131123", "131321", "112313", "132113", "132311", "211313", // 32
    "231113", "231311", "112133", "112331", "132131", "113123", "113321", "133121", // 40
    "313121", "211331", "231131", "213113", "213311", "213131", "311123", "311321", // 48
    "331121", "312113", "312311", "332111", "314111", "221411", "431111", "111224", // 56
    "111422", "121124", "121421", "141122", "141221", "112214", "112412", "122114", // 64
    "122411", "142112", "142211", "241211", "221114", "413111", "241112", "134111", // 72
    "111242", "121142", "121241", "114212", "124112", "124211", "411212", "421112", // 80
    "421211", "212141", "214121", "412121", "111143", "111341", "131141", "114113", // 88
    "114311", "411113", "411311", "113141", "114131", "311141", "411131", "211412", // 96
    "211214", "211232",                                                             // 104
};

constexpr int kCheckModulus = 103;
constexpr int kFirstCharacter = 32;
constexpr int kLastCharacter = 127;

} // namespace

std::string_view CCode128::SymbolPattern(int value)
{
    // at() throws std::out_of_range outside 0 to 105; a negative value turns into a huge index and
    // throws too.
    return kPatterns.at(static_cast<std::size_t>(value));
}

bool CCode128::IsEncodable(std::string_view text)
{
    if (text.empty())
        return false;
    for (const char c : text) {
        // Through unsigned char, so that a UTF-8 byte above 127 does not turn negative where char
        // is signed.
        const int code = static_cast<unsigned char>(c);
        if (code < kFirstCharacter || code > kLastCharacter)
            return false;
    }
    return true;
}

int CCode128::Encode(std::string_view text, std::string& encoded)
{
    if (!IsEncodable(text))
        return -1;
    std::string symbols(SymbolPattern(kStartB));
    // Six digits each for the start symbol, the check symbol and every character, seven for the
    // stop pattern.
    symbols.reserve(6 * text.size() + 19);
    // Reduced as it goes, so that no length of text overflows it.
    int checksum = kStartB % kCheckModulus;
    std::size_t position = 1;
    for (const char c : text) {
        const int value = static_cast<unsigned char>(c) - kFirstCharacter;
        symbols += SymbolPattern(value);
        // Positions count from 1 and are reduced before the cast; position 104 weighs 1, which
        // leaves the sum modulo 103 unchanged.
        const int weight = static_cast<int>(position++ % kCheckModulus);
        // For "AB" the sum starts at 104 % 103 = 1, grows to 1 + 1 * 33 = 34, then to 34 + 2 * 34
        // = 102, so symbol 102 is the check.
        checksum = (checksum + weight * value) % kCheckModulus;
    }
    symbols += SymbolPattern(checksum);
    symbols += kStopPattern;
    encoded = std::move(symbols);
    return 0;
}
