/*
 * Pins down the conversions between UTF-8, UTF-16 and code page 936, and the helpers that step
 * through or cut text in that code page. Tables drive the round trips, the characters without a
 * counterpart and the cuts; single tests cover broken input and a long text. Many rows use
 * characters whose second byte is 0x5C, the backslash, because code that looks at single bytes
 * would take it for a separator or an escape.
 */
#include "platform/CodePage.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Both strings hold the same text and are each converted into the other, so a row needs a
// character that maps both ways.
struct RoundTrip {
    const char* name;
    std::string utf8;
    std::string ansi;
};

class CodePageRoundTrip : public ::testing::TestWithParam<RoundTrip> {};

TEST_P(CodePageRoundTrip, Utf8AndAnsiMapOntoEachOther)
{
    const RoundTrip& c = GetParam();
    EXPECT_EQ(CodePage::Utf8ToAnsi(c.utf8), c.ansi);
    EXPECT_EQ(CodePage::AnsiToUtf8(c.ansi), c.utf8);
    // No UTF-16 value is listed; this leg only has to come back to the bytes it started from.
    EXPECT_EQ(CodePage::Utf16ToAnsi(CodePage::AnsiToUtf16(c.ansi)), c.ansi);
}

// A hex escape takes in every hex digit that follows, so "\xB7" "1" is written in two pieces;
// joined, it would read as the single escape \xB71.
INSTANTIATE_TEST_SUITE_P(Texts, CodePageRoundTrip,
    ::testing::Values(
        RoundTrip{"Empty", "", ""},
        RoundTrip{"Ascii", "abc=1&x", "abc=1&x"},
        RoundTrip{"Chinese", "\xE4\xB8\xAD\xE6\x96\x87", "\xD6\xD0\xCE\xC4"},           // 中文
        RoundTrip{"Number", "\xE6\x95\xB0", "\xCA\xFD"},                                 // 数
        RoundTrip{"Table", "\xE8\xA1\xA8", "\xB1\xED"},                                  // 表 = B1 ED
        RoundTrip{"TrailByteIsBackslash", "\xE4\xB9\x97", "\x81\x5C"},                   // 乗
        RoundTrip{"TrailByteIsBackslashInCheng", "\xE8\xAA\xA0", "\xD5\x5C"},            // 誠
        RoundTrip{"TrailByteIsBackslashInYun", "\xE9\x81\x8B", "\xDF\x5C"},              // 運
        RoundTrip{"HyphenEndsInBackslashByte", "\xE2\x80\x90", "\xA9\x5C"},              // ‐ (U+2010)
        RoundTrip{"FullWidthBackslashStaysFullWidth", "\xEF\xBC\xBC", "\xA3\xDC"},       // ＼
        RoundTrip{"Euro", "\xE2\x82\xAC", "\x80"},
        RoundTrip{"Mixed", "a\xE5\x8F\xB7" "1", "a\xBA\xC5" "1"}),                       // a号1
    [](const auto& info) { return std::string(info.param.name); });

TEST(CodePage, CharactersOutsideTheCodePageBecomeTheDefaultCharacter)
{
    EXPECT_EQ(CodePage::Utf8ToAnsi("a\xF0\x9F\x98\x80" "b"), "a?b");       // one emoji, one '?'
    EXPECT_EQ(CodePage::Utf8ToAnsi("\xD7\x90"), "?");                      // Hebrew alef
    // D83D DE00 is a surrogate pair, two units for one character, so it gives one "?" and not two.
    EXPECT_EQ(CodePage::Utf16ToAnsi(u"x\xD83D\xDE00y"), "x?y");
    EXPECT_EQ(CodePage::Utf16ToAnsi(std::u16string(1, char16_t(0xD800))), "?");  // lone surrogate
}

// Characters that code page 936 lacks but for which a "best fit" exists: never the look-alike.
struct Unrepresentable {
    const char* name;
    std::string utf8;
};

class CodePageLacks : public ::testing::TestWithParam<Unrepresentable> {};

TEST_P(CodePageLacks, TheDefaultCharacterNeverALookAlike)
{
    // The brackets show that exactly one "?" replaces the character and that its neighbours stay.
    EXPECT_EQ(CodePage::Utf8ToAnsi("<" + GetParam().utf8 + ">"), "<?>");
}

INSTANTIATE_TEST_SUITE_P(Characters, CodePageLacks,
    ::testing::Values(
        Unrepresentable{"BrokenBarNotPipe", "\xC2\xA6"},               // ¦ would be |
        Unrepresentable{"SoftHyphenNotMinus", "\xC2\xAD"},             // would be -
        Unrepresentable{"SuperscriptTwoNotDigit", "\xC2\xB2"},         // ² would be 2
        Unrepresentable{"CircumflexANotA", "\xC3\xA2"},                // â would be a
        Unrepresentable{"YenNotFullWidthDollar", "\xC2\xA5"},          // ¥ would be ＄
        Unrepresentable{"CapitalAGraveNotSmall", "\xC3\x80"},          // À would be à
        Unrepresentable{"SetMinus", "\xE2\x88\x96"}),                 // ∖
    [](const auto& info) { return std::string(info.param.name); });

