/*
 * Sends one chunk and reduces the transfer's result and the server's reply to accepted or not.
 */
#include "services/import/UploadRows.h"

#include "net/Net.h"
#include "net/TransferCancel.h"
#include "protocol/ReplyInfo.h"
#include "protocol/WellFormedUtf8.h"

bool UploadRows(CNet& net, const std::string& url, std::span<const std::string_view> formBody, std::string& message,
                const std::function<void()>& tellUnreachable, const CTransferCancel* cancel)
{
    net.SetLimits(Transfer::kUpload);
    std::string response;
    if (!net.PostForm(url.c_str(), formBody, response)) {
        // A cancelled post also returns false, so this is asked before the user is told of an
        // unreachable server.
        if (cancel && cancel->IsCancelled())
            return false;
        if (tellUnreachable)
            tellUnreachable();
        return false;
    }
    REPLY_INFO reply;
    // result is looked at only when the reply was parsed.
    if (ParseReply(WellFormedUtf8(response.c_str()), reply) && !reply.result) {
        message = reply.remark;
        return false;
    }
    return true;
}
