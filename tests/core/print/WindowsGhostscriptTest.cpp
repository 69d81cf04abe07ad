#include "platform/PdfPrinter.h"
#include "platform/WindowsArgument.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct ParameterCase {
    const char* name;
    long long width;
    long long height;
    std::string printer;
    std::string path;
    std::string parameters;
};

class WindowsGhostscriptParameters : public ::testing::TestWithParam<ParameterCase> {};

TEST_P(WindowsGhostscriptParameters, AreTheConsoleProgramsText)
{
    const ParameterCase& c = GetParam();
    EXPECT_EQ(PdfPrinter::WindowsGhostscriptParameters(c.width, c.height, c.printer, c.path), c.parameters);
}

const std::string kFixed = "-dNoCancel -dNOPAUSE -dBATCH -q -sDEVICE=mswinpr2  -sOutputFile=";

INSTANTIATE_TEST_SUITE_P(Jobs, WindowsGhostscriptParameters,
    ::testing::Values(
        ParameterCase{"Label", 300, 450, "LABEL", "C:\\Temp\\pdfdownload\\  ABCDEF1234456789ABCDEF10203040.TMP",
                      "-dFIXEDMEDIA -dDEVICEWIDTHPOINTS=300 -dDEVICEHEIGHTPOINTS=450 " + kFixed
                          + "\"%printer%LABEL\" \"C:\\Temp\\pdfdownload\\  ABCDEF1234456789ABCDEF10203040.TMP\""},
        ParameterCase{"NetworkPrinterWithBlanks", 0, -3, "\\\\print server\\Bill 2", "C:\\T\\a.TMP",
                      "-dFIXEDMEDIA -dDEVICEWIDTHPOINTS=0 -dDEVICEHEIGHTPOINTS=-3 " + kFixed
                          + "\"%printer%\\\\print server\\Bill 2\" \"C:\\T\\a.TMP\""},
        ParameterCase{"ChineseName", 630, 891, "\xB1\xEA\xC7\xA9\xB4\xF2\xD3\xA1\xBB\xFA", "C:\\T\\b.TMP",
                      "-dFIXEDMEDIA -dDEVICEWIDTHPOINTS=630 -dDEVICEHEIGHTPOINTS=891 " + kFixed
                          + "\"%printer%\xB1\xEA\xC7\xA9\xB4\xF2\xD3\xA1\xBB\xFA\" \"C:\\T\\b.TMP\""},
        // A name cannot end the quoted argument early or swallow the closing quote.
        ParameterCase{"QuoteInName", 3, 3, "A\" -sDEVICE=nullpage \"x", "C:\\T\\c.TMP",
                      "-dFIXEDMEDIA -dDEVICEWIDTHPOINTS=3 -dDEVICEHEIGHTPOINTS=3 " + kFixed
                          + "\"%printer%A\\\" -sDEVICE=nullpage \\\"x\" \"C:\\T\\c.TMP\""},
        ParameterCase{"BackslashAtEnd", 3, 3, "Share\\", "C:\\T\\d.TMP",
                      "-dFIXEDMEDIA -dDEVICEWIDTHPOINTS=3 -dDEVICEHEIGHTPOINTS=3 " + kFixed
                          + "\"%printer%Share\\\\\" \"C:\\T\\d.TMP\""}),
    [](const auto& info) { return std::string(info.param.name); });

struct QuoteCase {
    const char* name;
    std::string argument;
    std::string quoted;
};

class WindowsArgumentQuote : public ::testing::TestWithParam<QuoteCase> {};

TEST_P(WindowsArgumentQuote, ReadsBackUnchanged)
{
    EXPECT_EQ(QuoteWindowsArgument(GetParam().argument), GetParam().quoted);
}

INSTANTIATE_TEST_SUITE_P(Arguments, WindowsArgumentQuote,
    ::testing::Values(
        QuoteCase{"Empty", "", "\"\""},
        QuoteCase{"Blanks", "a b", "\"a b\""},
        QuoteCase{"InnerBackslashes", "C:\\a\\\\b", "\"C:\\a\\\\b\""},
        QuoteCase{"Quote", "a\"b", "\"a\\\"b\""},
        QuoteCase{"BackslashesBeforeQuote", "a\\\\\"b", "\"a\\\\\\\\\\\"b\""},
        QuoteCase{"BackslashesAtEnd", "a\\\\", "\"a\\\\\\\\\""}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
