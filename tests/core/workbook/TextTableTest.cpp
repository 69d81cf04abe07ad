// Workbook texts stored as UTF-8, whichever way they come in: 8-bit Latin-1, UTF-16LE bytes
// or UTF-16 units.
#include "platform/CodePage.h"
#include "services/workbook/TextTable.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <utility>
#include <vector>

namespace {

std::string LittleEndian(std::u16string_view text)
{
    std::string bytes;
    for (const char16_t unit : text) {
        bytes += static_cast<char>(unit & 0xFF);
        bytes += static_cast<char>(unit >> 8);
    }
    return bytes;
}

// The text read back after adding units both ways a 16-bit text comes in; both must agree.
std::string ThroughTable(std::u16string_view units)
{
    CTextTable table;
    const std::string bytes = LittleEndian(units);
    const std::uint32_t fromBytes
        = table.AddUtf16Le(reinterpret_cast<const unsigned char*>(bytes.data()), units.size());
    const std::uint32_t fromUnits = table.Add(units, true);
    EXPECT_EQ(table.Text(fromBytes), table.Text(fromUnits));
    EXPECT_TRUE(table.IsWide(fromBytes));
    return std::string(table.Text(fromUnits));
}

struct WideCase {
    const char* name;
    std::u16string units;
    std::string utf8;
};

class TextTableWide : public ::testing::TestWithParam<WideCase> {};

TEST_P(TextTableWide, StoresUtf8)
{
    EXPECT_EQ(ThroughTable(GetParam().units), GetParam().utf8);
}

INSTANTIATE_TEST_SUITE_P(Texts, TextTableWide,
    ::testing::Values(
        WideCase{"Empty", u"", ""},
        WideCase{"Ascii", u"order 42", "order 42"},
        // ASCII is taken four units at a time; what follows it, at every offset, is not.
        WideCase{"AsciiWordsThenWide", u"order-number 1234 王𠀀明", "order-number 1234 王𠀀明"},
        WideCase{"AsciiWordThenPair", u"abcd😀", "abcd😀"},
        WideCase{"AsciiThenLatin1InTheWord", u"abcdefgé", "abcdefgé"},
        WideCase{"AsciiThenLoneSurrogateInTheWord", u"abcdef\xD83D", "abcdef\uFFFD"},
        WideCase{"ZeroUnit", std::u16string(u"中\0文", 3), std::string("中\0文", 7)},
        WideCase{"TwoAndThreeBytes", u"naïve Ωμέγα ½ 王明 䶮", "naïve Ωμέγα ½ 王明 䶮"},
        WideCase{"SurrogatePairs", u"王\U00020000明 😀", "王\U00020000明 😀"},
        WideCase{"HighestCharacters", u"\uFFFF\U0010FFFF", "\uFFFF\U0010FFFF"},
        WideCase{"LoneHighSurrogateAtEnd", u"a\xD83D", "a\uFFFD"},
        WideCase{"LoneHighSurrogateBeforeAscii", u"\xD83Dz", "\uFFFDz"},
        WideCase{"TwoHighSurrogatesThenLow", u"\xD83D\xD83D\xDE00", "\uFFFD😀"},
        WideCase{"LoneLowSurrogate", u"a\xDE00" u"b", "a\uFFFDb"},
        WideCase{"LowBeforeHigh", u"\xDE00\xD83D", "\uFFFD\uFFFD"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(TextTable, EightBitTextsAreLatin1)
{
    std::string bytes;
    std::u16string units;
    for (char16_t c = 1; c < 0x100; ++c) {
        bytes += static_cast<char>(c);
        units += c;
    }
    CTextTable table;
    const std::uint32_t every = table.AddLatin1(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
    EXPECT_FALSE(table.IsWide(every));
    EXPECT_EQ(table.Text(every), CodePage::Utf16ToUtf8(units));
    // ASCII is taken eight bytes at a time; what follows it is not.
    const std::pair<std::string, std::string> texts[] = {
        {"na\xEFve \xBD", "naïve ½"}, {"12345678na\xEFve", "12345678naïve"}, {"1234567\xBD", "1234567½"}};
    for (const auto& [latin1, utf8] : texts)
        EXPECT_EQ(table.Text(table.AddLatin1(reinterpret_cast<const unsigned char*>(latin1.data()), latin1.size())), utf8);
}

// Many texts of every kind, short and long (the longest a workbook can hold, at three bytes
// a unit, and past the two-byte length), over many blocks: each reads back as it went in.
TEST(TextTable, ManyTextsReadBackAsTheyWentIn)
{
    const std::u16string pool = u"上海北京广州深圳市省路号栋室张王李刘陈杨黄赵吴周é€abc 123\xFF\x80䶮Ω";
    std::mt19937 random(9);
    CTextTable table;
    std::vector<std::string> expected;
    for (int i = 0; i < 20000; ++i) {
        std::u16string text;
        for (std::size_t length = random() % 30; text.size() < length;) {
            if (random() % 10 == 0)
                text += u"😀";
            else
                text += pool[random() % pool.size()];
        }
        if (i % 1000 == 0)
            text = std::u16string(i % 2000 == 0 ? 65535 : 20000, u'长');
        table.Add(text, true);
        expected.push_back(CodePage::Utf16ToUtf8(text));
    }
    ASSERT_TRUE(table.Ok());
    ASSERT_EQ(table.Count(), expected.size());
    for (std::uint32_t i = 0; i < expected.size(); ++i)
        ASSERT_EQ(table.Text(i), expected[i]) << i;
}

} // namespace
