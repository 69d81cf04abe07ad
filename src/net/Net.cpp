#include "net/Net.h"

#include "log/LoggedAddress.h"
#include "log/SupportLog.h"
#include "net/ProxyChoice.h"
#include "net/ProxyCredentials.h"
#include "net/TransferCancel.h"
#include "platform/ReplacingFile.h"

#include <curl/curl.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string_view>
#include <utility>

namespace {

std::atomic<long> g_connectSeconds{10};
std::atomic<long> g_stallSeconds{30};
std::once_flag g_curlReady;
std::mutex g_caFileGuard;
std::string g_caFile;

constexpr long kMaxRedirects = 5;
constexpr long kFirstSuccessStatus = 200;
constexpr long kFirstRedirectStatus = 300;
constexpr long kFirstErrorStatus = 400;
constexpr long kProxyAuthenticationRequired = 407;
// How long a transfer waits for the network before it looks again; a cancel wakes it sooner.
constexpr int kPollMs = 1000;

struct CurlCleanup {
    void operator()(CURL* curl) const { curl_easy_cleanup(curl); }
};
using CurlHandle = std::unique_ptr<CURL, CurlCleanup>;

struct MultiCleanup {
    void operator()(CURLM* multi) const { curl_multi_cleanup(multi); }
};
using MultiHandle = std::unique_ptr<CURLM, MultiCleanup>;

struct HeaderListCleanup {
    void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};
using HeaderList = std::unique_ptr<curl_slist, HeaderListCleanup>;

long ResponseStatus(CURL* curl)
{
    long status = 0;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    return status;
}

// Settings every request shares: bounded waits so that a dead, silent or trickling server
// never hangs the caller, no body beyond the limit where the server announces its length,
// no signals (requests run on worker threads), plain web addresses only, whether given or
// reached by a redirect, and the server's certificate checked, its name included (the
// configured authorities replace only the bundle: the system's folder of them still
// counts). A handle used before is reset first: its settings go, its open connection stays
// for the next request to the same server.
bool PrepareRequest(CURL* c, const char* url, const TransferLimits& limits)
{
    if (!c)
        return false;
    curl_easy_reset(c);
    curl_easy_setopt(c, CURLOPT_URL, url);
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT, g_connectSeconds.load());
    curl_easy_setopt(c, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(c, CURLOPT_LOW_SPEED_TIME, g_stallSeconds.load());
    curl_easy_setopt(c, CURLOPT_TIMEOUT, limits.deadlineSeconds);
    curl_easy_setopt(c, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(limits.maxBytes));
    curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, limits.followRedirects ? 1L : 0L);
    curl_easy_setopt(c, CURLOPT_MAXREDIRS, kMaxRedirects);
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(c, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
    const std::string caFile = CNet::CaFile();
    if (!caFile.empty())
        curl_easy_setopt(c, CURLOPT_CAINFO, caFile.c_str());
    return true;
}

// Hands a request's body to libcurl as it sends it. It cannot be read again: libcurl
// would resend a post whose reused connection closed without an answer, and a server
// that stored it before it went would then have it twice.
struct BodySource {
    std::span<const std::string_view> pieces;
    std::string_view left;

    explicit BodySource(std::span<const std::string_view> body) : pieces(body) {}

    curl_off_t Size() const
    {
        curl_off_t size = 0;
        for (const std::string_view piece : pieces)
            size += static_cast<curl_off_t>(piece.size());
        return size;
    }

    static size_t Read(char* buffer, size_t size, size_t count, void* self)
    {
        auto* source = static_cast<BodySource*>(self);
        while (source->left.empty() && !source->pieces.empty()) {
            source->left = source->pieces.front();
            source->pieces = source->pieces.subspan(1);
        }
        const size_t bytes = std::min(size * count, source->left.size());
        std::memcpy(buffer, source->left.data(), bytes);
        source->left.remove_prefix(bytes);
        return bytes;
    }
};

// The body must outlive the transfer. No "Expect: 100-continue": servers that ignore it
// would cost every larger post a second of waiting.
HeaderList SetFormBody(CURL* curl, BodySource& body)
{
    HeaderList headers(curl_slist_append(nullptr, "Content-Type: application/x-www-form-urlencoded"));
    if (headers)
        headers.reset(curl_slist_append(headers.release(), "Expect:"));
    curl_easy_setopt(curl, CURLOPT_POST, 1L);
    curl_easy_setopt(curl, CURLOPT_READFUNCTION, &BodySource::Read);
    curl_easy_setopt(curl, CURLOPT_READDATA, &body);
    curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, body.Size());
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers.get());
    return headers;
}

