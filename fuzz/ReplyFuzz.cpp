// Feeds arbitrary text to the readers of server replies: the first byte picks the reader,
// the rest is its text. The reply itself is read with the documents it carries; its menu
// tree, message list, version notice and settings are also read on their own, as the
// server wrote them. Besides crashes, every fixed field must end inside its size and the
// settings come in pairs.
#include "protocol/ConfigPairs.h"
#include "protocol/MenuItem.h"
#include "protocol/MessageItem.h"
#include "protocol/ReplyInfo.h"
#include "protocol/VersionInfo.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

template <std::size_t N>
void CheckField(const char (&field)[N])
{
    if (strnlen(field, N) >= N)
        std::abort();
}

void CheckMenu(const MENU_ITEM* item)
{
    for (; item; item = item->next) {
        CheckField(item->identifier);
        CheckField(item->pageAddress);
        CheckField(item->menuIcon);
        CheckField(item->toolbarIcon);
        CheckField(item->hotkey);
        CheckField(item->hotkeyTitle);
        CheckMenu(item->children);
    }
}

void ReadMenu(const char* text)
{
    MENU_ITEM* root = nullptr;
    ParseMenuTree(text, &root);
    CheckMenu(root);
    FreeMenuTree(&root);
    if (root)
        std::abort();
}

void ReadMessages(const char* text)
{
    std::vector<MESSAGE_ITEM*> items;
    ParseMessages(text, items);
    if (items.size() > kMaxMessages)
        std::abort();
    for (const MESSAGE_ITEM* item : items) {
        CheckField(item->title);
        CheckField(item->type);
        CheckField(item->content);
        CheckField(item->url);
    }
    FreeMessages(items);
}

void ReadVersion(const char* text)
{
    VERSION_INFO info;
    ParseVersionInfo(text, &info);
    CheckField(info.number);
    CheckField(info.url);
    CheckField(info.content);
}

void ReadSettings(const char* text)
{
    std::vector<std::string> pairs;
    ParseConfigPairs(text, pairs);
    if (pairs.size() % 2 != 0)
        std::abort();
}

void ReadReply(const char* text)
{
    REPLY_INFO info;
    if (!ParseReply(text, &info))
        return;
    CheckField(info.code);
    CheckField(info.remark);
    CheckField(info.sid);
    CheckField(info.bgimg);
    ReadMenu(info.menus.c_str());
    ReadMessages(info.messages.c_str());
    ReadVersion(info.cbsvers.c_str());
    ReadSettings(info.config.c_str());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
    switch (data[0] % 5) {
    case 0: ReadReply(text.c_str()); break;
    case 1: ReadMenu(text.c_str()); break;
    case 2: ReadMessages(text.c_str()); break;
    case 3: ReadVersion(text.c_str()); break;
    default: ReadSettings(text.c_str()); break;
    }
    return 0;
}
