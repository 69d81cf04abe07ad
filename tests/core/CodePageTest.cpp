#include "platform/CodePage.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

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
    EXPECT_EQ(CodePage::Utf16ToAnsi(CodePage::AnsiToUtf16(c.ansi)), c.ansi);
}

INSTANTIATE_TEST_SUITE_P(Texts, CodePageRoundTrip,
    ::testing::Values(
        RoundTrip{"Empty", "", ""},
        RoundTrip{"Ascii", "abc=1&x", "abc=1&x"},
        RoundTrip{"Chinese", "\xE4\xB8\xAD\xE6\x96\x87", "\xD6\xD0\xCE\xC4"},           // 中文
        RoundTrip{"TrailByteIsBackslash", "\xE6\x95\xB0", "\xCA\xFD"},                   // 数
        RoundTrip{"SoHasThisOne", "\xE8\xA1\xA8", "\xB1\xED"},                           // 表 = B1 ED
        RoundTrip{"Mixed", "a\xE5\x8F\xB7" "1", "a\xBA\xC5" "1"}),                       // a号1
    [](const auto& info) { return std::string(info.param.name); });

TEST(CodePage, CharactersOutsideTheCodePageBecomeTheDefaultCharacter)
{
    EXPECT_EQ(CodePage::Utf8ToAnsi("a\xF0\x9F\x98\x80" "b"), "a?b");       // one emoji, one '?'
    EXPECT_EQ(CodePage::Utf8ToAnsi("\xD7\x90"), "?");                      // Hebrew alef
    EXPECT_EQ(CodePage::Utf16ToAnsi(u"x\xD83D\xDE00y"), "x?y");
    EXPECT_EQ(CodePage::Utf16ToAnsi(std::u16string(1, char16_t(0xD800))), "?");  // lone surrogate
}

TEST(CodePage, UndecodableInputBecomesTheDefaultCharacter)
{
    EXPECT_EQ(CodePage::Utf8ToAnsi("a\xFF" "b"), "a?b");
    EXPECT_EQ(CodePage::AnsiToUtf8("a\xD6"), "a?");            // lead byte cut off at the end
    EXPECT_EQ(CodePage::AnsiToUtf8("\xFF" "z"), "?z");
}

TEST(CodePage, Utf16AndUtf8)
{
    EXPECT_EQ(CodePage::Utf16ToUtf8(u"\x4E2D" u"a"), "\xE4\xB8\xAD" "a");
    EXPECT_EQ(CodePage::Utf8ToUtf16("\xF0\x9F\x98\x80"), std::u16string(u"\xD83D\xDE00"));
}

TEST(CodePage, WalksWholeCharactersSoATrailBackslashIsNeverSplit)
{
    // 数 is CA 5C: its second byte is '\'.
    const std::string text = "\\\xCA\x5C" "a\xD6\xD0" "\xD6";
    std::vector<std::string> chars;
    CodePage::ForEachAnsiChar(text, [&](std::string_view ch) { chars.emplace_back(ch); });
    EXPECT_EQ(chars, (std::vector<std::string>{"\\", "\xCA\x5C", "a", "\xD6\xD0", "\xD6"}));
}

TEST(CodePage, LargeTextsConvertWhole)
{
    std::string ansi;
    for (int i = 0; i < 100000; ++i)
        ansi += "\xD6\xD0x";
    EXPECT_EQ(CodePage::Utf8ToAnsi(CodePage::AnsiToUtf8(ansi)), ansi);
}

} // namespace
