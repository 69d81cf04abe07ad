#include "platform/CupsJob.h"

#include <cups/cups.h>

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <string_view>

namespace CupsJob {

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

// A job is asked for its state often at first, as a label is done in well under a
// second, then less often.
constexpr std::chrono::milliseconds kQuickPoll{5};
constexpr std::chrono::seconds kQuickPolling{2};
constexpr std::chrono::milliseconds kLongestPoll{250};
// What a scheduler is given to answer a cancel, or to take a job being sent, after stop
// was requested.
constexpr std::chrono::seconds kCancelTimeLimit{10};
constexpr int kConnectTimeoutMs = 30000;

// Until when a request to the scheduler may wait, and for whom; libcups asks each second.
// Once stop is requested the request may still go on for grace: a job half sent when the
// client quits would stay in CUPS, unfinished, rather than be cancelled.
struct Patience {
    Clock::time_point deadline;
    std::stop_token stop;
    Clock::duration grace{};
    std::optional<Clock::time_point> stopSeen;
};

int KeepWaiting(http_t*, void* data)
{
    auto* patience = static_cast<Patience*>(data);
    const Clock::time_point now = Clock::now();
    if (now >= patience->deadline)
        return 0;
    if (!patience->stop.stop_requested())
        return 1;
    if (!patience->stopSeen)
        patience->stopSeen = now;
    return now < *patience->stopSeen + patience->grace;
}

class Connection {
public:
    explicit Connection(Patience& patience)
    {
        // The thread's libcups keeps the scheduler it first found: read it afresh, as lp does.
        cupsSetServer(nullptr);
        m_http = httpConnect2(cupsServer(), ippPort(), nullptr, AF_UNSPEC, cupsEncryption(), 1, kConnectTimeoutMs,
                              nullptr);
        if (m_http)
            httpSetTimeout(m_http, 1.0, KeepWaiting, &patience);
    }
    ~Connection()
    {
        if (m_http)
            httpClose(m_http);
    }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    http_t* Http() const { return m_http; }

private:
    http_t* m_http = nullptr;
};

class OptionList {
public:
    OptionList() = default;
    ~OptionList() { cupsFreeOptions(m_count, m_options); }
    OptionList(const OptionList&) = delete;
    OptionList& operator=(const OptionList&) = delete;

    void Set(const char* name, const char* value) { m_count = cupsAddOption(name, value, m_count, &m_options); }
    void SetUnlessSet(const char* name, const char* value)
    {
        if (!cupsGetOption(name, m_count, m_options))
            Set(name, value);
    }
    int Count() const { return m_count; }
    cups_option_t* Options() const { return m_options; }

private:
    int m_count = 0;
    cups_option_t* m_options = nullptr;
};

// A request from this user about the scheduler's object at resource ("/printers/NAME",
// "/jobs/ID"), which uriName ("printer-uri", "job-uri") names.
ipp_t* NewRequest(ipp_op_t operation, const char* uriName, const std::string& resource)
{
    ipp_t* request = ippNewRequest(operation);
    char uri[HTTP_MAX_URI];
    httpAssembleURI(HTTP_URI_CODING_ALL, uri, sizeof uri, "ipp", nullptr, "localhost", ippPort(), resource.c_str());
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, uriName, nullptr, uri);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr, cupsUser());
    return request;
}

// Posts request to resource, with the file at path unless it is null, and returns the
// integer attribute name of the answer: 0 when the scheduler refuses or gives none.
int AnsweredInteger(http_t* http, ipp_t* request, const std::string& resource, const char* path, const char* name,
                    ipp_tag_t tag)
{
    ipp_t* response = cupsDoFileRequest(http, request, resource.c_str(), path);
    int value = 0;
    if (response && cupsLastError() <= IPP_STATUS_OK_CONFLICTING) {
        if (ipp_attribute_t* attribute = ippFindAttribute(response, name, tag))
            value = ippGetInteger(attribute, 0);
    }
    ippDelete(response);
    return value;
}

// The job's state, 0 while it cannot be read.
int JobState(http_t* http, int job)
{
    ipp_t* request = NewRequest(IPP_OP_GET_JOB_ATTRIBUTES, "job-uri", "/jobs/" + std::to_string(job));
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", nullptr, "job-state");
    return AnsweredInteger(http, request, "/", nullptr, "job-state", IPP_TAG_ENUM);
}

// Sleeps for duration, or until stop is requested.
void Pause(std::chrono::milliseconds duration, std::stop_token stop)
{
    std::mutex lock;
    std::condition_variable_any never;
    std::unique_lock held(lock);
    never.wait_for(held, stop, duration, [] { return false; });
}

