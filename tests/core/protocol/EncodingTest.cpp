/*
 * Checks three byte-level conversions: Base64, URL encoding and the repair of malformed UTF-8.
 * Most cases are pairs of input and expected output shared through one struct, while URL encoding
 * is also checked against its rule for each ASCII byte except zero. Inputs are handled as bytes,
 * so text in any code page and embedded zeros can occur.
 */
#include "protocol/Base64.h"
#include "protocol/URLEncode.h"
#include "protocol/WellFormedUtf8.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <string>

namespace {

struct Vector {
    std::string in;
    std::string out;
};

// GoogleTest finds this by argument type. Without it a failure would show the struct's raw bytes
// instead of the input text.
void PrintTo(const Vector& c, std::ostream* out) { *out << ::testing::PrintToString(c.in); }

class Base64Vectors : public ::testing::TestWithParam<Vector> {};

TEST_P(Base64Vectors, MatchTheStandard)
{
    EXPECT_EQ(CBase64::Encode(GetParam().in), GetParam().out);
}

INSTANTIATE_TEST_SUITE_P(Rfc4648, Base64Vectors,
    ::testing::Values(Vector{"", ""}, Vector{"f", "Zg=="}, Vector{"fo", "Zm8="}, Vector{"foo", "Zm9v"},
                      Vector{"foob", "Zm9vYg=="}, Vector{"fooba", "Zm9vYmE="}, Vector{"foobar", "Zm9vYmFy"}));

// The lengths are given because a zero byte would otherwise end the literal. FB FF BF splits into
// the six-bit values 62, 63, 62, 63, hence "+/+/". The literal before "123" is closed first, since
// a hex escape would swallow the digits.
INSTANTIATE_TEST_SUITE_P(Bytes, Base64Vectors,
    ::testing::Values(Vector{std::string("\xFB\xFF\xBF", 3), "+/+/"},          // both non-alphanumeric digits
                      Vector{std::string("\0\0", 2), "AAA="},                  // zero bytes are data
                      Vector{"\xC3\xDC\xC2\xEB" "123", "w9zC6zEyMw=="}));       // 密码123 in GBK

TEST(Base64, LongInputHasNoLineBreaks)
{
    // 300 bytes are 100 groups of three, giving 400 digits without padding. Encoders made for mail
    // would break such a line.
    const std::string encoded = CBase64::Encode(std::string(300, 'a'));
    EXPECT_EQ(encoded.size(), 400u);
    EXPECT_EQ(encoded.find('\n'), std::string::npos);
}

// Every ASCII byte against the rule: letters and digits pass, space is "+", the rest "%XX".
TEST(URLEncode, AsciiTable)
{
    for (int byte = 1; byte < 0x80; ++byte) {
        const std::string in(1, static_cast<char>(byte));
        std::string expected;
        if (std::isalnum(byte)) {
            expected = in;
        } else if (byte == ' ') {
            expected = "+";
        } else {
            // Room for the percent sign, two digits and the closing zero.
            char hex[4];
            std::snprintf(hex, sizeof hex, "%%%02X", byte);
            expected = hex;
        }
        EXPECT_EQ(CURLEncode::Encode(in), expected) << "byte " << byte;
    }
}

class URLEncodeTexts : public ::testing::TestWithParam<Vector> {};

TEST_P(URLEncodeTexts, Encode)
{
    EXPECT_EQ(CURLEncode::Encode(GetParam().in), GetParam().out);
}

// Hyphen, dot and tilde are encoded as well, though many encoders let them pass. A character
// beyond ASCII is encoded byte by byte: 张 gives three escapes, and the "1" after them is the plain
// digit.
INSTANTIATE_TEST_SUITE_P(Texts, URLEncodeTexts,
    ::testing::Values(Vector{"", ""},
                      Vector{"a+b/c=d", "a%2Bb%2Fc%3Dd"},
                      Vector{"x y-z.~", "x+y%2Dz%2E%7E"},
                      Vector{"张1", "%E5%BC%A01"},
                      Vector{"😀", "%F0%9F%98%80"}));

// Each byte that starts no well-formed character becomes one U+FFFD; the rest stays.
class WellFormedUtf8Texts : public ::testing::TestWithParam<Vector> {};

TEST_P(WellFormedUtf8Texts, ReplaceOnlyWhatIsNoCharacter)
{
    EXPECT_EQ(WellFormedUtf8(GetParam().in), GetParam().out);
}

// A broken sequence costs one U+FFFD for each of its bytes, and reading resumes right after them:
// E4 B8 followed by "a" gives two replacements and keeps the "a". After F4 the second byte may be
// at most 8F, so F4 8F BF BF stays while F4 90 80 80 is replaced.
INSTANTIATE_TEST_SUITE_P(Texts, WellFormedUtf8Texts,
    ::testing::Values(Vector{"", ""},
                      Vector{"𠀀䶮😀 naïve Ωμέγα ½ \x7F", "𠀀䶮😀 naïve Ωμέγα ½ \x7F"},
                      Vector{"\xF4\x8F\xBF\xBF", "\xF4\x8F\xBF\xBF"},             // U+10FFFF, the last
                      Vector{"a\xFF" "b", "a\uFFFD" "b"},                              // never in UTF-8
                      Vector{"\xD6\xD0", "\uFFFD\uFFFD"},                              // 中 in GBK
                      Vector{"\xE4\xB8", "\uFFFD\uFFFD"},                              // cut short at the end
                      Vector{"\xE4\xB8" "a", "\uFFFD\uFFFD" "a"},                      // cut short inside
                      Vector{"\xC0\xAF", "\uFFFD\uFFFD"},                              // overlong "/"
                      Vector{"\xE0\x80\xAF", "\uFFFD\uFFFD\uFFFD"},                  // overlong "/"
                      Vector{"\xED\xA0\x80", "\uFFFD\uFFFD\uFFFD"},                  // a surrogate
                      Vector{"\xF4\x90\x80\x80", "\uFFFD\uFFFD\uFFFD\uFFFD"},      // beyond U+10FFFF
                      Vector{"\x80\"", "\uFFFD\""}));                               // quote stays itself

} // namespace
