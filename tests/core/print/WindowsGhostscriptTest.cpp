/*
 * Checks the text handed to programs on Windows, where arguments travel as one command line: the
 * full Ghostscript parameters for a list of jobs, and the quoting of a single argument. Both
 * compare exact text, so a changed blank or backslash fails.
 */
#include "GhostscriptJobs.h"
#include "platform/PdfPrinter.h"
#include "platform/WindowsArgument.h"

#include <gtest/gtest.h>

#include <string>

namespace {

class WindowsGhostscriptParameters : public ::testing::TestWithParam<GhostscriptJob> {};

TEST_P(WindowsGhostscriptParameters, AreTheConsoleProgramsText)
{
    const GhostscriptJob& c = GetParam();
    EXPECT_EQ(PdfPrinter::WindowsGhostscriptParameters(c.width, c.height, c.printer, c.path), c.parameters);
}

// The jobs and their expected parameters come from GhostscriptJobs.h; a job added there is tested
// here without further change.
INSTANTIATE_TEST_SUITE_P(Jobs, WindowsGhostscriptParameters, ::testing::ValuesIn(GhostscriptJobs()),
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

// Quotes are put around every argument, even an empty one. Backslashes are doubled only before a
// quote, including the closing one: two before an inner quote become four, plus one for the quote
// itself, making five. In the last case 5C is the second byte of a character, so it stays single
// even at the end.
INSTANTIATE_TEST_SUITE_P(Arguments, WindowsArgumentQuote,
    ::testing::Values(
        QuoteCase{"Empty", "", "\"\""},
        QuoteCase{"Blanks", "a b", "\"a b\""},
        QuoteCase{"InnerBackslashes", "C:\\a\\\\b", "\"C:\\a\\\\b\""},
        QuoteCase{"Quote", "a\"b", "\"a\\\"b\""},
        QuoteCase{"BackslashesBeforeQuote", "a\\\\\"b", "\"a\\\\\\\\\\\"b\""},
        QuoteCase{"BackslashesAtEnd", "a\\\\", "\"a\\\\\\\\\""},
        QuoteCase{"TrailByteBackslash", "\xCA\x5C\x81\x5C", "\"\xCA\x5C\x81\x5C\""}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
