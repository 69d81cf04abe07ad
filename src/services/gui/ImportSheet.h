#pragma once

#include "services/import/ImportRequest.h"

#include <functional>
#include <string>

class CPageServiceHost;

// Starts an import on one of host's threads and returns at once: the user picks an Excel
// 97-2003 workbook, the data rows of its first sheet go where request says, and answer is
// handed the page's parseXlsCallback call that tells how it went. ended runs on the import's
// thread when the import is over, however it went. False, with nothing started, when the
// client goes. Called on the user-interface thread.
bool ImportSheet(CPageServiceHost& host, CImportRequest request, std::function<void(const std::string&)> answer,
                 std::function<void()> ended);
