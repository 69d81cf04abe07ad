// Feeds arbitrary text to the readers of server replies: the first byte picks the reader,
// the rest is its text. The reply itself is read with the documents it carries; its menu
// tree, message list, version notice and settings are also read on their own, as the
// server wrote them. Besides crashes, every text taken must be well-formed UTF-8 within its
// limit, the counts within their bounds, and the settings come in pairs.
#include "protocol/ConfigPairs.h"
#include "protocol/MenuItem.h"
#include "protocol/MessageItem.h"
#include "protocol/ReplyInfo.h"
#include "protocol/ReplyLimits.h"
#include "protocol/VersionInfo.h"
#include "protocol/WellFormedUtf8.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

namespace {

using ReplyLimits::kMaxAddressBytes;
using ReplyLimits::kMaxMessageBytes;
using ReplyLimits::kMaxNameBytes;

void CheckText(const std::string& text, std::size_t limit)
{
    if (text.size() > limit || WellFormedUtf8(text) != text)
        std::abort();
}

// Returns the nodes below and at the list, walked with a stack of its own.
std::size_t CheckMenu(const std::vector<MENU_ITEM>& list)
{
    std::size_t count = 0;
    std::vector<const std::vector<MENU_ITEM>*> pending{&list};
    while (!pending.empty()) {
        const std::vector<MENU_ITEM>* nodes = pending.back();
        pending.pop_back();
        for (const MENU_ITEM& item : *nodes) {
            ++count;
            CheckText(item.caption, kMaxMessageBytes);
            CheckText(item.identifier, kMaxNameBytes);
            CheckText(item.pageAddress, kMaxAddressBytes);
            CheckText(item.menuIcon, kMaxAddressBytes);
            CheckText(item.toolbarIcon, kMaxAddressBytes);
            CheckText(item.toolbarCaption, kMaxMessageBytes);
            CheckText(item.target, kMaxNameBytes);
            CheckText(item.hotkey, kMaxNameBytes);
            CheckText(item.hotkeyTitle, kMaxNameBytes);
            pending.push_back(&item.children);
        }
    }
    return count;
}

void ReadMenu(std::string_view text)
{
    std::vector<MENU_ITEM> groups;
    ParseMenuTree(text, groups);
    if (CheckMenu(groups) > kMaxMenuNodes)
        std::abort();
}

void ReadMessages(std::string_view text)
{
    std::vector<MESSAGE_ITEM> items;
    ParseMessages(text, items);
    if (items.size() > kMaxMessages)
        std::abort();
    for (const MESSAGE_ITEM& item : items) {
        CheckText(item.title, kMaxMessageBytes);
        CheckText(item.type, kMaxNameBytes);
        CheckText(item.content, kMaxMessageBytes);
        CheckText(item.url, kMaxAddressBytes);
    }
}

void ReadVersion(std::string_view text)
{
    VERSION_INFO info;
    ParseVersionInfo(text, info);
    CheckText(info.number, kMaxNameBytes);
    CheckText(info.url, kMaxAddressBytes);
    CheckText(info.content, kMaxMessageBytes);
}

void ReadSettings(std::string_view text)
{
    std::vector<std::string> pairs;
    ParseConfigPairs(text, pairs);
    if (pairs.size() % 2 != 0)
        std::abort();
}

void ReadReply(std::string_view text)
{
    REPLY_INFO info;
    if (!ParseReply(text, info))
        return;
    CheckText(info.code, kMaxNameBytes);
    CheckText(info.remark, kMaxMessageBytes);
    CheckText(info.sid, kMaxNameBytes);
    CheckText(info.bgimg, kMaxAddressBytes);
    ReadMenu(info.menus);
    ReadMessages(info.messages);
    ReadVersion(info.cbsvers);
    ReadSettings(info.config);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
    switch (data[0] % 5) {
    case 0: ReadReply(text); break;
    case 1: ReadMenu(text); break;
    case 2: ReadMessages(text); break;
    case 3: ReadVersion(text); break;
    default: ReadSettings(text); break;
    }
    return 0;
}
