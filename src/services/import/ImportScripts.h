#pragma once

#include <string>
#include <string_view>

// The calls of the page's parseXlsCallback(status, message) that tell it how an import
// went (UTF-8 script texts).
namespace ImportScripts {

// The chosen file is no workbook that can be read.
std::string LoadFailed();
// The workbook has no first sheet.
std::string SheetNotFound();
// The uploads ended with status: 1 says every chunk was accepted; otherwise message (or
// "文件上传失败" when it is empty) is passed on, quoted for the script.
std::string Finished(int status, std::string_view message);
// Reading, converting or uploading raised an error while the import stood at status.
std::string Raised(int status);

} // namespace ImportScripts
