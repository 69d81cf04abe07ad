/*
 * Checks how ScriptText::Quote prepares text for a single-quoted JavaScript string. It returns
 * only the inside of the string, so the caller adds the quotes around it. Two things happen to the
 * text: characters that would end or break the string are escaped, and bytes that are not
 * well-formed UTF-8 are replaced.
 */
#include "services/script/ScriptText.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Three bytes in UTF-8 (EF BF BD), so a replaced text grows longer.
const std::string kReplacement = "\uFFFD";

struct QuoteCase {
    const char* name;
    std::string text;
    std::string quoted;
};

class ScriptTextQuote : public ::testing::TestWithParam<QuoteCase> {};

TEST_P(ScriptTextQuote, EscapesWhatWouldEndTheString)
{
    EXPECT_EQ(ScriptText::Quote(GetParam().text), GetParam().quoted);
}

// Double quotes need no escape inside single quotes. U+2028 is E2 80 A8 and U+2027 is E2 80 A7, so
// only the third byte tells a separator from its neighbour. Replacement goes by byte, not by
// sequence: F0 9F 98 gives three U+FFFD. In E4 B8 5C the backslash cannot continue the character,
// so the first two bytes are replaced and the backslash is still doubled.
INSTANTIATE_TEST_SUITE_P(Texts, ScriptTextQuote,
    ::testing::Values(
        QuoteCase{"Empty", "", ""},
        QuoteCase{"Plain", "order 42", "order 42"},
        QuoteCase{"SingleQuote", "it's", "it\\'s"},
        QuoteCase{"Backslash", "a\\b", "a\\\\b"},
        QuoteCase{"LineBreaks", "a\r\nb", "a\\r\\nb"},
        QuoteCase{"DoubleQuoteStays", "say \"hi\"", "say \"hi\""},
        QuoteCase{"LineAndParagraphSeparators", "a\u2028b\u2029c", "a\\u2028b\\u2029c"},
        // U+2027 and U+202A share the separators' first two bytes.
        QuoteCase{"NeighboursOfTheSeparatorsStay", "\u2027\u202A", "\u2027\u202A"},
        QuoteCase{"BeyondGbk", "王𠀀明 䶮 😀 naïve Ωμέγα ½", "王𠀀明 䶮 😀 naïve Ωμέγα ½"},
        QuoteCase{"ChineseThenQuote", "中文'\\", "中文\\'\\\\"},
        // Bytes that form no character each become U+FFFD; none of them can take the
        // backslash of an escape that follows into a character and let the quote end the
        // string.
        QuoteCase{"LeadByteBeforeQuote", "\xE4'", kReplacement + "\\'"},
        QuoteCase{"TwoOfThreeBytesBeforeBackslash", "\xE4\xB8\\", kReplacement + kReplacement + "\\\\"},
        QuoteCase{"LoneContinuationByte", "a\x80z", "a" + kReplacement + "z"},
        QuoteCase{"OverlongSlash", "\xC0\xAF", kReplacement + kReplacement},
        QuoteCase{"OverlongThreeBytes", "\xE0\x80\xAF", kReplacement + kReplacement + kReplacement},
        QuoteCase{"EncodedSurrogate", "\xED\xA0\x80", kReplacement + kReplacement + kReplacement},
        QuoteCase{"PastTheLastCharacter", "\xF4\x90\x80\x80", kReplacement + kReplacement + kReplacement + kReplacement},
        QuoteCase{"FourByteCutShort", "\xF0\x9F\x98", kReplacement + kReplacement + kReplacement},
        QuoteCase{"ByteNeverInUtf8", "\xFF'", kReplacement + "\\'"},
        QuoteCase{"LastCharacter", "\U0010FFFF", "\U0010FFFF"}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
