#pragma once

#include "net/TransferLimits.h"

#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class CTransferCancel;

// Progress of a download: context, expected total and bytes received so far (doubles,
// as libcurl reports them). Returns 0.
using DownloadProgressFunc = int (*)(void* context, double total, double received);

// One HTTP request (or one set of downloads, or the uploads of one import) over libcurl.
// Built on the stack by its caller and dropped afterwards; never shared between threads.
// Its requests go over one connection where the server keeps it open.
class CNet {
public:
    CNet();
    ~CNet();
    CNet(const CNet&) = delete;
    CNet& operator=(const CNet&) = delete;

    // Appends one form field. The bytes go out exactly as given: callers convert and
    // percent-encode themselves.
    void AddParam(const char* name, const char* value);

    // Limits for the requests that follow; until set, those of a reply (Transfer::kReply).
    void SetLimits(const TransferLimits& limits);
    // Lets cancel end the requests that follow, from any thread; null for none.
    void SetCancel(CTransferCancel* cancel);

    // Posts the fields added so far as application/x-www-form-urlencoded, "name=value"
    // joined by "&" in the order added. Nonzero with *response set on success (the body,
    // NUL-terminated, to be freed with ReleaseResponse); 0 and *response null when the
    // server cannot be reached, times out, answers with an HTTP error status, sends more
    // than the limit allows or the request is cancelled.
    // The third argument and the two flags are unused; every caller passes null and false.
    unsigned int DoPost(const char* url, char** response, const char* unused = nullptr,
                        bool unusedFlag1 = false, bool unusedFlag2 = false);
    void ReleaseResponse(char** response);

    // Posts body, form fields already encoded as application/x-www-form-urlencoded, in
    // pieces sent one after the other from where they lie; the fields added are not sent.
    // Nonzero with reply holding the answer's body on success, 0 with reply empty as
    // DoPost fails.
    unsigned int PostForm(const char* url, std::span<const std::string_view> body, std::string& reply);

    // Stores the body of url as targetPath, replacing any file there. On any failure
    // (no connection, HTTP error status, cut-off transfer, a body past the limit, a full
    // disk, cancelling) targetPath stays as it was.
    bool DownloadFile_Get(const char* url, const char* targetPath, DownloadProgressFunc progress, void* context);
    // The same by POST, sending the fields added so far.
    bool DownloadFile_Post(const char* url, const char* targetPath, DownloadProgressFunc progress, void* context);

    // After a request: the host whose certificate did not verify (unknown authority,
    // another host's name, out of date), which refused the request; empty otherwise.
    const std::string& RefusedCertificateHost() const { return m_refusedCertificateHost; }

    // Limits applied to every request besides its own: seconds to connect, and seconds
    // without a single byte received before the transfer is abandoned.
    static void SetTimeouts(long connectSeconds, long stallSeconds);
    // A PEM file of certificate authorities trusted besides the system's, for every
    // request that follows; empty for the system's alone. Certificates are always checked.
    static void SetCaFile(const std::string& path);
    static std::string CaFile();

private:
    struct Handles;

    // The easy handle (a CURL*), reset and set up for a request to url; null without memory.
    void* Prepare(const char* url);
    std::string FormBody() const;
    bool Download(const char* url, const char* targetPath, bool post, DownloadProgressFunc progress, void* context);
    // Runs the prepared request to its end, through the proxy and again once the proxy has
    // its credentials (restart drops what the refusal left), and keeps what a refused
    // certificate says.
    bool Run(void* curl, const char* url, const std::function<void()>& restart);

    std::vector<std::pair<std::string, std::string>> m_params;
    TransferLimits m_limits = Transfer::kReply;
    CTransferCancel* m_cancel = nullptr;
    std::unique_ptr<Handles> m_handles;
    std::string m_refusedCertificateHost;
};
