#include "libs/Net.h"

#include "platform/ReplacingFile.h"

#include <curl/curl.h>

#include <atomic>
#include <cstring>
#include <memory>
#include <mutex>

namespace {

std::atomic<long> g_connectSeconds{10};
std::atomic<long> g_stallSeconds{30};
std::once_flag g_curlReady;

constexpr long kMaxRedirects = 5;
constexpr long kFirstErrorStatus = 400;

struct CurlCleanup {
    void operator()(CURL* curl) const { curl_easy_cleanup(curl); }
};
using CurlHandle = std::unique_ptr<CURL, CurlCleanup>;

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

// Settings every request shares: bounded waits so that a dead or silent server never
// hangs the caller, no signals (requests run on worker threads), plain web addresses
// only, whether given or reached by a redirect.
CurlHandle NewRequest(const char* url)
{
    std::call_once(g_curlReady, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
    CurlHandle curl(curl_easy_init());
    if (!curl)
        return curl;
    CURL* c = curl.get();
    curl_easy_setopt(c, CURLOPT_URL, url);
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT, g_connectSeconds.load());
    curl_easy_setopt(c, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(c, CURLOPT_LOW_SPEED_TIME, g_stallSeconds.load());
    curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(c, CURLOPT_MAXREDIRS, kMaxRedirects);
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(c, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    return curl;
}

// The body must outlive the transfer. No "Expect: 100-continue": servers that ignore it
// would cost every larger post a second of waiting.
HeaderList SetFormBody(CURL* curl, const std::string& body)
{
    HeaderList headers(curl_slist_append(nullptr, "Content-Type: application/x-www-form-urlencoded"));
    if (headers)
        headers.reset(curl_slist_append(headers.release(), "Expect:"));
    curl_easy_setopt(curl, CURLOPT_POST, 1L);
    curl_easy_setopt(curl, CURLOPT_POSTFIELDS, body.c_str());
    curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers.get());
    return headers;
}

size_t AppendToText(char* data, size_t size, size_t count, void* text)
{
    try {
        static_cast<std::string*>(text)->append(data, size * count);
    } catch (...) {
        return 0;
    }
    return size * count;
}

// Receives the body of a download: into the file beside the target, reporting progress
// as bytes arrive. An error page is refused at its first byte.
struct DownloadSink {
    CURL* curl;
    CReplacingFile* file;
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
        if (ResponseStatus(sink->curl) >= kFirstErrorStatus || !sink->file->Write(data, bytes))
            return 0;
        sink->received += static_cast<curl_off_t>(bytes);
        sink->Report(sink->ExpectedTotal());
        return bytes;
    }
};

bool Succeeded(CURL* curl, CURLcode result)
{
    if (result != CURLE_OK)
        return false;
    const long status = ResponseStatus(curl);
    return status > 0 && status < kFirstErrorStatus;
}

} // namespace

CNet::CNet() = default;

CNet::~CNet() = default;

void CNet::AddParam(const char* name, const char* value)
{
    m_params.emplace_back(name ? name : "", value ? value : "");
}

unsigned int CNet::DoPost(const char* url, char** response, const char*, bool, bool)
{
    if (!response)
        return 0;
    *response = nullptr;
    if (!url)
        return 0;
    CurlHandle curl = NewRequest(url);
    if (!curl)
        return 0;
    const std::string body = FormBody();
    const HeaderList headers = SetFormBody(curl.get(), body);
    std::string reply;
    curl_easy_setopt(curl.get(), CURLOPT_WRITEFUNCTION, AppendToText);
    curl_easy_setopt(curl.get(), CURLOPT_WRITEDATA, &reply);
    if (!Succeeded(curl.get(), curl_easy_perform(curl.get())))
        return 0;
    *response = new (std::nothrow) char[reply.size() + 1];
    if (!*response)
        return 0;
    std::memcpy(*response, reply.c_str(), reply.size() + 1);
    return static_cast<unsigned int>(ResponseStatus(curl.get()));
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
    CurlHandle curl = NewRequest(url);
    if (!curl)
        return false;
    CReplacingFile file(targetPath);
    if (!file.Open())
        return false;
    const std::string body = post ? FormBody() : std::string();
    HeaderList headers;
    if (post)
        headers = SetFormBody(curl.get(), body);
    DownloadSink sink{curl.get(), &file, progress, context};
    curl_easy_setopt(curl.get(), CURLOPT_WRITEFUNCTION, &DownloadSink::Write);
    curl_easy_setopt(curl.get(), CURLOPT_WRITEDATA, &sink);
    if (!Succeeded(curl.get(), curl_easy_perform(curl.get())))
        return false;
    // Without a length from the server the total is known only now.
    if (sink.ExpectedTotal() != sink.received)
        sink.Report(sink.received);
    return file.Commit(false);
}
