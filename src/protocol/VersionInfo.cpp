#include "protocol/VersionInfo.h"

#include "protocol/ReplyJson.h"

bool ParseVersionInfo(const char* text, VERSION_INFO* info)
{
    if (info == nullptr)
        return false;
    try {
        const auto notice = ReplyJson::Read(text, ReplyJson::Kind::Object);
        if (!notice)
            return false;
        ReplyJson::CopyToField(info->content, ReplyJson::Text(*notice, "content"));
        ReplyJson::CopyToField(info->url, ReplyJson::Text(*notice, "url"));
        ReplyJson::CopyToField(info->number, ReplyJson::Text(*notice, "number"));
        return true;
    } catch (...) {
        return false;
    }
}
