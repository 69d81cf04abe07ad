/*
 * Reads the top level of a server reply into REPLY_INFO. ParseReply takes sid and remark from any
 * reply, then the result flag decides between the session's data and an error code. WrittenOut
 * turns nested parts back into JSON text for later readers.
 */
#include "protocol/ReplyInfo.h"

#include "protocol/ReplyJson.h"
#include "protocol/ReplyLimits.h"

#include <optional>

using ReplyJson::Json;
using ReplyJson::Kind;

namespace {

std::string WrittenOut(const Json& reply, const char* name, Kind kind)
{
    // A member that is missing or of the wrong kind comes back as an empty container, so it gives
    // empty text, as "{}" and "[]" do.
    const Json& member = ReplyJson::Member(reply, name, kind);
    return member.empty() ? std::string() : ReplyJson::Write(member);
}

} // namespace

bool ParseReply(std::string_view text, REPLY_INFO& info)
{
    try {
        const auto reply = ReplyJson::Read(text, Kind::Object);
        if (!reply)
            return false;
        // Filled apart and moved into info only at the end, so that a failure on the way leaves
        // info untouched.
        REPLY_INFO read;
        read.result = ReplyJson::Flag(*reply, "result");
        const auto sid = ReplyJson::Text(*reply, "sid", ReplyLimits::kMaxNameBytes);
        const auto remark = ReplyJson::Text(*reply, "remark", ReplyLimits::kMaxMessageBytes);
        if (!sid || !remark)
            return false;
        read.sid = *sid;
        read.remark = *remark;
        // Only the chosen branch's members are read, so an overlong code cannot fail a successful
        // reply.
        if (read.result) {
            const auto bgimg = ReplyJson::Text(*reply, "bgimg", ReplyLimits::kMaxAddressBytes);
            if (!bgimg)
                return false;
            read.bgimg = *bgimg;
            read.cbsvers = WrittenOut(*reply, "cbsvers", Kind::Object);
            read.messages = WrittenOut(*reply, "messages", Kind::Array);
            read.config = WrittenOut(*reply, "config", Kind::Object);
            read.menus = WrittenOut(*reply, "menus", Kind::Object);
        } else {
            const auto code = ReplyJson::Text(*reply, "code", ReplyLimits::kMaxNameBytes);
            if (!code)
                return false;
            read.code = *code;
        }
        info = std::move(read);
        return true;
    } catch (...) {
        return false;
    }
}
