// Known answers, the same on every system: whichever cryptography computes them.
#include "platform/Digest.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace {

// The size is a template parameter so that one helper prints both the 16 bytes of an MD5 and the
// 32 of a SHA-256 digest, in the lowercase form of the expected strings.
template <std::size_t Size>
std::string Hex(const std::array<unsigned char, Size>& value)
{
    std::string out;
    // Two digits and the terminating zero that snprintf writes.
    char pair[3];
    // The byte has to be unsigned: a negative char would be widened to int and print as ffffff..
    // instead of two digits.
    for (const unsigned char byte : value) {
        std::snprintf(pair, sizeof pair, "%02x", byte);
        out += pair;
    }
    return out;
}

// The text starts with a zero byte, so a digest that stopped at a terminator instead of using the
// length would see an empty message.
std::string EveryByte()
{
    std::string all;
    for (int b = 0; b < 256; ++b)
        all += static_cast<char>(b);
    return all;
}

// A null md5 or sha256 means that the row gives no answer for that digest and the test leaves it
// out. A row needs at least one of them, or it checks nothing.
struct DigestCase {
    const char* name;
    std::string message;
    const char* md5;
    const char* sha256;
};

// GoogleTest finds this by argument-dependent lookup when it prints a parameter, so it has to stay
// in the namespace of DigestCase. Printing the name keeps the raw bytes and the million-letter
// message out of the test output.
void PrintTo(const DigestCase& c, std::ostream* out) { *out << c.name; }

class Digests : public ::testing::TestWithParam<DigestCase> {};

TEST_P(Digests, MatchTheKnownAnswers)
{
    // The null check comes first because comparing a std::string with a null pointer is undefined.
    if (GetParam().md5)
        EXPECT_EQ(Hex(Digest::Md5(GetParam().message)), GetParam().md5);
    if (GetParam().sha256)
        EXPECT_EQ(Hex(Digest::Sha256(GetParam().message)), GetParam().sha256);
}

// RFC 1321's test suite, FIPS 180-2's examples, and what the client digests: a scrambling
// key with its salt, GBK text, any byte, a package of a megabyte.
INSTANTIATE_TEST_SUITE_P(Messages, Digests,
    ::testing::Values(
        DigestCase{"Empty", "", "d41d8cd98f00b204e9800998ecf8427e",
                   "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        DigestCase{"A", "a", "0cc175b9c0f1b6a831c399e269772661", nullptr},
        DigestCase{"Abc", "abc", "900150983cd24fb0d6963f7d28e17f72",
                   "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        DigestCase{"MessageDigest", "message digest", "f96b697d7cb7938d525a2f31aaf161d0", nullptr},
        DigestCase{"Alphabet", "abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b", nullptr},
        DigestCase{"AlphaNumeric", "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789",
                   "d174ab98d277d9f5a5611c2c9f419d9f", nullptr},
        DigestCase{"EightyDigits",
                   "12345678901234567890123456789012345678901234567890123456789012345678901234567890",
                   "57edf4a22be3c955ac49da2e2107b67a", nullptr},
        DigestCase{"TwoBlocks", "abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq", nullptr,
                   "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
        DigestCase{"GbkText", "\xC3\xDC\xC2\xEB" "123", "023b1f07f0a78fc82f15fc1cebe93524",
                   "363e41fc3564987aa279f89feaeecb3f67eb25df5b4525246f5b3d5eddaec151"},
        DigestCase{"EveryByte", EveryByte(), "e2c865db4162bed963bfaa9ef6ac18f0",
                   "40aff2e9d2d8922e47afd4648e6967497158785fbd1da870e7110266bf944880"},
        DigestCase{"MillionAs", std::string(1000000, 'a'), "7707d6ae4e027c70eea2a935c2296f21",
                   "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