// A job in CUPS with the connection that sent it.
class SentJob final : public Sent {
public:
    SentJob(std::unique_ptr<Patience> patience, std::unique_ptr<Connection> connection, std::string queue, int job)
        : m_patience(std::move(patience))
        , m_connection(std::move(connection))
        , m_queue(std::move(queue))
        , m_job(job)
    {
    }

    ~SentJob() override
    {
        if (!m_ended)
            Cancel();
    }

    bool Follow(std::stop_token stop) override
    {
        if (m_ended)
            return m_completed;
        m_patience->stop = stop;
        m_patience->grace = {};
        http_t* http = m_connection->Http();
        const Clock::time_point start = Clock::now();
        std::chrono::milliseconds poll = kQuickPoll;
        for (;;) {
            const int state = JobState(http, m_job);
            if (state == IPP_JSTATE_COMPLETED || state == IPP_JSTATE_ABORTED || state == IPP_JSTATE_CANCELED) {
                m_ended = true;
                m_completed = state == IPP_JSTATE_COMPLETED;
                return m_completed;
            }
            // A stopped job waits for the printer to be started again: it would print later.
            if (state == IPP_JSTATE_STOPPED || stop.stop_requested() || Clock::now() >= m_patience->deadline)
                break;
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(m_patience->deadline - Clock::now());
            Pause(std::min(poll, left), stop);
            poll = std::min(poll * 2, Clock::now() - start < kQuickPolling ? kQuickPoll : kLongestPoll);
        }
        Cancel();
        return false;
    }

private:
    void Cancel()
    {
        m_ended = true;
        *m_patience = {Clock::now() + kCancelTimeLimit, {}, {}, {}};
        cupsCancelJob2(m_connection->Http(), m_queue.c_str(), m_job, 0);
    }

    std::unique_ptr<Patience> m_patience; // where the connection's wait looks
    std::unique_ptr<Connection> m_connection;
    std::string m_queue;
    int m_job;
    bool m_ended = false;
    bool m_completed = false;
};

// What a job's options are: a scheduler's description of its printer (its state, address,
// make) goes with its destination but is none.
bool IsJobOption(std::string_view name)
{
    return !name.starts_with("printer-") && !name.starts_with("marker-") && name != "device-uri";
}

// Sends the file as one Print-Job and returns its job id, 0 when refused. One request:
// cupsPrintFile2 would first fetch and parse all of the printer's attributes, which takes
// longer than CUPS takes to print a label.
int PrintJob(http_t* http, const std::string& queue, const std::string& path, const std::string& title,
             const OptionList& options)
{
    const std::string resource = "/printers/" + queue;
    ipp_t* request = NewRequest(IPP_OP_PRINT_JOB, "printer-uri", resource);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "job-name", nullptr, title.c_str());
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_MIMETYPE, "document-format", nullptr, CUPS_FORMAT_PDF);
    cupsEncodeOptions(request, options.Count(), options.Options());
    return AnsweredInteger(http, request, resource, path.c_str(), "job-id", IPP_TAG_INTEGER);
}

} // namespace

std::unique_ptr<Sent> Send(const std::string& path, const std::string& printer, const std::string& title,
                           const Options& options, std::chrono::milliseconds timeLimit, std::stop_token stop)
{
    auto patience = std::make_unique<Patience>(Patience{Clock::now() + timeLimit, stop, kCancelTimeLimit, {}});
    auto connection = std::make_unique<Connection>(*patience);
    http_t* http = connection->Http();
    if (!http)
        return nullptr;

    const std::size_t slash = printer.find('/');
    const std::string queue = printer.substr(0, slash);
    const std::string instance = slash == std::string::npos ? std::string() : printer.substr(slash + 1);
    OptionList jobOptions;
    for (const auto& [name, value] : options)
        jobOptions.Set(name.c_str(), value.c_str());
    // The printer's own settings (resolution, media type...) stand wherever ours are silent.
    if (cups_dest_t* dest = cupsGetNamedDest(http, queue.c_str(), instance.empty() ? nullptr : instance.c_str())) {
        for (int i = 0; i < dest->num_options; ++i) {
            if (IsJobOption(dest->options[i].name))
                jobOptions.SetUnlessSet(dest->options[i].name, dest->options[i].value);
        }
        cupsFreeDests(1, dest);
    }
    const int job = PrintJob(http, queue, path, title, jobOptions);
    if (job <= 0)
        return nullptr;
    return std::make_unique<SentJob>(std::move(patience), std::move(connection), queue, job);
}

} // namespace CupsJob
