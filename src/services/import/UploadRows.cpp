#include "services/import/UploadRows.h"

#include "net/Net.h"
#include "net/TransferCancel.h"
#include "platform/CodePage.h"
#include "protocol/ReplyInfo.h"
#include "services/import/FormValue.h"

namespace {

// The reply's remark field is cut at its size, possibly inside a double-byte character;
// the page is given whole characters only.
std::string WholeCharacters(std::string_view text)
{
    std::size_t end = 0;
    while (end < text.size() && !(end + 1 == text.size() && CodePage::IsLeadByte(static_cast<unsigned char>(text[end]))))
        end += CodePage::AnsiCharLength(text, end);
    return std::string(text.substr(0, end));
}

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
    const std::string replyText = CodePage::Utf8ToAnsi(response.Text());
    if (ParseReply(replyText.c_str(), &reply) && !reply.result) {
        message = CodePage::AnsiToUtf8(WholeCharacters(reply.remark));
        return false;
    }
    return true;
}
