#include "services/import/ImportScripts.h"

#include "platform/CodePage.h"
#include "services/script/ScriptText.h"

namespace {

std::string Call(int status, std::string_view quotedMessage)
{
    return "parseXlsCallback(" + std::to_string(status) + ",'" + std::string(quotedMessage) + "');";
}

std::string Fixed(int status, const char* utf8Message)
{
    return Call(status, CodePage::Utf8ToAnsi(utf8Message));
}

} // namespace

namespace ImportScripts {

std::string LoadFailed() { return Fixed(0, "文件加载失败"); }

std::string SheetNotFound() { return Fixed(0, "文件解析失败"); }

std::string Finished(int status, std::string_view message)
{
    if (status == 1)
        return Fixed(1, "文件上传成功");
    if (message.empty())
        return Fixed(status, "文件上传失败");
    return Call(status, ScriptText::Quote(message));
}

std::string Raised(int status) { return Fixed(status, "文件加载异常"); }

} // namespace ImportScripts
