/*
 * Takes the three texts into locals first and fills info in one step once all are within their
 * limits.
 */
#include "protocol/VersionInfo.h"

#include "protocol/ReplyJson.h"
#include "protocol/ReplyLimits.h"

#include <optional>

bool ParseVersionInfo(std::string_view text, VERSION_INFO& info)
{
    try {
        const auto notice = ReplyJson::Read(text, ReplyJson::Kind::Object);
        if (!notice)
            return false;
        // A missing or non-string member counts as an empty text and does not fail the parse; only
        // an overlong one does.
        auto number = ReplyJson::Text(*notice, "number", ReplyLimits::kMaxNameBytes);
        auto url = ReplyJson::Text(*notice, "url", ReplyLimits::kMaxAddressBytes);
        auto content = ReplyJson::Text(*notice, "content", ReplyLimits::kMaxMessageBytes);
        if (!number || !url || !content)
            return false;
        info = VERSION_INFO{std::move(*number), std::move(*url), std::move(*content)};
        return true;
    } catch (...) {
        return false;
    }
}
