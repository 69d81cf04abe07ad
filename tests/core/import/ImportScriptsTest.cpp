#include "services/import/ImportScripts.h"

#include "platform/CodePage.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string Ansi(const char* utf8) { return CodePage::Utf8ToAnsi(utf8); }
std::string Utf8(const std::string& ansi) { return CodePage::AnsiToUtf8(ansi); }

TEST(ImportScripts, FixedFailuresAndResults)
{
    const struct {
        std::string script;
        const char* expected;
    } cases[] = {
        {ImportScripts::LoadFailed(), "parseXlsCallback(0,'文件加载失败');"},
        {ImportScripts::SheetNotFound(), "parseXlsCallback(0,'文件解析失败');"},
        {ImportScripts::Finished(1, ""), "parseXlsCallback(1,'文件上传成功');"},
        {ImportScripts::Finished(1, Ansi("ignored")), "parseXlsCallback(1,'文件上传成功');"},
        {ImportScripts::Finished(0, ""), "parseXlsCallback(0,'文件上传失败');"},
        {ImportScripts::Finished(2, ""), "parseXlsCallback(2,'文件上传失败');"},
        {ImportScripts::Finished(0, Ansi("运单号重复")), "parseXlsCallback(0,'运单号重复');"},
        {ImportScripts::Finished(2, Ansi("第 7 行")), "parseXlsCallback(2,'第 7 行');"},
        {ImportScripts::Raised(0), "parseXlsCallback(0,'文件加载异常');"},
        {ImportScripts::Raised(1), "parseXlsCallback(1,'文件加载异常');"},
        {ImportScripts::Raised(2), "parseXlsCallback(2,'文件加载异常');"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Utf8(c.script), c.expected);
}

TEST(ImportScripts, TheServersRemarkCannotBreakOutOfItsString)
{
    // "癨" ends in the byte 0x5C in code page 936: it stays one character, not a backslash.
    const std::string remark = Ansi("it's\\bad\r\n癨'); alert(1); //");
    EXPECT_EQ(Utf8(ImportScripts::Finished(2, remark)), "parseXlsCallback(2,'it\\'s\\\\bad\\r\\n癨\\'); alert(1); //');");
}

} // namespace
