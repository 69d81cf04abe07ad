#pragma once

#include <functional>
#include <span>
#include <string>
#include <string_view>

class CNet;
class CTransferCancel;

// Posts one chunk of rows, formBody (the form field "data" with the chunk's JSON text,
// encoded, in pieces), to url with net and the limits of an upload; the next chunk may use its
// connection again. True when
// the server took it: its reply says "result" true, or is no reply document at all. False
// when the server refuses it ("result" false; message becomes the reply's remark, UTF-8)
// or when the post fails, the server cannot be reached or it answers with an HTTP error
// status or a redirect (tellUnreachable runs first; message stays as it was). When cancel,
// the one net was given, ends the post, it fails without telling anyone.
bool UploadRows(CNet& net, const std::string& url, std::span<const std::string_view> formBody, std::string& message,
                const std::function<void()>& tellUnreachable, const CTransferCancel* cancel = nullptr);
