/*
 * Checks the scrambler on its own, without a server. A table of settings goes through
 * CScrambler::Create, where one flaw at a time must be refused with a message naming the setting.
 * The remaining tests use the accepted demo settings to pin exact outputs, the length and place of
 * the salt character, and the salt taken from the clock.
 */
#include "DemoScrambler.h"
#include "platform/DeviceId.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>

namespace {

struct Settings {
    const char* name;
    std::string key;
    std::string alphabet;
    // Doubles as the expected outcome: null means Create must succeed, otherwise the error text
    // must contain this name.
    const char* named; // the setting the message must name; null: usable
};

void PrintTo(const Settings& c, std::ostream* out) { *out << c.name; }

class ScramblerSettings : public ::testing::TestWithParam<Settings> {};

TEST_P(ScramblerSettings, AreCheckedBeforeUse)
{
    const Settings& c = GetParam();
    // Starts non-empty so that the success case proves Create clears the message.
    std::string error = "stale";
    const auto scrambler = CScrambler::Create(c.key, c.alphabet, error);
    if (!c.named) {
        EXPECT_TRUE(scrambler.has_value());
        EXPECT_EQ(error, "");
        return;
    }
    EXPECT_FALSE(scrambler.has_value());
    EXPECT_NE(error.find(c.named), std::string::npos) << error;
}

// Replaces the first occurrence only and keeps the length, so an altered alphabet fails for its
// content and not its size. The result of find is used directly as an index, so the character to
// replace must occur in the text.
std::string Swap(std::string text, char from, char to)
{
    text[text.find(from)] = to;
    return text;
}

// KeyNotAscii drops two characters and adds two bytes, so the key length stays right and only the
// byte values can be refused.
INSTANTIATE_TEST_SUITE_P(Cases, ScramblerSettings,
    ::testing::Values(
        Settings{"Demo", kKey, kAlphabet, nullptr},
        Settings{"NoKey", "", kAlphabet, "ScrambleKey"},
        Settings{"NoAlphabet", kKey, "", "ScrambleAlphabet"},
        Settings{"KeyTooShort", kKey.substr(1), kAlphabet, "ScrambleKey"},
        Settings{"KeyTooLong", kKey + "x", kAlphabet, "ScrambleKey"},
        Settings{"KeyNotAscii", kKey.substr(2) + "\xD5\xC5", kAlphabet, "ScrambleKey"},
        Settings{"AlphabetTooShort", kKey, kAlphabet.substr(1), "ScrambleAlphabet"},
        Settings{"AlphabetTooLong", kKey, kAlphabet + "!", "ScrambleAlphabet"},
        Settings{"AlphabetRepeats", kKey, Swap(kAlphabet, '-', 'Q'), "ScrambleAlphabet"},
        Settings{"AlphabetLacksPadding", kKey, Swap(kAlphabet, '=', '#'), "ScrambleAlphabet"},
        Settings{"AlphabetLacksSlash", kKey, Swap(kAlphabet, '/', '#'), "ScrambleAlphabet"},
        Settings{"AlphabetHasControl", kKey, Swap(kAlphabet, '-', '\t'), "ScrambleAlphabet"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Scrambler, KnownAnswers)
{
    // Worked out independently from the scrambling rules (key stream MD5(key + salt)).
    const CScrambler scrambler = DemoScrambler();
    // Seven bytes give 12 Base64 characters with padding, and the salt character makes 13.
    EXPECT_EQ(scrambler.Scramble("demo123", 7), "dg=Vu/z=R/DDJ");
    EXPECT_EQ(scrambler.Scramble("\xC3\xDC\xC2\xEB" "123", 0), "1T.FBiO2g2MYQ");
    EXPECT_EQ(scrambler.Scramble("x", 66), "kc55r");
    // Nothing to encode leaves the salt character alone, here the last one of the alphabet.
    EXPECT_EQ(scrambler.Scramble("", 66), "r");
}

TEST(Scrambler, LengthIsBase64PlusSaltWithTheSaltLast)
{
    const CScrambler scrambler = DemoScrambler();
    const std::string identity = DeviceId::Get();
    for (int salt = 0; salt < 67; ++salt) {
        EXPECT_EQ(scrambler.Scramble("", salt), std::string(1, kAlphabet[salt]));
        const std::string one = scrambler.Scramble("a", salt);
        EXPECT_EQ(one.size(), 5u);
        EXPECT_EQ(one.back(), kAlphabet[salt]);
        const std::string device = scrambler.Scramble(identity, salt);
        // 44 Base64 characters, which hold 31 to 33 bytes, plus the salt.
        EXPECT_EQ(device.size(), 45u);
        EXPECT_EQ(device.back(), kAlphabet[salt]);
        EXPECT_EQ(device.find_first_not_of(kAlphabet), std::string::npos);
    }
}

TEST(Scrambler, SaltComesFromTheCurrentSecondWithoutTouchingRand)
{
    const CScrambler scrambler = DemoScrambler();
    std::srand(4711);
    const int expected = std::rand();
    // Seeding again rewinds the sequence, so the final rand() must give the first number once
    // more. A scrambler that drew from rand() or reseeded it would shift that number.
    std::srand(4711);
    for (int attempt = 0; attempt < 5; ++attempt) {
        // The clock is read before and after both calls. Only when the two readings agree did the
        // scrambling and SaltIndexNow see the same second, so that their salts can be compared;
        // otherwise the attempt is repeated.
        const std::time_t before = std::time(nullptr);
        const std::string scrambled = scrambler.Scramble("demo123");
        const int salt = CScrambler::SaltIndexNow();
        if (std::time(nullptr) != before)
            continue; // a second boundary fell in between
        ASSERT_GE(salt, 0);
        ASSERT_LT(salt, 67);
        EXPECT_EQ(scrambled, scrambler.Scramble("demo123", salt));
        break;
    }
    EXPECT_EQ(std::rand(), expected);
}

} // namespace
