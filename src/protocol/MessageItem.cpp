/*
 * Reads a JSON array of messages into items. ParseMessages checks the document and counts
 * elements, while ReadMessage turns each into an item or nothing, in which case the loop goes on.
 */
#include "protocol/MessageItem.h"

#include "protocol/ReplyJson.h"
#include "protocol/ReplyLimits.h"

#include <optional>

namespace {

std::optional<MESSAGE_ITEM> ReadMessage(const ReplyJson::Json& element)
{
    auto type = ReplyJson::Text(element, "type", ReplyLimits::kMaxNameBytes);
    auto title = ReplyJson::Text(element, "title", ReplyLimits::kMaxMessageBytes);
    auto content = ReplyJson::Text(element, "content", ReplyLimits::kMaxMessageBytes);
    auto url = ReplyJson::Text(element, "url", ReplyLimits::kMaxAddressBytes);
    // A missing text reads as empty; only an overlong one drops the message.
    if (!type || !title || !content || !url)
        return std::nullopt;
    // The order must match the members of MESSAGE_ITEM: title comes before type.
    return MESSAGE_ITEM{std::move(*title), std::move(*type), std::move(*content), std::move(*url)};
}

} // namespace

bool ParseMessages(std::string_view text, std::vector<MESSAGE_ITEM>& items)
{
    try {
        const auto messages = ReplyJson::Read(text, ReplyJson::Kind::Array);
        if (!messages)
            return false;
        std::size_t count = 0;
        for (const auto& element : *messages) {
            // Dropped elements count too: the 1000th is still read, the 1001st ends the read.
            if (++count > kMaxMessages)
                return false;
            if (auto item = ReadMessage(element))
                items.push_back(std::move(*item));
        }
        return true;
    } catch (...) {
        return false;
    }
}