// Keeps a reply as it arrives and refuses it at the first byte past the limit, whatever
// length the server announced.
struct ReplySink {
    std::string text;
    std::int64_t maxBytes;

    static size_t Write(char* data, size_t size, size_t count, void* self)
    {
        auto* sink = static_cast<ReplySink*>(self);
        const size_t bytes = size * count;
        if (bytes > static_cast<std::uint64_t>(sink->maxBytes) - sink->text.size())
            return 0;
        try {
            sink->text.append(data, bytes);
        } catch (...) {
            return 0;
        }
        return bytes;
    }
};

// Receives the body of a download: into the file beside the target, reporting progress
// as bytes arrive. An error page is refused at its first byte.
struct DownloadSink {
    CURL* curl;
    CReplacingFile* file;
    std::int64_t maxBytes;
    DownloadProgressFunc progress;
    void* context;
    curl_off_t received = 0;

    curl_off_t ExpectedTotal() const
    {
        curl_off_t total = -1;
        curl_easy_getinfo(curl, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &total);
        return total < 0 ? 0 : total;
    }

    void Report(curl_off_t total) const
    {
        if (progress)
            progress(context, static_cast<double>(total), static_cast<double>(received));
    }

    static size_t Write(char* data, size_t size, size_t count, void* self)
    {
        auto* sink = static_cast<DownloadSink*>(self);
        const size_t bytes = size * count;
        if (ResponseStatus(sink->curl) >= kFirstErrorStatus
            || bytes > static_cast<std::uint64_t>(sink->maxBytes - sink->received) || !sink->file->Write(data, bytes))
            return 0;
        sink->received += static_cast<curl_off_t>(bytes);
        sink->Report(sink->ExpectedTotal());
        return bytes;
    }
};

// Runs the transfer to its end, or until cancel is set: checked before it starts and
// whenever the transfer wakes, which Cancel makes it do at once. The multi handle keeps
// the connection once the transfer is done.
CURLcode Perform(CURLM* multi, CURL* curl, CTransferCancel* cancel)
{
    if (!multi || curl_multi_add_handle(multi, curl) != CURLM_OK)
        return CURLE_OUT_OF_MEMORY;
    if (cancel)
        cancel->Attach(multi);
    CURLcode result = CURLE_ABORTED_BY_CALLBACK;
    int running = 1;
    while (running && !(cancel && cancel->IsCancelled())) {
        if (curl_multi_perform(multi, &running) != CURLM_OK
            || (running && curl_multi_poll(multi, nullptr, 0, kPollMs, nullptr) != CURLM_OK))
            break;
    }
    int queued = 0;
    while (CURLMsg* message = curl_multi_info_read(multi, &queued)) {
        if (message->msg == CURLMSG_DONE && !(cancel && cancel->IsCancelled()))
            result = message->data.result;
    }
    if (cancel)
        cancel->Detach();
    curl_multi_remove_handle(multi, curl);
    return result;
}

bool IsCertificateRefusal(CURLcode result)
{
    switch (result) {
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_ISSUER_ERROR:
    case CURLE_SSL_INVALIDCERTSTATUS:
        return true;
    default:
        return false;
    }
}

