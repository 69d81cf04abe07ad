/*
 * Checks the names of temporary print files: GuidFileName turns a GUID into a name of fixed
 * length, and NewPrintTempPath puts a new name of that length behind the configured folder.
 */
#include "config/ConfigData.h"
#include "services/print/PrintTempFile.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

struct NameCase {
    const char* name;
    Guid guid;
    std::string fileName;
};

class GuidFileNames : public ::testing::TestWithParam<NameCase> {};

TEST_P(GuidFileNames, PadWithBlanks)
{
    EXPECT_EQ(GuidFileName(GetParam().guid), GetParam().fileName);
}

// Hex fields are padded on the left with blanks, not zeros, to 8, 4, 4 and eight times 2 places.
// So 0x5 in the first field gives seven blanks and "5", and 0xA0 in the third gives two blanks and
// "A0".
INSTANTIATE_TEST_SUITE_P(Guids, GuidFileNames,
    ::testing::Values(
        NameCase{"AllDigits", {0x1234ABCD, 0xBEEF, 0x4A5B, {0x8C, 0xDE, 0xF0, 0x12, 0x34, 0x56, 0x78, 0x9A}},
                 "1234ABCDBEEF4A5B8CDEF0123456789A.TMP"},
        NameCase{"SixDigitFirstField", {0x00ABCDEF, 0x1234, 0x4567, {0x89, 0xAB, 0xCD, 0xEF, 0x10, 0x20, 0x30, 0x40}},
                 "  ABCDEF1234456789ABCDEF10203040.TMP"},
        NameCase{"SmallFields", {0x5, 0x1, 0xA0, {0x5, 0x0, 0xFF, 0x10, 0x1, 0x2, 0x3, 0xF}},
                 "       5   1  A0 5 0FF10 1 2 3 F.TMP"},
        NameCase{"Zero", {0, 0, 0, {0, 0, 0, 0, 0, 0, 0, 0}}, "       0   0   0 0 0 0 0 0 0 0 0.TMP"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PrintTempFile, EveryJobGetsAFreshNameInTheTemporaryPdfFolder)
{
    const std::string folder = CConfigData::GetInstance()->GetTempPathA();
    // A set drops duplicates, so it ends with 100 entries only if no name came twice.
    std::set<std::string> paths;
    for (int i = 0; i < 100; ++i) {
        const std::string path = NewPrintTempPath();
        EXPECT_EQ(path.substr(0, folder.size()), folder);
        // 32 places for the GUID and 4 for ".TMP" make 36, which leaves no room for a separator:
        // the folder must already end with its own.
        EXPECT_EQ(path.size(), folder.size() + 36) << path;
        paths.insert(path);
    }
    EXPECT_EQ(paths.size(), 100u);
}

} // namespace
