#include "services/print/PrintJob.h"
#include "services/print/PrintResult.h"

#include <gtest/gtest.h>

#include <string>

namespace {

const std::string kCheng = "\xD5\x5C"; // 誠, trail byte 0x5C

TEST(PrintJob, TakesEveryArgumentAndCutsLongTextsAtWholeCharacters)
{
    const std::string url = "http://erp.example/pdf/" + std::string(300, 'u');
    const std::string kind = "labelprinter" + std::string(30, ' ');
    const std::string tag = std::string(1022, 't') + kCheng; // one byte over the field

    const PrintJob job = MakePrintJob(url, kind, -7, 150, tag);

    EXPECT_EQ(std::string(job.url), url.substr(0, 259));
    EXPECT_EQ(std::string(job.printerKind), kind.substr(0, 31));
    EXPECT_EQ(job.width, -7);
    EXPECT_EQ(job.height, 150);
    EXPECT_EQ(std::string(job.tag), std::string(1022, 't'));
    EXPECT_EQ(job.tag[1022], '\0');
    EXPECT_EQ(job.tag[1023], '\0');
}

TEST(PrintJob, ShortTextsStayWhole)
{
    const PrintJob job = MakePrintJob("http://h/a.pdf", "BILLPRINTER", 0, 0, kCheng + "'\\");
    EXPECT_EQ(std::string(job.url), "http://h/a.pdf");
    EXPECT_EQ(std::string(job.printerKind), "BILLPRINTER");
    EXPECT_EQ(std::string(job.tag), kCheng + "'\\");
}

struct ScriptCase {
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