// The host of the address the transfer ended at, a redirect's target included.
std::string EffectiveHost(CURL* curl)
{
    const char* effective = nullptr;
    curl_easy_getinfo(curl, CURLINFO_EFFECTIVE_URL, &effective);
    std::string host;
    CURLU* url = curl_url();
    char* part = nullptr;
    if (url && effective && curl_url_set(url, CURLUPART_URL, effective, 0) == CURLUE_OK
        && curl_url_get(url, CURLUPART_HOST, &part, 0) == CURLUE_OK)
        host = part;
    curl_free(part);
    curl_url_cleanup(url);
    return host;
}

// Where the transfer went and why it failed, for the support log: the address without its
// query, where the session id goes.
void LogFailure(CURL* curl, CURLcode result)
{
    const char* effective = nullptr;
    curl_easy_getinfo(curl, CURLINFO_EFFECTIVE_URL, &effective);
    const std::string why = result != CURLE_OK ? curl_easy_strerror(result)
                                               : "HTTP status " + std::to_string(ResponseStatus(curl));
    SupportLog::Warning("net", LoggedAddress(effective ? effective : "") + ": " + why);
}

void SetProxyLogin(CURL* curl, const ProxyLogin& login)
{
    curl_easy_setopt(curl, CURLOPT_PROXYUSERNAME, login.user.c_str());
    curl_easy_setopt(curl, CURLOPT_PROXYPASSWORD, login.password.c_str());
}

bool ProxyRefused(CURL* curl)
{
    long connectStatus = 0;
    curl_easy_getinfo(curl, CURLINFO_HTTP_CONNECTCODE, &connectStatus);
    return ResponseStatus(curl) == kProxyAuthenticationRequired || connectStatus == kProxyAuthenticationRequired;
}

// Goes through the proxy that the pages use too (the core's choice replaces libcurl's own
// reading of the environment, which would differ), with the credentials known for it. A
// proxy that asks for credentials not yet known gets them once asked, and the request is
// made again, after restart has dropped what the refusal left.
CURLcode PerformThroughProxy(CURLM* multi, CURL* curl, const char* url, CTransferCancel* cancel,
                             const std::function<void()>& restart)
{
    const ProxyRoute route = NetProxy::For(url);
    curl_easy_setopt(curl, CURLOPT_PROXY, route.address.c_str());
    if (route.Direct())
        return Perform(multi, curl, cancel);
    std::optional<ProxyLogin> login = route.user.empty() ? ProxyCredentials::Known(route.address)
                                                         : ProxyLogin{route.user, route.password};
    if (login)
        SetProxyLogin(curl, *login);
    const CURLcode result = Perform(multi, curl, cancel);
    if (login || !ProxyRefused(curl) || (cancel && cancel->IsCancelled()))
        return result;
    login = ProxyCredentials::For(route.address);
    if (!login)
        return result;
    SetProxyLogin(curl, *login);
    if (restart)
        restart();
    return Perform(multi, curl, cancel);
}

bool Succeeded(CURL* curl, CURLcode result)
{
    if (result != CURLE_OK)
        return false;
    // A redirect left unfollowed is no answer to the request.
    const long status = ResponseStatus(curl);
    return status >= kFirstSuccessStatus && status < kFirstRedirectStatus;
}

} // namespace

// The handles of a CNet, made for its first request and kept for the next ones: the easy
// handle for its settings, the multi handle for the connection they go on.
struct CNet::Handles {
    CurlHandle easy;
    MultiHandle multi;
};

CNet::CNet() = default;

CNet::~CNet() = default;

void CNet::AddParam(const char* name, const char* value)
{
    m_params.emplace_back(name ? name : "", value ? value : "");
}

void CNet::SetLimits(const TransferLimits& limits) { m_limits = limits; }

void CNet::SetCancel(CTransferCancel* cancel) { m_cancel = cancel; }

