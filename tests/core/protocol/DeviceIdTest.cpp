/*
 * Checks the device identity, a text of 32 uppercase hex digits. It can be formed from four
 * register values or, as a fallback, from a processor description and a machine type. The fallback
 * tests change one detail of a sample description at a time and compare the result with a common
 * base.
 */
#include "platform/DeviceId.h"

#include <gtest/gtest.h>

#include <regex>
#include <string>

namespace {

// Used with regex_match, which must cover the whole text, so a longer identity fails too.
const std::regex kIdentity("[0-9A-F]{32}");

TEST(DeviceId, ThirtyTwoUppercaseHexDigitsAndTheSameEveryTime)
{
    const std::string first = DeviceId::Get();
    EXPECT_TRUE(std::regex_match(first, kIdentity)) << first;
    for (int i = 0; i < 20; ++i)
        ASSERT_EQ(DeviceId::Get(), first);
}

TEST(DeviceId, RegistersInOrderWithLeadingZeros)
{
    // Each register fills eight digits: 0xA becomes 0000000A, and a zero register still takes its
    // place.
    EXPECT_EQ(DeviceId::FromRegisters({0xBFEBFBFFu, 0x000906EAu, 0u, 0xAu}),
              "BFEBFBFF000906EA000000000000000A");
}

const char* const kArmCore0 =
    "processor\t: 0\n"
    "BogoMIPS\t: 50.00\n"
    "Features\t: fp asimd evtstrm aes pmull sha1 sha2 crc32 atomics\n"
    "CPU implementer\t: 0x41\n"
    "CPU architecture: 8\n"
    "CPU variant\t: 0x3\n"
    "CPU part\t: 0xd0c\n"
    "CPU revision\t: 1\n";

std::string ArmInfo(const std::string& core0)
{
    // The second core has another part number (0xd0d, not 0xd0c), so an identity that took it in
    // would differ from that of the first core alone.
    return core0 + "\nprocessor\t: 1\nBogoMIPS\t: 50.00\nCPU part\t: 0xd0d\n";
}

std::string Replace(std::string text, const std::string& from, const std::string& to)
{
    // Changes the first match only. The text must contain from: otherwise find returns npos and
    // replace throws std::out_of_range.
    text.replace(text.find(from), from.size(), to);
    return text;
}

TEST(DeviceId, FallbackFollowsTheProcessorModelOnly)
{
    const std::string base = DeviceId::FromProcessorDescription(ArmInfo(kArmCore0), "aarch64");
    EXPECT_TRUE(std::regex_match(base, kIdentity)) << base;

    // Run-time figures and the other cores do not count.
    EXPECT_EQ(DeviceId::FromProcessorDescription(ArmInfo(Replace(kArmCore0, "50.00", "48.00")), "aarch64"), base);
    // The description without its second core must give the same identity.
    EXPECT_EQ(DeviceId::FromProcessorDescription(kArmCore0, "aarch64"), base);

    // Another part, revision or machine type does.
    EXPECT_NE(DeviceId::FromProcessorDescription(ArmInfo(Replace(kArmCore0, "0xd0c", "0xd40")), "aarch64"), base);
    EXPECT_NE(DeviceId::FromProcessorDescription(ArmInfo(Replace(kArmCore0, "revision\t: 1", "revision\t: 2")), "aarch64"), base);
    EXPECT_NE(DeviceId::FromProcessorDescription(ArmInfo(kArmCore0), "armv7l"), base);
}

TEST(DeviceId, FallbackWithoutProcessorDescriptionStillHasTheForm)
{
    // With an empty description only the machine type is left to work from.
    EXPECT_TRUE(std::regex_match(DeviceId::FromProcessorDescription("", "riscv64"), kIdentity));
}

} // namespace
