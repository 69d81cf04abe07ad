#include "protocol/ReplyInfo.h"

#include "protocol/ReplyJson.h"

using ReplyJson::Json;
using ReplyJson::Kind;

namespace {

std::string WrittenOut(const Json& reply, const char* name, Kind kind)
{
    const Json& member = ReplyJson::Member(reply, name, kind);
    return member.empty() ? std::string() : ReplyJson::Write(member);
}

} // namespace

bool ParseReply(const char* text, REPLY_INFO* info)
{
    if (info == nullptr)
        return false;
    try {
        const auto reply = ReplyJson::Read(text, Kind::Object);
        if (!reply)
            return false;
        info->result = ReplyJson::Flag(*reply, "result");
        ReplyJson::CopyToField(info->sid, ReplyJson::Text(*reply, "sid"));
        ReplyJson::CopyToField(info->remark, ReplyJson::Text(*reply, "remark"));
        if (info->result) {
            ReplyJson::CopyToField(info->bgimg, ReplyJson::Text(*reply, "bgimg"));
            info->cbsvers = WrittenOut(*reply, "cbsvers", Kind::Object);
            info->messages = WrittenOut(*reply, "messages", Kind::Array);
            info->config = WrittenOut(*reply, "config", Kind::Object);
            info->menus = WrittenOut(*reply, "menus", Kind::Object);
        } else {
            ReplyJson::CopyToField(info->code, ReplyJson::Text(*reply, "code"));
        }
        return true;
    } catch (...) {
        return false;
    }
}
