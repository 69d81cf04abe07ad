/*
 * Builds the script texts that report an import to the page, with Call as the one place that knows
 * their form.
 */
#include "services/import/ImportScripts.h"

#include "services/script/ScriptText.h"

namespace {

std::string Call(int status, std::string_view quotedMessage)
{
    // The message lands between single quotes unchanged, so a caller must quote foreign text
    // first.
    return "parseXlsCallback(" + std::to_string(status) + ",'" + std::string(quotedMessage) + "');";
}

} // namespace

namespace ImportScripts {

std::string LoadFailed() { return Call(0, "文件加载失败"); }

std::string SheetNotFound() { return Call(0, "文件解析失败"); }

std::string Finished(int status, std::string_view message)
{
    if (status == 1)
        return Call(1, "文件上传成功");
    if (message.empty())
        return Call(status, "文件上传失败");
    return Call(status, ScriptText::Quote(message));
}

std::string Raised(int status) { return Call(status, "文件加载异常"); }

} // namespace ImportScripts
