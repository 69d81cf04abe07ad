// Workbook texts converted to the ANSI code page: through the table of characters met
// before, or by the code page module, the bytes are the same.
#include "platform/CodePage.h"
#include "services/workbook/AnsiCharTable.h"
#include "services/workbook/TextTable.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace {

bool IsSurrogate(char16_t unit) { return unit >= 0xD800 && unit <= 0xDFFF; }

std::u16string EveryCharacter()
{
    std::u16string text;
    for (char32_t unit = 1; unit < 0x10000; ++unit)
        if (!IsSurrogate(static_cast<char16_t>(unit)))
            text += static_cast<char16_t>(unit);
    return text;
}

std::string Converted(const CAnsiCharTable& table, std::u16string_view text)
{
    std::string out(table.ConvertedLength(text).value_or(0), '\0');
    table.Convert(text, out.data());
    return out;
}

std::string LittleEndian(std::u16string_view text)
{
    std::string bytes;
    for (const char16_t unit : text) {
        bytes += static_cast<char>(unit & 0xFF);
        bytes += static_cast<char>(unit >> 8);
    }
    return bytes;
}

// The conversion from UTF-16LE bytes, or "(unknown)".
std::string ConvertedFromBytes(const CAnsiCharTable& table, std::u16string_view text)
{
    const std::string bytes = LittleEndian(text);
    std::string out(2 * text.size(), '\0');
    const std::optional<std::size_t> length
        = table.ConvertUtf16Le(reinterpret_cast<const unsigned char*>(bytes.data()), text.size(), out.data());
    return length ? out.substr(0, *length) : "(unknown)";
}

TEST(AnsiCharTable, LearnsEveryCharacterAsTheCodePageConvertsItAlone)
{
    const std::u16string all = EveryCharacter();
    CAnsiCharTable table;
    table.Learn(all, CodePage::Utf16ToAnsi(all));
    for (const char16_t unit : all) {
        const std::u16string one(1, unit);
        ASSERT_TRUE(table.ConvertedLength(one)) << static_cast<unsigned>(unit);
        ASSERT_EQ(Converted(table, one), CodePage::Utf16ToAnsi(one)) << static_cast<unsigned>(unit);
    }
}

TEST(AnsiCharTable, ConvertsTextsOfKnownCharactersAsTheCodePageDoes)
{
    const std::u16string all = EveryCharacter();
    CAnsiCharTable table;
    table.Learn(all, CodePage::Utf16ToAnsi(all));
    std::mt19937 random(5);
    for (int i = 0; i < 2000; ++i) {
        std::u16string text;
        for (std::size_t length = random() % 40; text.size() < length;)
            text += all[random() % all.size()];
        ASSERT_EQ(Converted(table, text), CodePage::Utf16ToAnsi(text));
        ASSERT_EQ(ConvertedFromBytes(table, text), CodePage::Utf16ToAnsi(text));
    }
}

struct UnlearntCase {
    const char* name;
    std::u16string text;
    std::string ansi;
};

class AnsiCharTableUnlearnt : public ::testing::TestWithParam<UnlearntCase> {};

TEST_P(AnsiCharTableUnlearnt, LeavesTheTextToTheCodePage)
{
    CAnsiCharTable table;
    table.Learn(GetParam().text, GetParam().ansi);
    EXPECT_FALSE(table.ConvertedLength(u"上"));
    EXPECT_FALSE(table.ConvertedLength(GetParam().text));
    EXPECT_EQ(ConvertedFromBytes(table, GetParam().text), "(unknown)");
}

INSTANTIATE_TEST_SUITE_P(Texts, AnsiCharTableUnlearnt,
    ::testing::Values(UnlearntCase{"ZeroUnit", std::u16string(u"上\0b", 3), std::string("\xC9\xCF\0b", 4)},
                      UnlearntCase{"SurrogatePair", u"上\U0001F600", "\xC9\xCF?"},
                      UnlearntCase{"LoneSurrogate", u"上\xD800", "\xC9\xCF?"},
                      UnlearntCase{"ConversionTooShort", u"上海", "\xC9\xCF"},
                      UnlearntCase{"ConversionTooLong", u"上海", "\xC9\xCF\xBA\xA3x"},
                      UnlearntCase{"ConversionEndsInsideACharacter", u"a上", "a\xC9"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(AnsiCharTable, KnowsOnlyAsciiBeforeLearning)
{
    const CAnsiCharTable table;
    EXPECT_EQ(table.ConvertedLength(u"ab 1~"), 5u);
    EXPECT_EQ(Converted(table, u"ab 1~"), "ab 1~");
    EXPECT_EQ(ConvertedFromBytes(table, u"ab 1~"), "ab 1~");
    EXPECT_EQ(table.ConvertedLength(u""), 0u);
    EXPECT_FALSE(table.ConvertedLength(u"a上"));
    EXPECT_FALSE(table.ConvertedLength(std::u16string(u"a\0", 2)));
    EXPECT_EQ(ConvertedFromBytes(table, u"é"), "(unknown)");
}

// Texts whose characters come back, among new ones, one in five wide and some in 8-bit
// form: each is read back as the code page converts it, whether it was converted at once
// or waited for a batch.
TEST(TextTable, TextsReadBackAsTheCodePageConvertsThem)
{
    const std::u16string pool = u"上海北京广州深圳市省路号栋室张王李刘陈杨黄赵吴周é€abc 123\xFF\x80";
    const std::u16string all = EveryCharacter();
    std::mt19937 random(9);
    CTextTable table;
    std::vector<std::u16string> texts;
    for (int i = 0; i < 20000; ++i) {
        std::u16string text;
        for (std::size_t length = random() % 30; text.size() < length;)
            text += random() % 20 == 0 ? all[random() % all.size()] : pool[random() % pool.size()];
        if (i % 50 == 0)
            text += u'\0';
        if (i % 5 == 0) {
            const std::u16string latin1 = [&text] {
                std::u16string narrow;
                for (const char16_t unit : text)
                    narrow += static_cast<char16_t>(unit & 0xFF);
                return narrow;
            }();
            const std::string bytes(latin1.begin(), latin1.end());
            table.AddLatin1(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
            texts.push_back(latin1);
        } else {
            table.Add(text, true);
            texts.push_back(text);
        }
    }
    table.Flush();
    ASSERT_TRUE(table.Ok());
    ASSERT_EQ(table.Count(), texts.size());
    for (std::uint32_t i = 0; i < texts.size(); ++i)
        ASSERT_EQ(table.Text(i), CodePage::Utf16ToAnsi(texts[i])) << i;
}

} // namespace
