/*
 * Checks the two ends of a print request: the job that MakePrintJob builds from a page's values,
 * and the script text that PrintResultScript builds to answer it. The tag links them, being stored
 * raw in the job and escaped only when it is written into the callback. Limits are counted in
 * bytes, and a text past its limit changes a flag rather than the text.
 */
#include "services/print/PrintJob.h"
#include "services/print/PrintResult.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

const std::string kCheng = "\xD5\x5C"; // 誠 in code page 936, trail byte 0x5C

// Each text is kept whole; one past its limit marks the job, which is answered with a
// failure instead of printing a cut address or answering with a cut tag.
TEST(PrintJob, KeepsTextsWholeAndMarksOnePastItsLimit)
{
    struct Case {
        const char* name;
        std::string url;
        std::string kind;
        std::string tag;
        bool withinLimits;
    };
    const std::string url = "http://erp.example/pdf/";
    // The address's own prefix counts towards the limit, so the padding is kMaxUrlBytes minus its
    // length and one more "u" is the first byte too many.
    const std::string longUrl = url + std::string(PrintJob::kMaxUrlBytes - url.size(), 'u');
    // 4 bytes in UTF-8: a cut in bytes would split it.
    const std::string emoji = "\xF0\x9F\x98\x80";
    // Four bytes are left for the emoji, which therefore ends exactly on the limit; a limit
    // counted in characters would let the longer tag through.
    const std::string longTag = std::string(PrintJob::kMaxTagBytes - 4, 't') + emoji;
    // The kind may have 31 bytes, and 32 is over. In each failing row only one text is too long,
    // so each limit is shown to clear the flag by itself.
    const std::vector<Case> cases = {
        {"short", "http://h/a.pdf", "BILLPRINTER", "王\xF0\xA0\x80\x80明 'x\\", true},
        {"every text at its limit", longUrl, std::string(31, 'k'), longTag, true},
        {"address one byte past", longUrl + "u", "LABELPRINTER", "t", false},
        {"kind one byte past", url, std::string(32, 'k'), "t", false},
        {"tag one byte past", url, "LABELPRINTER", longTag + "t", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const PrintJob job = MakePrintJob(c.url, c.kind, -7, 150, c.tag);
        EXPECT_EQ(job.url, c.url);
        EXPECT_EQ(job.printerKind, c.kind);
        // A negative width is carried through as it is and does not count against the limits.
        EXPECT_EQ(job.width, -7);
        EXPECT_EQ(job.height, 150);
        EXPECT_EQ(job.tag, c.tag);
        EXPECT_EQ(job.withinLimits, c.withinLimits);
    }
}

struct ScriptCase {
    // Becomes the last part of the test's name, where GoogleTest accepts only letters, digits and
    // underscores, and no duplicates within a suite.
    const char* name;
    std::string tag;
    PrintOutcome outcome;
    std::string script;
};

class PrintResultScriptForm : public ::testing::TestWithParam<ScriptCase> {};

TEST_P(PrintResultScriptForm, CallsPrintLabelCallback)
{
    EXPECT_EQ(PrintResultScript(GetParam().tag, GetParam().outcome), GetParam().script);
}

const std::string kPrinted = "订单打印成功";
const std::string kPrintFailed = "打印失败";
const std::string kDownloadFailed = "文件下载失败";

// The whole script is compared, down to its end: success passes 1 and closes with a semicolon,
// while both failures pass 0 and have none. The tag it's a\b must arrive as it\'s a\\b, or its
// quote would end the string early.
INSTANTIATE_TEST_SUITE_P(Outcomes, PrintResultScriptForm,
    ::testing::Values(
        ScriptCase{"Printed", "T1", PrintOutcome::Printed, "printLabelCallback('T1',1,'" + kPrinted + "');"},
        ScriptCase{"PrintFailed", "T1", PrintOutcome::PrintFailed, "printLabelCallback('T1',0,'" + kPrintFailed + "')"},
        ScriptCase{"DownloadFailed", "T1", PrintOutcome::DownloadFailed,
                   "printLabelCallback('T1',0,'" + kDownloadFailed + "')"},
        ScriptCase{"EmptyTag", "", PrintOutcome::PrintFailed, "printLabelCallback('',0,'" + kPrintFailed + "')"},
        ScriptCase{"QuoteAndBackslash", "it's a\\b", PrintOutcome::Printed,
                   "printLabelCallback('it\\'s a\\\\b',1,'" + kPrinted + "');"},
        ScriptCase{"LineBreaks", "a\r\nb", PrintOutcome::DownloadFailed,
                   "printLabelCallback('a\\r\\nb',0,'" + kDownloadFailed + "')"},
        ScriptCase{"BeyondGbk", "王𠀀明 䶮 😀 naïve Ωμέγα ½'", PrintOutcome::Printed,
                   "printLabelCallback('王𠀀明 䶮 😀 naïve Ωμέγα ½\\'',1,'" + kPrinted + "');"},
        ScriptCase{"LineAndParagraphSeparators", "a\u2028b\u2029c", PrintOutcome::PrintFailed,
                   "printLabelCallback('a\\u2028b\\u2029c',0,'" + kPrintFailed + "')"}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
