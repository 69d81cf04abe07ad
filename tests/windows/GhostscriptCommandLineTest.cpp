// The Ghostscript command line of a print job as Ghostscript reads it back: CreateProcess
// hands the parameters over as one string, which the program splits by the rules of
// CommandLineToArgvW.
#include "platform/CodePage.h"
#include "platform/PdfPrinter.h"

#include "ChildProgram.h"
#include "GhostscriptJobs.h"

#include <windows.h>

#include <shellapi.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::vector<std::string> ExpectedArguments(const GhostscriptJob& job)
{
    return {"-dSAFER", "-dFIXEDMEDIA", "-dDEVICEWIDTHPOINTS=" + std::to_string(job.width),
            "-dDEVICEHEIGHTPOINTS=" + std::to_string(job.height), "-dNoCancel", "-dNOPAUSE", "-dBATCH", "-q",
            "-sDEVICE=mswinpr2", "-sOutputFile=%printer%" + job.printer, job.path};
}

// The arguments after the program's name, in code page 936.
std::vector<std::string> Parse(const std::string& commandLine)
{
    std::u16string wide = CodePage::AnsiToUtf16(commandLine);
    int count = 0;
    LPWSTR* parsed = CommandLineToArgvW(reinterpret_cast<LPCWSTR>(wide.c_str()), &count);
    std::vector<std::string> arguments;
    for (int i = 1; i < count; ++i)
        arguments.push_back(CodePage::Utf16ToAnsi(reinterpret_cast<const char16_t*>(parsed[i])));
    LocalFree(parsed);
    return arguments;
}

class GhostscriptCommandLine : public ::testing::TestWithParam<GhostscriptJob> {};

TEST_P(GhostscriptCommandLine, SplitsBackIntoTheJobsArguments)
{
    const GhostscriptJob& job = GetParam();
    const std::string parameters = PdfPrinter::WindowsGhostscriptParameters(job.width, job.height, job.printer, job.path);
    EXPECT_EQ(Parse("\"C:\\Program Files\\Velmo\\gswin32c.exe\" " + parameters), ExpectedArguments(job));
}

TEST_P(GhostscriptCommandLine, ReachesTheStartedProgramSo)
{
    const GhostscriptJob& job = GetParam();
    const TestFolder folder;
    const ArgumentRecording recording(folder.File("arguments"));
    EXPECT_TRUE(PdfPrinter::Print({ChildProgramPath()}, job.path, job.printer, job.width, job.height));
    EXPECT_EQ(recording.Arguments(), ExpectedArguments(job));
}

INSTANTIATE_TEST_SUITE_P(Jobs, GhostscriptCommandLine, ::testing::ValuesIn(GhostscriptJobs()),
    [](const auto& info) { return std::string(info.param.name); });

TEST(WindowsGhostscript, FailingOrMissingProgramFailsThePrint)
{
    EXPECT_FALSE(PdfPrinter::Print({"C:\\nonexistent\\gswin32c.exe"}, "C:\\T\\a.TMP", "LABEL", 300, 450));
    // Without a recording the helper refuses Ghostscript's arguments with a failing exit code.
    EXPECT_FALSE(PdfPrinter::Print({ChildProgramPath()}, "C:\\T\\a.TMP", "LABEL", 300, 450));
    EXPECT_EQ(PdfPrinter::DefaultGhostscript(".\\", "gswin32c.exe"), ".\\gswin32c.exe");
}

} // namespace