TEST(CodePage, UndecodableInputBecomesTheDefaultCharacter)
{
    // 0xFF occurs nowhere in valid UTF-8, and the text resumes with the very next byte.
    EXPECT_EQ(CodePage::Utf8ToAnsi("a\xFF" "b"), "a?b");
    EXPECT_EQ(CodePage::AnsiToUtf8("a\xD6"), "a?");            // lead byte cut off at the end
    EXPECT_EQ(CodePage::AnsiToUtf8("\xFF" "z"), "?z");
    EXPECT_EQ(CodePage::AnsiToUtf8("\x81" "0" "\xD6\xD0"), "?0\xE4\xB8\xAD"); // no trail byte: the 0 stays
    // E4 announces three bytes but "a" cannot continue it: E4 and B8 each give a "?", and the "a"
    // is kept.
    EXPECT_EQ(CodePage::Utf8ToAnsi("\xE4\xB8" "a"), "??a");                       // cut short inside the text
    EXPECT_EQ(CodePage::Utf16ToUtf8(u"a" + std::u16string(1, char16_t(0xDC00)) + u"b"), "a?b");
}

TEST(CodePage, Utf16AndUtf8)
{
    EXPECT_EQ(CodePage::Utf16ToUtf8(u"\x4E2D" u"a"), "\xE4\xB8\xAD" "a");
    EXPECT_EQ(CodePage::Utf8ToUtf16("\xF0\x9F\x98\x80"), std::u16string(u"\xD83D\xDE00"));
}

TEST(CodePage, WalksWholeCharactersSoATrailBackslashIsNeverSplit)
{
    // CA 5C is one character: its second byte is '\'.
    const std::string text = "\\\xCA\x5C" "a\xD6\xD0" "\xD6";
    std::vector<std::string> chars;
    // The seven bytes come out as five pieces: 5C, CA 5C, 61, D6 D0, and the D6 left at the end,
    // which counts as a character of its own.
    CodePage::ForEachAnsiChar(text, [&](std::string_view ch) { chars.emplace_back(ch); });
    EXPECT_EQ(chars, (std::vector<std::string>{"\\", "\xCA\x5C", "a", "\xD6\xD0", "\xD6"}));
}

// maxBytes counts bytes, not characters, and cut is the longest start of text within it that
// splits no pair.
struct CutCase {
    const char* name;
    std::string text;
    std::size_t maxBytes;
    std::string cut;
};

class CodePageCutWhole : public ::testing::TestWithParam<CutCase> {};

TEST_P(CodePageCutWhole, EndsAtAWholeCharacter)
{
    EXPECT_EQ(CodePage::CutWhole(GetParam().text, GetParam().maxBytes), GetParam().cut);
}

// Double-byte characters whose trail byte is the backslash (0x5C): 誠 and 運.
const std::string kCheng = "\xD5\x5C";
const std::string kYun = "\xDF\x5C";

// "a" with 誠 is the three bytes 61 D5 5C. A limit of 2 would fall between D5 and 5C, so only "a"
// is left; a limit of 3 keeps it all.
INSTANTIATE_TEST_SUITE_P(Texts, CodePageCutWhole,
    ::testing::Values(
        CutCase{"Fits", "abc", 3, "abc"},
        CutCase{"Ascii", "abcdef", 4, "abcd"},
        CutCase{"Zero", "abc", 0, ""},
        CutCase{"DoubleByteFits", "a" + kCheng, 3, "a" + kCheng},
        CutCase{"DoubleByteWouldSplit", "a" + kCheng, 2, "a"},
        CutCase{"SecondOfTwoWouldSplit", kCheng + kYun, 3, kCheng},
        CutCase{"OnlyLeadByteRoom", kYun, 1, ""},
        CutCase{"LoneLeadByteIsWhole", "ab\xD5", 3, "ab\xD5"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CodePage, LargeTextsConvertWhole)
{
    std::string ansi;
    // Each round adds three bytes, 300,000 in all and 400,000 as UTF-8. A conversion in blocks of
    // 4096 bytes would cut a character, since 4096 is 3 × 1365 + 1.
    for (int i = 0; i < 100000; ++i)
        ansi += "\xD6\xD0x";
    EXPECT_EQ(CodePage::Utf8ToAnsi(CodePage::AnsiToUtf8(ansi)), ansi);
}

} // namespace
