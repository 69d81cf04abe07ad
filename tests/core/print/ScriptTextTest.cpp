#include "services/script/ScriptText.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// Double-byte characters whose trail byte is the backslash (0x5C).
const std::string kCheng = "\xD5\x5C"; // 誠
const std::string kYun = "\xDF\x5C";   // 運

struct QuoteCase {
    const char* name;
    std::string text;
    std::string quoted;
};

class ScriptTextQuote : public ::testing::TestWithParam<QuoteCase> {};

TEST_P(ScriptTextQuote, EscapesWholeCharacters)
{
    EXPECT_EQ(ScriptText::Quote(GetParam().text), GetParam().quoted);
}

INSTANTIATE_TEST_SUITE_P(Texts, ScriptTextQuote,
    ::testing::Values(
        QuoteCase{"Empty", "", ""},
        QuoteCase{"Plain", "order 42", "order 42"},
        QuoteCase{"SingleQuote", "it's", "it\\'s"},
        QuoteCase{"Backslash", "a\\b", "a\\\\b"},
        QuoteCase{"LineBreaks", "a\r\nb", "a\\r\\nb"},
        QuoteCase{"DoubleQuoteStays", "say \"hi\"", "say \"hi\""},
        QuoteCase{"TrailByteBackslashStays", kCheng + kYun, kCheng + kYun},
        QuoteCase{"TrailByteThenBackslash", kCheng + "\\" + kYun + "'", kCheng + "\\\\" + kYun + "\\'"},
        // A lead byte before a byte that cannot trail it reads as '?', as it does on its
        // own; left as it is, it would take the backslash of the escape that follows as
        // its trail byte and let the quote end the string.
        QuoteCase{"LeadByteBeforeQuote", "\xD5'", "?\\'"},
        QuoteCase{"LeadByteBeforeLineFeed", "i\xF1\n", "i?\\n"},
        QuoteCase{"LeadByteAtEnd", "a\xD5", "a?"},
        QuoteCase{"Chinese", "\xD6\xD0\xCE\xC4\r", "\xD6\xD0\xCE\xC4\\r"}),
    [](const auto& info) { return std::string(info.param.name); });

struct CutCase {
    const char* name;
    std::string text;
    std::size_t maxBytes;
    std::string cut;
};

class ScriptTextCutWhole : public ::testing::TestWithParam<CutCase> {};

TEST_P(ScriptTextCutWhole, EndsAtAWholeCharacter)
{
    EXPECT_EQ(ScriptText::CutWhole(GetParam().text, GetParam().maxBytes), GetParam().cut);
}

INSTANTIATE_TEST_SUITE_P(Texts, ScriptTextCutWhole,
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

TEST(ScriptTextCopyToField, CutsToFieldLessOneAndZeroFills)
{
    char field[5];
    std::memset(field, 'x', sizeof field);
    ScriptText::CopyToField(field, "ab" + kCheng); // four bytes fit exactly
    EXPECT_EQ(std::string(field), "ab" + kCheng);

    std::memset(field, 'x', sizeof field);
    ScriptText::CopyToField(field, "abc" + kYun); // the character would need byte 5
    EXPECT_EQ(std::string(field), "abc");
    EXPECT_EQ(field[3], '\0');
    EXPECT_EQ(field[4], '\0');
}

} // namespace
