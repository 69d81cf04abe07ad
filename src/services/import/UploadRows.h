#pragma once

#include <functional>
#include <string>
#include <string_view>

class CTransferCancel;

// Posts one chunk of rows, jsonText (UTF-8), as the form field key to url, with a
// client of its own. True when the server took it: its reply says "result" true, or is no
// reply document at all. False when the server refuses it ("result" false; message becomes
// the reply's remark, UTF-8) or when the post fails, the server cannot be reached or it answers
// with an HTTP error status (tellUnreachable runs first; message stays as it was). A cancel
// ends the post at once; it then fails without telling anyone.
bool UploadRows(const std::string& url, const char* key, std::string_view jsonText, std::string& message,
                const std::function<void()>& tellUnreachable, CTransferCancel* cancel = nullptr);
