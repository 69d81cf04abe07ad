// The Code 128 encoder in code set B: its symbols, check symbol and stop pattern, the texts
// it refuses, and its symbol table read back by an independent decoder.
#include "services/barcode/Code128.h"

#include "TestFolder.h"
#include "ZbarImage.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace {

constexpr int kSymbolDigits = 6;

// The symbol values of a width string: start, data, check; the stop pattern is left off.
std::vector<int> SymbolValues(const std::string& encoded)
{
    std::vector<int> values;
    const std::size_t symbolsEnd = encoded.size() - CCode128::kStopPattern.size();
    for (std::size_t at = 0; at + kSymbolDigits <= symbolsEnd; at += kSymbolDigits) {
        const std::string symbol = encoded.substr(at, kSymbolDigits);
        int value = 0;
        while (value < CCode128::kSymbolValues && CCode128::SymbolPattern(value) != symbol)
            ++value;
        values.push_back(value);
    }
    return values;
}

std::string Encoded(const std::string& text)
{
    std::string encoded;
    EXPECT_EQ(CCode128::Encode(text, encoded), 0) << text;
    return encoded;
}

} // namespace

TEST(Code128Test, CapitalAIsStartBThenItsSymbolTheCheckAndStop)
{
    EXPECT_EQ(Encoded("A"), "211214"    // start B, 104
                            "111323"    // 'A', 33
                            "131123"    // check, (104 + 33) mod 103 = 34
                            "2331112"); // stop
}

TEST(Code128Test, SymbolsAndCheckOfTexts)
{
    struct Case {
        std::string text;
        std::vector<int> values;
    };
    const std::vector<Case> cases = {
        {"A", {104, 33, 34}},
        {" ", {104, 0, 1}},
        {"~", {104, 94, 95}},
        {"\x7f", {104, 95, 96}},
        // 104 + 16 + 2 * 17 + 3 * 18 + 4 * 19 = 284, 284 mod 103 = 78
        {"0123", {104, 16, 17, 18, 19, 78}},
        // 104 + 55 + 146 + 225 + 292 + 400 + 414 + 476 + 584 + 585 = 3281, mod 103 = 88
        {"Wikipedia", {104, 55, 73, 75, 73, 80, 69, 68, 73, 65, 88}},
    };
    for (const Case& c : cases) {
        const std::string encoded = Encoded(c.text);
        EXPECT_EQ(SymbolValues(encoded), c.values) << c.text;
        EXPECT_TRUE(encoded.ends_with(CCode128::kStopPattern)) << c.text;
    }
}

TEST(Code128Test, TextOfNCharactersHas6nPlus19Digits)
{
    for (const std::size_t n : {1u, 2u, 17u, 250u, 10000u}) {
        std::string text;
        for (std::size_t i = 0; i < n; ++i)
            text += static_cast<char>(32 + i % 96);
        EXPECT_EQ(Encoded(text).size(), 6 * n + 19) << n;
    }
}

TEST(Code128Test, RefusesEmptyTextAndBytesOutside32To127)
{
    const std::vector<std::string> refused = {
        "",
        "\xd6\xd0\xce\xc4", // Chinese, code page 936
        "ab\x80",
        "\x1f",
        "line\nbreak",
        std::string("a\0b", 3),
        "caf\xe9",
    };
    for (const std::string& text : refused) {
        std::string encoded = "kept";
        EXPECT_EQ(CCode128::Encode(text, encoded), -1) << text;
        EXPECT_EQ(encoded, "kept") << text;
        EXPECT_FALSE(CCode128::IsEncodable(text)) << text;
    }
}

// Every symbol is three bars and three spaces of 1 to 4 modules, eleven in all, with an even
// number of bar modules; no two symbols are alike.
TEST(Code128Test, SymbolTableHasTheShapeOfCode128)
{
    std::set<std::string> seen;
    for (int value = 0; value < CCode128::kSymbolValues; ++value) {
        const std::string pattern(CCode128::SymbolPattern(value));
        ASSERT_EQ(pattern.size(), 6u) << value;
        int modules = 0;
        int barModules = 0;
        for (std::size_t i = 0; i < pattern.size(); ++i) {
            const int width = pattern[i] - '0';
            EXPECT_GE(width, 1) << value;
            EXPECT_LE(width, 4) << value;
            modules += width;
            if (i % 2 == 0)
                barModules += width;
        }
        EXPECT_EQ(modules, 11) << value;
        EXPECT_EQ(barModules % 2, 0) << value;
        EXPECT_TRUE(seen.insert(pattern).second) << value;
    }
    EXPECT_EQ(CCode128::SymbolPattern(CCode128::kStartB), "211214");
    EXPECT_EQ(CCode128::kStopPattern.size(), 7u);
    int stopModules = 0;
    for (const char digit : CCode128::kStopPattern)
        stopModules += digit - '0';
    EXPECT_EQ(stopModules, 13);
}

// Every character symbol (values 0 to 95) and every value a check symbol can take (0 to 102)
// is read back by zbarimg; a wrong width anywhere makes the symbol unreadable or another text.
TEST(Code128Test, DecoderReadsEveryCharacterAndCheckValue)
{
    std::vector<std::string> texts;
    std::string all;
    for (int code = 32; code <= 127; ++code)
        all += static_cast<char>(code);
    for (std::size_t at = 0; at < all.size(); at += 24)
        texts.push_back(all.substr(at, 24));
    std::set<int> checks;
    for (int first = 32; first <= 127 && checks.size() < 103; ++first) {
        for (int second = 32; second <= 127; ++second) {
            const std::string text{static_cast<char>(first), static_cast<char>(second)};
            if (checks.insert(SymbolValues(Encoded(text)).back()).second)
                texts.push_back(text);
        }
    }
    ASSERT_EQ(checks.size(), 103u);

    TestFolder folder;
    for (std::size_t i = 0; i < texts.size(); ++i) {
        const std::string image = folder.File("symbol" + std::to_string(i) + ".pbm");
        ZbarImage::WriteSymbol(image, Encoded(texts[i]));
        const auto decoded = ZbarImage::Decode(image);
        ASSERT_TRUE(decoded) << "zbarimg (zbar-tools) could not be run";
        EXPECT_EQ(*decoded, std::vector<std::string>{texts[i]}) << i;
    }
}