CURL* CNet::Prepare(const char* url)
{
    if (!m_handles) {
        std::call_once(g_curlReady, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
        auto handles = std::make_unique<Handles>(Handles{CurlHandle(curl_easy_init()), MultiHandle(curl_multi_init())});
        if (!handles->easy || !handles->multi)
            return nullptr;
        m_handles = std::move(handles);
    }
    return PrepareRequest(m_handles->easy.get(), url, m_limits) ? m_handles->easy.get() : nullptr;
}

unsigned int CNet::PostForm(const char* url, std::span<const std::string_view> body, std::string& reply)
{
    reply.clear();
    CURL* curl = url ? Prepare(url) : nullptr;
    if (!curl)
        return 0;
    BodySource source(body);
    const HeaderList headers = SetFormBody(curl, source);
    ReplySink sink{std::move(reply), m_limits.maxBytes};
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &ReplySink::Write);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &sink);
    // The proxy refused the first sending before the server saw it: the body goes again.
    const bool succeeded = Run(curl, url, [&] {
        source = BodySource(body);
        sink.text.clear();
    });
    reply = std::move(sink.text);
    if (!succeeded) {
        reply.clear();
        return 0;
    }
    return static_cast<unsigned int>(ResponseStatus(curl));
}

unsigned int CNet::DoPost(const char* url, char** response, const char*, bool, bool)
{
    if (!response)
        return 0;
    *response = nullptr;
    std::string reply;
    const std::string body = FormBody();
    const std::string_view piece = body;
    const unsigned int status = PostForm(url, {&piece, 1}, reply);
    if (!status)
        return 0;
    *response = new (std::nothrow) char[reply.size() + 1];
    if (!*response)
        return 0;
    std::memcpy(*response, reply.c_str(), reply.size() + 1);
    return status;
}

void CNet::ReleaseResponse(char** response)
{
    if (!response)
        return;
    delete[] *response;
    *response = nullptr;
}

bool CNet::DownloadFile_Get(const char* url, const char* targetPath, DownloadProgressFunc progress, void* context)
{
    return Download(url, targetPath, false, progress, context);
}

bool CNet::DownloadFile_Post(const char* url, const char* targetPath, DownloadProgressFunc progress, void* context)
{
    return Download(url, targetPath, true, progress, context);
}

void CNet::SetTimeouts(long connectSeconds, long stallSeconds)
{
    g_connectSeconds = connectSeconds;
    g_stallSeconds = stallSeconds;
}

void CNet::SetCaFile(const std::string& path)
{
    std::lock_guard lock(g_caFileGuard);
    g_caFile = path;
}

std::string CNet::CaFile()
{
    std::lock_guard lock(g_caFileGuard);
    return g_caFile;
}

bool CNet::Run(void* curl, const char* url, const std::function<void()>& restart)
{
    const CURLcode result = PerformThroughProxy(m_handles->multi.get(), curl, url, m_cancel, restart);
    m_refusedCertificateHost = IsCertificateRefusal(result) ? EffectiveHost(curl) : std::string();
    const bool succeeded = Succeeded(curl, result);
    if (!succeeded && !(m_cancel && m_cancel->IsCancelled()))
        LogFailure(curl, result);
    return succeeded;
}

std::string CNet::FormBody() const
{
    std::string body;
    for (const auto& [name, value] : m_params) {
        if (!body.empty())
            body += '&';
        body += name;
        body += '=';
        body += value;
    }
    return body;
}

// The body goes to a file beside the target that replaces it only when the whole body
// has arrived, so an error page or a cut-off file is never kept.
bool CNet::Download(const char* url, const char* targetPath, bool post, DownloadProgressFunc progress, void* context)
{
    if (!url || !targetPath || !*targetPath)
        return false;
    CURL* curl = Prepare(url);
    if (!curl)
        return false;
    CReplacingFile file(targetPath);
    if (!file.Open())
        return false;
    const std::string body = post ? FormBody() : std::string();
    const std::string_view piece = body;
    BodySource source({&piece, 1});
    HeaderList headers;
    if (post)
        headers = SetFormBody(curl, source);
    DownloadSink sink{curl, &file, m_limits.maxBytes, progress, context};
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &DownloadSink::Write);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &sink);
    if (!Run(curl, url, [&] { source = BodySource({&piece, 1}); }))
        return false;
    // Without a length from the server the total is known only now.
    if (sink.ExpectedTotal() != sink.received)
        sink.Report(sink.received);
    return file.Commit(false);
}
