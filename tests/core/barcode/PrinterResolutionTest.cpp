// Resolutions as print options write them, read as dots per inch.
#include "platform/PrinterResolution.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

TEST(PrinterResolutionTest, ParsesOptionValues)
{
    struct Case {
        std::string text;
        int dpi;
    };
    // Dots per centimetre are multiplied by 2.54 and rounded: 118 gives 299.72, so 300, and 47
    // gives 119.38, so 119. Of two numbers the first is returned, but both must be valid. Refused
    // text gives 0.
    const std::vector<Case> cases = {
        {"300dpi", 300},
        {"72dpi", 72},
        {"600x300dpi", 600},
        {"118dpcm", 300},
        {"47x47dpcm", 119},
        {"", 0},
        {"dpi", 0},
        {"300", 0},
        {"0dpi", 0},
        {"-300dpi", 0},
        {"300x0dpi", 0},
        {"300xdpi", 0},
        {"300dpi ", 0},
        {"300 dpi", 0},
        {"99999999999dpi", 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PrinterResolution::ParseDotsPerInch(c.text), c.dpi) << '"' << c.text << '"';
}
