#include "services/import/ImportScripts.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(ImportScripts, FixedFailuresAndResults)
{
    const struct {
        std::string script;
        const char* expected;
    } cases[] = {
        {ImportScripts::LoadFailed(), "parseXlsCallback(0,'文件加载失败');"},
        {ImportScripts::SheetNotFound(), "parseXlsCallback(0,'文件解析失败');"},
        {ImportScripts::Finished(1, ""), "parseXlsCallback(1,'文件上传成功');"},
        {ImportScripts::Finished(1, "ignored"), "parseXlsCallback(1,'文件上传成功');"},
        {ImportScripts::Finished(0, ""), "parseXlsCallback(0,'文件上传失败');"},
        {ImportScripts::Finished(2, ""), "parseXlsCallback(2,'文件上传失败');"},
        {ImportScripts::Finished(0, "运单号重复"), "parseXlsCallback(0,'运单号重复');"},
        {ImportScripts::Finished(2, "第 7 行"), "parseXlsCallback(2,'第 7 行');"},
        {ImportScripts::Raised(0), "parseXlsCallback(0,'文件加载异常');"},
        {ImportScripts::Raised(1), "parseXlsCallback(1,'文件加载异常');"},
        {ImportScripts::Raised(2), "parseXlsCallback(2,'文件加载异常');"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.script, c.expected);
}

TEST(ImportScripts, TheServersRemarkCannotBreakOutOfItsString)
{
    const std::string remark = "it's\\bad\r\n\u2028\u2029'); alert(1); //";
    EXPECT_EQ(ImportScripts::Finished(2, remark),
              "parseXlsCallback(2,'it\\'s\\\\bad\\r\\n\\u2028\\u2029\\'); alert(1); //');");
}

TEST(ImportScripts, TheServersRemarkKeepsTextsBeyondGbk)
{
    EXPECT_EQ(ImportScripts::Finished(2, "第 4 行 王𠀀明 䶮 😀 naïve Ωμέγα ½"),
              "parseXlsCallback(2,'第 4 行 王𠀀明 䶮 😀 naïve Ωμέγα ½');");
}

} // namespace
