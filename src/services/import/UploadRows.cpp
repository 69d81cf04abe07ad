#include "services/import/UploadRows.h"

#include "net/Net.h"
#include "net/TransferCancel.h"
#include "protocol/ReplyInfo.h"
#include "protocol/WellFormedUtf8.h"
#include "services/import/FormValue.h"

namespace {

// The response text as the client library hands it, released with it.
class Response {
public:
    explicit Response(CNet& net) : m_net(net) {}
    ~Response() { m_net.ReleaseResponse(&m_text); }
    Response(const Response&) = delete;
    Response& operator=(const Response&) = delete;

    char** Out() { return &m_text; }
    const char* Text() const { return m_text; }

private:
    CNet& m_net;
    char* m_text = nullptr;
};

} // namespace

bool UploadRows(const std::string& url, const char* key, std::string_view jsonText, std::string& message,
                const std::function<void()>& tellUnreachable, CTransferCancel* cancel)
{
    CNet net;
    net.SetCancel(cancel);
    net.SetLimits(Transfer::kUpload);
    net.AddParam(key, FormValue::Encode(jsonText).c_str());
    Response response(net);
    if (!net.DoPost(url.c_str(), response.Out(), nullptr, false, false) || !response.Text()) {
        if (cancel && cancel->IsCancelled())
            return false;
        if (tellUnreachable)
            tellUnreachable();
        return false;
    }
    REPLY_INFO reply;
    if (ParseReply(WellFormedUtf8(response.Text()), reply) && !reply.result) {
        message = reply.remark;
        return false;
    }
    return true;
}
