#include "protocol/MessageItem.h"

#include "protocol/ReplyJson.h"

#include <memory>
#include <new>

bool ParseMessages(const char* text, std::vector<MESSAGE_ITEM*>& items)
{
    try {
        const auto messages = ReplyJson::Read(text, ReplyJson::Kind::Array);
        if (!messages)
            return false;
        std::size_t count = 0;
        for (const auto& element : *messages) {
            if (++count > kMaxMessages)
                return false;
            std::unique_ptr<MESSAGE_ITEM> item(new (std::nothrow) MESSAGE_ITEM{});
            if (!item)
                return false;
            ReplyJson::CopyToField(item->type, ReplyJson::Text(element, "type"));
            ReplyJson::CopyToField(item->title, ReplyJson::Text(element, "title"));
            ReplyJson::CopyToField(item->content, ReplyJson::Text(element, "content"));
            ReplyJson::CopyToField(item->url, ReplyJson::Text(element, "url"));
            items.push_back(item.get());
            item.release();
        }
        return true;
    } catch (...) {
        return false;
    }
}

void FreeMessages(std::vector<MESSAGE_ITEM*>& items)
{
    for (MESSAGE_ITEM* item : items)
        delete item;
    items.clear();
}
