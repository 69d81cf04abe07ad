#include "services/print/PrintResult.h"

#include "services/script/ScriptText.h"

std::string PrintResultScript(std::string_view tag, PrintOutcome outcome)
{
    const char* message = "打印失败";
    if (outcome == PrintOutcome::Printed)
        message = "订单打印成功";
    else if (outcome == PrintOutcome::DownloadFailed)
        message = "文件下载失败";
    const char* status = outcome == PrintOutcome::Printed ? "1" : "0";
    // Pages have always received the success call with a semicolon and the failures without.
    const char* end = outcome == PrintOutcome::Printed ? ";" : "";
    return "printLabelCallback('" + ScriptText::Quote(tag) + "'," + status + ",'" + message + "')" + end;
}
