/*
 * Converts each text from UTF-8 to GBK bytes and, where that succeeds, back again. A text either
 * survives both ways unchanged or is refused as a whole, with no substitute characters. The two
 * conversions are checked against one table, so neither can drift from the other.
 */
#include "config/ExactAnsi.h"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>

namespace {

struct ExactCase {
    const char* name;
    std::string utf8;
    std::optional<std::string> ansi; // none: refused
};

void PrintTo(const ExactCase& c, std::ostream* out) { *out << c.name; }

class ExactAnsiTexts : public ::testing::TestWithParam<ExactCase> {};

TEST_P(ExactAnsiTexts, StoreOnlyWhatComesBackUnchanged)
{
    const ExactCase& c = GetParam();
    EXPECT_EQ(ExactAnsi::FromUtf8(c.utf8), c.ansi);
    // A refused text has no bytes to convert back. In "TrailByteBackslash" the second byte, 5C, is
    // also an ASCII backslash, and must stay half of one character.
    if (c.ansi)
        EXPECT_EQ(ExactAnsi::ToUtf8(*c.ansi), c.utf8);
}

INSTANTIATE_TEST_SUITE_P(Texts, ExactAnsiTexts,
    ::testing::Values(
        ExactCase{"Empty", "", ""},
        ExactCase{"Ascii", "demo123 a&b=c", "demo123 a&b=c"},
        ExactCase{"QuestionMarkIsACharacter", "who?", "who?"},
        ExactCase{"Chinese", "张三", "\xD5\xC5\xC8\xFD"},
        ExactCase{"TrailByteBackslash", "乗", "\x81\x5C"},
        ExactCase{"PinyinAndSymbols", "é·—①", "\xA8\xA6\xA1\xA4\xA1\xAA\xA2\xD9"},
        ExactCase{"ExtensionBCharacter", "王𠀀明", std::nullopt},
        ExactCase{"Emoji", "a😀", std::nullopt},
        ExactCase{"LatinBeyondGbk", "niño", std::nullopt},
        ExactCase{"IllFormedUtf8", "a\xFF", std::nullopt},
        ExactCase{"CutUtf8", "\xE4\xB8", std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
