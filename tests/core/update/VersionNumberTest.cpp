/*
 * Checks how a version text becomes three numbers, how the numbers turn back into text, and which
 * of two versions counts as newer. Each parameterized body runs once for each entry of its table.
 * The comparison cases go through Read too, so they rest on the same reading rules as the first
 * table.
 */
#include "update/VersionNumber.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>

namespace {

struct ReadCase {
    std::string text;
    int major, minor, patch;
};

class VersionNumberRead : public testing::TestWithParam<ReadCase> {};

TEST_P(VersionNumberRead, Pieces)
{
    const VersionNumber number = VersionNumber::Read(GetParam().text);
    EXPECT_EQ(number.major, GetParam().major);
    EXPECT_EQ(number.minor, GetParam().minor);
    EXPECT_EQ(number.patch, GetParam().patch);
}

// With fewer than three pieces the last one is the patch, so "1.2" reads as 1.0.2, and a fourth
// piece is ignored. A piece without a number counts as 0, and one beyond the range of int stops at
// INT_MAX or INT_MIN.
INSTANTIATE_TEST_SUITE_P(Texts, VersionNumberRead, testing::Values(
    ReadCase{"1.17.10120", 1, 17, 10120},
    ReadCase{"1.17.10120.3", 1, 17, 10120},
    ReadCase{"1.2", 1, 0, 2},
    ReadCase{"1.18", 1, 0, 18},
    ReadCase{"5", 0, 0, 5},
    ReadCase{"", 0, 0, 0},
    ReadCase{" 2. +3.\t7beta", 2, 3, 7},
    ReadCase{"-1.x.4", -1, 0, 4},
    ReadCase{"1..", 1, 0, 0},
    ReadCase{"99999999999.1.1", INT_MAX, 1, 1},
    ReadCase{"1.2.-99999999999", 1, 2, INT_MIN}));

// The text a number gives is read back as that number, so a version shown or compared in
// text means the same as the number.
TEST(VersionNumberText, ReadsBackAsTheSameNumber)
{
    for (const VersionNumber number : {VersionNumber{1, 17, 10120}, VersionNumber{0, 0, 5}, VersionNumber{2, -3, 0}}) {
        const VersionNumber read = VersionNumber::Read(number.Text());
        EXPECT_EQ(read.major, number.major) << number.Text();
        EXPECT_EQ(read.minor, number.minor) << number.Text();
        EXPECT_EQ(read.patch, number.patch) << number.Text();
    }
    // The inner parentheses keep the commas in the braces from splitting the macro's arguments.
    EXPECT_EQ((VersionNumber{1, 17, 10120}.Text()), "1.17.10120");
}

struct CompareCase {
    std::string server;
    std::string local;
    bool newer;
};

class VersionNumberCompare : public testing::TestWithParam<CompareCase> {};

TEST_P(VersionNumberCompare, ServerAgainstLocal)
{
    EXPECT_EQ(VersionNumber::Read(GetParam().server).IsNewerThan(VersionNumber::Read(GetParam().local)),
              GetParam().newer);
}

// "1.18" reads as 1.0.18, so its minor 0 loses to 17, while "1.18.0" wins.
INSTANTIATE_TEST_SUITE_P(Pairs, VersionNumberCompare, testing::Values(
    CompareCase{"1.17.10121", "1.17.10120", true},
    CompareCase{"1.17.10120", "1.17.10120", false},
    CompareCase{"1.18", "1.17.10120", false},
    CompareCase{"1.18.0", "1.17.10120", true},
    CompareCase{"2.0.0", "1.99.99999", true},
    CompareCase{"1.17.9999", "1.17.10120", false},
    CompareCase{"1.16.99999", "1.17.10120", false},
    CompareCase{"1.17.10120.9", "1.17.10120", false}));

} // namespace
