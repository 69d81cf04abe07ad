#include "platform/CodePage.h"
#include "protocol/ConfigPairs.h"
#include "protocol/MenuItem.h"
#include "protocol/MessageItem.h"
#include "protocol/ReplyInfo.h"
#include "protocol/ReplyJson.h"
#include "protocol/VersionInfo.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstring>
#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace {

using Json = nlohmann::ordered_json;

// GBK bytes. 乗 ends in 0x5C: read byte by byte, a backslash.
const std::string kZhong = "\xD6\xD0";          // 中
const std::string kWen = "\xCE\xC4";            // 文
const std::string kBackslashTrail = "\x81\x5C"; // 乗

std::string Repeat(const std::string& unit, std::size_t count)
{
    std::string out;
    out.reserve(unit.size() * count);
    for (std::size_t i = 0; i < count; ++i)
        out += unit;
    return out;
}

// Test documents are written in UTF-8; the readers get them as the client holds them, GBK.
std::string Gbk(const std::string& utf8) { return CodePage::Utf8ToAnsi(utf8); }

// A fixed field's text; the field must hold its terminating zero.
template <std::size_t N>
std::string Field(const char (&field)[N])
{
    const std::size_t length = strnlen(field, N);
    EXPECT_LT(length, N) << "field without its terminating zero";
    return std::string(field, length);
}

std::optional<std::string> Owned(const char* text)
{
    return text ? std::optional<std::string>(text) : std::nullopt;
}

// The same JSON values with members and elements in the same order; spacing is free.
::testing::AssertionResult SameJson(const std::string& actual, const std::string& expected)
{
    if (expected.empty() || actual.empty()) {
        if (actual == expected)
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "got \"" << actual << "\", expected \"" << expected << "\"";
    }
    const Json actualValue = Json::parse(CodePage::AnsiToUtf8(actual), nullptr, false);
    const Json expectedValue = Json::parse(CodePage::AnsiToUtf8(expected));
    if (!actualValue.is_discarded() && actualValue == expectedValue)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "got " << actual << ", expected " << expected;
}

// One line per node, depth-first: "[caption]" folder, "---" separator, "caption -> page"
// command, indented by depth; captions shown in UTF-8, "~" for none.
std::string Outline(const MENU_ITEM* node, int depth = 0)
{
    std::string out;
    for (; node; node = node->next) {
        out += std::string(depth * 2, ' ');
        const std::string caption = node->caption ? CodePage::AnsiToUtf8(node->caption) : "~";
        if (node->kind == MENU_FOLDER)
            out += "[" + caption + "]";
        else if (node->kind == MENU_SEPARATOR)
            out += "---";
        else
            out += caption + " -> " + Field(node->pageAddress);
        out += "\n";
        out += Outline(node->children, depth + 1);
    }
    return out;
}

// Nodes and deepest level of a tree, walked without recursion (trees here may be deep).
std::pair<std::size_t, std::size_t> CountAndDepth(const MENU_ITEM* root)
{
    std::size_t count = 0;
    std::size_t deepest = 0;
    std::vector<std::pair<const MENU_ITEM*, std::size_t>> pending{{root, 1}};
    while (!pending.empty()) {
        auto [node, depth] = pending.back();
        pending.pop_back();
        for (; node; node = node->next) {
            ++count;
            deepest = std::max(deepest, depth);
            if (node->children)
                pending.push_back({node->children, depth + 1});
        }
    }
    return {count, deepest};
}

// A menus object with one "func" group whose entries nest `levels` deep, the innermost a
// command.
std::string NestedMenus(std::size_t levels)
{
    std::string text = R"({"func":)";
    for (std::size_t level = 1; level < levels; ++level)
        text += R"([{"menu_title":"L)" + std::to_string(level) + R"(","menu_type":"dir","children":)";
    text += R"([{"menu_title":"L)" + std::to_string(levels) + R"(","menu_type":"web","menu_src":"/deep"}])";
    for (std::size_t level = 1; level < levels; ++level)
        text += "}]";
    return text + "}";
}

// A tree that frees itself, so a failed assertion leaks nothing.
struct Tree {
    MENU_ITEM* root = nullptr;
    ~Tree() { FreeMenuTree(&root); }
};

struct Messages {
    std::vector<MESSAGE_ITEM*> items;
    ~Messages() { FreeMessages(items); }
};

// ---------------------------------------------------------------- ParseReply

struct ReplyCase {
    const char* name;
    std::string text; // GBK
    bool readable = true;
    bool result = false;
    std::string sid;
    std::string remark;
    std::string code;
    std::string bgimg;
    std::string cbsvers; // documents written back, GBK; empty when none
    std::string messages;
    std::string config;
    std::string menus;
};

void PrintTo(const ReplyCase& c, std::ostream* out) { *out << c.name; }

std::vector<ReplyCase> ReplyCases()
{
    return {
        {.name = "LoginAccepted",
         .text = Gbk(R"({"result":true,"sid":"S-1","remark":"欢迎","bgimg":"http://h/bg.jpg","code":"unused",)"
                     R"("cbsvers":{"number":"1.17.3","url":"http://h/setup.exe","content":"新版本"},)"
                     R"("messages":[{"type":"1","title":"通知"},7],"config":{"main":"http://h/main","pulse":60},)"
                     R"("menus":{"func":[{"menu_title":"订单","menu_type":"dir","children":[]}],"file":[]},"extra":[1,{}]})"),
         .result = true,
         .sid = "S-1",
         .remark = Gbk("欢迎"),
         .bgimg = "http://h/bg.jpg",
         .cbsvers = Gbk(R"({"number":"1.17.3","url":"http://h/setup.exe","content":"新版本"})"),
         .messages = Gbk(R"([{"type":"1","title":"通知"},7])"),
         .config = R"({"main":"http://h/main","pulse":60})",
         .menus = Gbk(R"({"func":[{"menu_title":"订单","menu_type":"dir","children":[]}],"file":[]})")},
        {.name = "EmptyMenusObject", .text = R"({"result":true,"menus":{}})", .result = true},
        {.name = "ResultAsStringIsFalse",
         .text = R"({"result":"true","code":"E7","bgimg":"b","menus":{"func":[]}})",
         .code = "E7"},
        {.name = "ResultAsNumberIsFalse", .text = R"({"result":1,"code":"E8"})", .code = "E8"},
        {.name = "ResultMissingIsFalse", .text = R"({"sid":"s"})", .sid = "s"},
        {.name = "RefusedReplyKeepsNoDocuments",
         .text = Gbk(R"({"result":false,"sid":"s","remark":"密码错误","code":"E1","bgimg":"b","messages":[{}],)"
                     R"("config":{"a":"b"},"menus":{"file":[]},"cbsvers":{"number":"1"}})"),
         .sid = "s",
         .remark = Gbk("密码错误"),
         .code = "E1"},
        {.name = "EmptyDocumentsStayEmpty",
         .text = R"({"result":true,"messages":[],"config":{},"cbsvers":{},"menus":{}})",
         .result = true},
        {.name = "DocumentsOfOtherTypesStayEmpty",
         .text = R"({"result":true,"messages":{"a":1},"config":["a"],"menus":"x","cbsvers":5})",
         .result = true},
        {.name = "TextsOfOtherTypesReadEmpty",
         .text = R"({"result":true,"sid":5,"remark":null,"bgimg":["x"]})",
         .result = true},
        {.name = "CodeOfOtherTypeReadsEmpty", .text = R"({"result":false,"code":{"x":"y"},"sid":true})"},
        {.name = "WhiteSpaceAround", .text = " \t\r\n{\"result\":true}\n ", .result = true},
        {.name = "SameNameInSeparateObjects",
         .text = R"({"result":true,"config":{"menu_id":"x"},"menus":{"func":[{"menu_id":"1"},{"menu_id":"2"}]}})",
         .result = true,
         .config = R"({"menu_id":"x"})",
         .menus = R"({"func":[{"menu_id":"1"},{"menu_id":"2"}]})"},
        {.name = "JsonEscapesDecoded",
         .text = R"({"remark":"\"\\\/\b\f\n\r\t"})",
         .remark = "\"\\/\b\f\n\r\t"},
        {.name = "UnicodeEscapeAccepted", .text = R"({"remark":"\u4e2d\u6587A"})", .remark = kZhong + kWen + "A"},
        {.name = "EscapesOutsideTheCodePageBecomeDefaultCharacter",
         .text = R"({"remark":"\ud83d\ude00|\ud800|\udc00|\ud800\u0041","sid":"s"})",
         .sid = "s",
         .remark = "?|?|?|?A"},
        {.name = "TrailByteBackslashBeforeQuote",
         .text = R"({"result":true,"remark":")" + kBackslashTrail + R"(","sid":"s","menus":{")" + kBackslashTrail
             + R"(":[{"menu_title":"x)" + kBackslashTrail + R"("}]}})",
         .result = true,
         .sid = "s",
         .remark = kBackslashTrail,
         .menus = R"({")" + kBackslashTrail + R"(":[{"menu_title":"x)" + kBackslashTrail + R"("}]})"},
        {.name = "StrayLeadByteBeforeQuote",
         .text = "{\"remark\":\"ab\xB1\",\"sid\":\"s\"}",
         .sid = "s",
         .remark = "ab?"},
        {.name = "BgimgCutAt254",
         .text = R"({"result":true,"bgimg":")" + std::string(300, 'b') + R"("})",
         .result = true,
         .bgimg = std::string(254, 'b')},
        {.name = "RemarkOf1023BytesWhole",
         .text = R"({"remark":")" + std::string(1023, 'r') + R"("})",
         .remark = std::string(1023, 'r')},
        {.name = "RemarkOf1024BytesCut",
         .text = R"({"remark":")" + std::string(1024, 'r') + R"("})",
         .remark = std::string(1023, 'r')},
        {.name = "SidCutAt127", .text = R"({"sid":")" + std::string(200, 's') + R"("})", .sid = std::string(127, 's')},
        {.name = "CodeCutAt31", .text = R"({"code":")" + std::string(40, 'c') + R"("})", .code = std::string(31, 'c')},
        {.name = "GbkRemarkCutInsideCharacter",
         .text = R"({"remark":")" + Repeat(kZhong, 512) + R"("})",
         .remark = Repeat(kZhong, 511) + "\xD6"},
        {.name = "GbkCodeCutInsideCharacter",
         .text = R"({"result":false,"code":")" + Repeat(kZhong, 16) + R"("})",
         .code = Repeat(kZhong, 15) + "\xD6"},
        {.name = "GbkSidCutAfterWholeCharacter",
         .text = R"({"sid":"a)" + Repeat(kWen, 70) + R"("})",
         .sid = "a" + Repeat(kWen, 63)},
        {.name = "SecondValueAfterward", .text = R"({"result":true}{"result":false})", .readable = false},
        {.name = "TextAfterward", .text = R"({"result":true} x)", .readable = false},
        {.name = "SidNamedTwice", .text = R"({"result":true,"sid":"a","sid":"b"})", .readable = false},
        {.name = "NameRepeatedDeepInside",
         .text = R"({"result":true,"menus":{"func":[{"menu_id":"1","children":[{"menu_id":"1","menu_id":"2"}]}]}})",
         .readable = false},
        {.name = "NameRepeatedThroughEscape", .text = R"({"sid":"a","\u0073id":"b"})", .readable = false},
        {.name = "UnknownEscapeA", .text = R"({"remark":"\a"})", .readable = false},
        {.name = "UnknownEscapeApostrophe", .text = R"({"remark":"\'"})", .readable = false},
        {.name = "UnknownEscapeHex", .text = R"({"remark":"\x41"})", .readable = false},
        {.name = "MalformedUnicodeEscape", .text = R"({"remark":"\u12G4"})", .readable = false},
        {.name = "BackslashBeforeGbkCharacter", .text = "{\"remark\":\"\\" + kZhong + "\"}", .readable = false},
        {.name = "ArrayIsNoReply", .text = R"([{"result":true}])", .readable = false},
        {.name = "NotJson", .text = "result=true", .readable = false},
        {.name = "EmptyText", .text = "", .readable = false},
        {.name = "OnlyWhiteSpace", .text = " \n", .readable = false},
        {.name = "CutShort", .text = R"({"result":true,"sid":"abc")", .readable = false},
        {.name = "TrailingComma", .text = R"({"result":true,})", .readable = false},
    };
}

class ReplyTable : public ::testing::TestWithParam<ReplyCase> {};

TEST_P(ReplyTable, FillsTheRecord)
{
    const ReplyCase& c = GetParam();
    REPLY_INFO info;
    if (!c.readable) {
        info.result = true;
        std::strcpy(info.sid, "before");
        info.menus = "{}";
        EXPECT_FALSE(ParseReply(c.text.c_str(), &info));
        EXPECT_TRUE(info.result);
        EXPECT_EQ(Field(info.sid), "before");
        EXPECT_EQ(info.menus, "{}");
        return;
    }
    ASSERT_TRUE(ParseReply(c.text.c_str(), &info));
    EXPECT_EQ(info.result, c.result);
    EXPECT_EQ(Field(info.sid), c.sid);
    EXPECT_EQ(Field(info.remark), c.remark);
    EXPECT_EQ(Field(info.code), c.code);
    EXPECT_EQ(Field(info.bgimg), c.bgimg);
    EXPECT_TRUE(SameJson(info.cbsvers, c.cbsvers));
    EXPECT_TRUE(SameJson(info.messages, c.messages));
    EXPECT_TRUE(SameJson(info.config, c.config));
    EXPECT_TRUE(SameJson(info.menus, c.menus));
}

INSTANTIATE_TEST_SUITE_P(Replies, ReplyTable, ::testing::ValuesIn(ReplyCases()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ParseReply, AbsentArgumentsFail)
{
    REPLY_INFO info;
    EXPECT_FALSE(ParseReply(nullptr, &info));
    EXPECT_FALSE(ParseReply(R"({"result":true})", nullptr));
}

// The login flow: each document kept by ParseReply is read again by its own operation, GBK
// texts whose trail byte is a backslash and escaped texts included.
TEST(ParseReply, KeptDocumentsReadBackByTheirOwnOperations)
{
    const std::string reply = R"({"result":true,)"
        R"("cbsvers":{"number":"2.0.1","url":"http://h/a\"b.exe","content":")" + kBackslashTrail + R"("},)"
        R"("messages":[{"type":"t","title":")" + kBackslashTrail + R"(","content":"a\nb","url":"u"}],)"
        R"("config":{")" + kBackslashTrail + R"(":")" + kZhong + R"(","pulse":"60"},)"
        R"("menus":{"func":[{"menu_title":")" + kBackslashTrail + R"(","menu_type":"dir","children":[)"
        R"({"menu_title":"\u4e2d","menu_type":"web","menu_src":"/a?x=\\"}]}]}})";
    REPLY_INFO info;
    ASSERT_TRUE(ParseReply(reply.c_str(), &info));

    VERSION_INFO version;
    ASSERT_TRUE(ParseVersionInfo(info.cbsvers.c_str(), &version));
    EXPECT_EQ(Field(version.number), "2.0.1");
    EXPECT_EQ(Field(version.url), "http://h/a\"b.exe");
    EXPECT_EQ(Field(version.content), kBackslashTrail);

    Messages messages;
    ASSERT_TRUE(ParseMessages(info.messages.c_str(), messages.items));
    ASSERT_EQ(messages.items.size(), 1u);
    EXPECT_EQ(Field(messages.items[0]->title), kBackslashTrail);
    EXPECT_EQ(Field(messages.items[0]->content), "a\nb");

    std::vector<std::string> pairs;
    ASSERT_TRUE(ParseConfigPairs(info.config.c_str(), pairs));
    EXPECT_EQ(pairs, (std::vector<std::string>{kBackslashTrail, kZhong, "pulse", "60"}));

    Tree tree;
    ASSERT_TRUE(ParseMenuTree(info.menus.c_str(), &tree.root));
    EXPECT_EQ(Outline(tree.root), "[func]\n  [乗]\n    中 -> /a?x=\\\n");
}

// ---------------------------------------------------------------- menu entries

struct EntryCase {
    const char* name;
    std::string entry; // as the reader holds it: UTF-8 JSON
    MENU_KIND kind = MENU_FOLDER;
    std::optional<std::string> caption; // GBK
    std::string identifier;
    std::string pageAddress;
    std::string menuIcon;
    std::string toolbarIcon;
    std::optional<std::string> toolbarCaption;
    std::optional<std::string> target;
    std::string hotkey;
    std::string hotkeyTitle;
    bool toolbar = false;
    bool valid = false;
};

void PrintTo(const EntryCase& c, std::ostream* out) { *out << c.name; }

std::vector<EntryCase> EntryCases()
{
    return {
        {.name = "Command",
         .entry = R"({"menu_id":"m1","menu_title":"新建订单","menu_valid":"Y","menu_type":"web","menu_src":"/order/new",)"
                  R"("menu_ico":"http://h/s.png","menu_toolbar_ico":"http://h/l.png","menu_toolbar_title":"新建",)"
                  R"("menu_target":"open","menu_hotkey":"Ctrl+N","menu_hotkeytitle":"Ctrl+N","menu_toolbar":"Y"})",
         .kind = MENU_COMMAND,
         .caption = Gbk("新建订单"),
         .identifier = "m1",
         .pageAddress = "/order/new",
         .menuIcon = "http://h/s.png",
         .toolbarIcon = "http://h/l.png",
         .toolbarCaption = Gbk("新建"),
         .target = "open",
         .hotkey = "Ctrl+N",
         .hotkeyTitle = "Ctrl+N",
         .toolbar = true,
         .valid = true},
        {.name = "CommandWithoutAddress",
         .entry = R"({"menu_title":"A","menu_type":"web","menu_valid":"Y"})",
         .kind = MENU_COMMAND,
         .caption = "A",
         .valid = true},
        {.name = "UpperCaseWebIsSeparator",
         .entry = R"({"menu_title":"A","menu_type":"WEB","menu_src":"/a","menu_valid":"Y"})",
         .kind = MENU_SEPARATOR,
         .caption = "A",
         .valid = true},
        {.name = "OtherTypeIsSeparator", .entry = R"({"menu_type":"line"})", .kind = MENU_SEPARATOR},
        {.name = "DirIsFolder", .entry = R"({"menu_title":"F","menu_type":"dir"})", .caption = "F"},
        {.name = "EmptyTypeIsFolder", .entry = R"({"menu_title":"F","menu_type":""})", .caption = "F"},
        {.name = "MissingTypeIsFolder", .entry = R"({"menu_title":"F"})", .caption = "F"},
        {.name = "TypeOfOtherKindIsFolder", .entry = R"({"menu_type":3,"menu_src":"/a"})"},
        {.name = "FolderReadsNoCommandMembers",
         .entry = R"({"menu_id":"f","menu_type":"dir","menu_src":"/a","menu_ico":"i","menu_toolbar_ico":"t",)"
                  R"("menu_toolbar_title":"T","menu_target":"open","menu_hotkey":"h","menu_hotkeytitle":"h",)"
                  R"("menu_toolbar":"Y","menu_valid":"Y"})",
         .identifier = "f",
         .valid = true},
        {.name = "ValidNeedsExactY", .entry = R"({"menu_type":"web","menu_valid":"y","menu_toolbar":"yes"})", .kind = MENU_COMMAND},
        {.name = "ValidAsBooleanIsNotValid", .entry = R"({"menu_type":"web","menu_valid":true,"menu_toolbar":true})", .kind = MENU_COMMAND},
        {.name = "EmptyTextsGiveNone",
         .entry = R"({"menu_title":"","menu_type":"web","menu_toolbar_title":"","menu_target":""})",
         .kind = MENU_COMMAND},
        {.name = "MembersOfOtherTypesReadEmpty",
         .entry = R"({"menu_id":7,"menu_title":["x"],"menu_type":"web","menu_src":{"a":"b"},"menu_ico":null,)"
                  R"("menu_toolbar_title":1.5,"menu_target":false})",
         .kind = MENU_COMMAND},
        {.name = "NotAnObject", .entry = "42"},
        {.name = "FixedFieldsCut",
         .entry = R"({"menu_type":"web","menu_id":")" + std::string(200, 'i') + R"(","menu_src":")" + std::string(300, 's')
             + R"(","menu_ico":")" + std::string(260, 'm') + R"(","menu_toolbar_ico":")" + std::string(259, 't')
             + R"(","menu_hotkey":"Ctrl+Shift+F12","menu_hotkeytitle":")" + std::string(20, 'h') + R"("})",
         .kind = MENU_COMMAND,
         .identifier = std::string(127, 'i'),
         .pageAddress = std::string(259, 's'),
         .menuIcon = std::string(259, 'm'),
         .toolbarIcon = std::string(259, 't'),
         .hotkey = "Ctrl+Sh",
         .hotkeyTitle = std::string(15, 'h')},
        {.name = "OwnedTextsWhole",
         .entry = R"({"menu_type":"web","menu_title":")" + std::string(5000, 'c') + R"(","menu_toolbar_title":")"
             + std::string(3000, 'b') + R"(","menu_target":")" + std::string(2000, 'o') + R"("})",
         .kind = MENU_COMMAND,
         .caption = std::string(5000, 'c'),
         .toolbarCaption = std::string(3000, 'b'),
         .target = std::string(2000, 'o')},
        {.name = "GbkAddressCutInsideCharacter",
         .entry = R"({"menu_type":"web","menu_src":")" + Repeat("中", 130) + R"(","menu_hotkeytitle":"中文中文中文中文"})",
         .kind = MENU_COMMAND,
         .pageAddress = Repeat(kZhong, 129) + "\xD6",
         .hotkeyTitle = Repeat(kZhong + kWen, 3) + kZhong + "\xCE"},
    };
}

class EntryTable : public ::testing::TestWithParam<EntryCase> {};

TEST_P(EntryTable, FillsTheNode)
{
    const EntryCase& c = GetParam();
    Tree tree;
    ASSERT_TRUE(ParseMenuItem(Json::parse(c.entry), &tree.root));
    const MENU_ITEM& node = *tree.root;
    EXPECT_EQ(node.kind, c.kind);
    EXPECT_EQ(Owned(node.caption), c.caption);
    EXPECT_EQ(Field(node.identifier), c.identifier);
    EXPECT_EQ(Field(node.pageAddress), c.pageAddress);
    EXPECT_EQ(Field(node.menuIcon), c.menuIcon);
    EXPECT_EQ(Field(node.toolbarIcon), c.toolbarIcon);
    EXPECT_EQ(Owned(node.toolbarCaption), c.toolbarCaption);
    EXPECT_EQ(Owned(node.target), c.target);
    EXPECT_EQ(Field(node.hotkey), c.hotkey);
    EXPECT_EQ(Field(node.hotkeyTitle), c.hotkeyTitle);
    EXPECT_EQ(node.toolbar, c.toolbar);
    EXPECT_EQ(node.valid, c.valid);
    EXPECT_EQ(node.next, nullptr);
    EXPECT_EQ(node.children, nullptr);
}

INSTANTIATE_TEST_SUITE_P(Entries, EntryTable, ::testing::ValuesIn(EntryCases()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ParseMenuItem, RefillsTheNodeAtTheLinkKeepingACaptionThatIsNotReplaced)
{
    Tree tree;
    ASSERT_TRUE(ParseMenuItem(Json::parse(R"({"menu_title":"old","menu_type":"web","menu_src":"/a"})"), &tree.root));
    MENU_ITEM* const node = tree.root;
    ASSERT_TRUE(ParseMenuItem(Json::parse(R"({"menu_title":"","menu_type":"dir"})"), &tree.root));
    EXPECT_EQ(tree.root, node);
    EXPECT_EQ(Owned(node->caption), "old");
    EXPECT_EQ(node->kind, MENU_FOLDER);
    ASSERT_TRUE(ParseMenuItem(Json::parse(R"({"menu_title":"new"})"), &tree.root));
    EXPECT_EQ(Owned(node->caption), "new");
    EXPECT_FALSE(ParseMenuItem(Json::object(), nullptr));
}

TEST(ParseMenuItems, EmptyArrayAllocatesNothing)
{
    MENU_ITEM* link = nullptr;
    EXPECT_TRUE(ParseMenuItems(Json::array(), &link));
    EXPECT_EQ(link, nullptr);
}

// ---------------------------------------------------------------- menu tree

TEST(ParseMenuTree, ReadsADeepTreeInDocumentOrder)
{
    const std::string menus = Gbk(R"({
        "func": [
            {"menu_id": "1", "menu_title": "订单", "menu_type": "dir", "menu_valid": "Y", "children": [
                {"menu_title": "新建", "menu_type": "web", "menu_src": "/order/new", "menu_valid": "Y"},
                {"menu_type": "line"},
                {"menu_title": "查询", "menu_type": "dir", "children": [
                    {"menu_title": "按日期", "menu_type": "web", "menu_src": "/order/by-date"},
                    {"menu_title": "更多", "menu_type": "", "children": [
                        {"menu_title": "最深", "menu_type": "web", "menu_src": "/order/deepest"},
                        "not an entry"
                    ]}
                ]},
                {"menu_title": "打印", "menu_type": "web", "menu_src": "/order/print", "children": [{"menu_title": "ignored"}]}
            ]},
            {"menu_title": "运单", "menu_type": "dir"}
        ],
        "file": [{"menu_title": "导入", "menu_type": "web", "menu_src": "/import"}],
        "": [{"menu_title": "x", "menu_type": "web"}],
        "help": "not an array"
    })");
    Tree tree;
    ASSERT_TRUE(ParseMenuTree(menus.c_str(), &tree.root));
    EXPECT_EQ(Outline(tree.root),
              "[func]\n"
              "  [订单]\n"
              "    新建 -> /order/new\n"
              "    ---\n"
              "    [查询]\n"
              "      按日期 -> /order/by-date\n"
              "      [更多]\n"
              "        最深 -> /order/deepest\n"
              "        [~]\n"
              "    打印 -> /order/print\n"
              "  [运单]\n"
              "[file]\n"
              "  导入 -> /import\n"
              "[~]\n"
              "  x -> \n"
              "[help]\n");
}

TEST(ParseMenuTree, GroupsKeepDocumentOrderEvenWhenEmpty)
{
    Tree tree;
    ASSERT_TRUE(ParseMenuTree(R"({"func":[],"file":[{"menu_title":"A","menu_type":"web","menu_src":"/a"}]})", &tree.root));
    EXPECT_EQ(Outline(tree.root), "[func]\n[file]\n  A -> /a\n");
    EXPECT_EQ(tree.root->children, nullptr);
}

TEST(ParseMenuTree, EmptyTextLeavesOneEmptyNode)
{
    for (const char* text : {static_cast<const char*>(nullptr), ""}) {
        Tree tree;
        EXPECT_FALSE(ParseMenuTree(text, &tree.root));
        ASSERT_NE(tree.root, nullptr);
        EXPECT_EQ(Outline(tree.root), "[~]\n");
    }
}

TEST(ParseMenuTree, UnreadableTextStillAnswersTrueWithOneEmptyNode)
{
    for (const char* text : {"{", R"({"func":[],"func":[]})", "[]"}) {
        Tree tree;
        EXPECT_TRUE(ParseMenuTree(text, &tree.root)) << text;
        EXPECT_EQ(Outline(tree.root), "[~]\n") << text;
    }
}

TEST(ParseMenuTree, ReplacesAnEarlierTree)
{
    Tree tree;
    ASSERT_TRUE(ParseMenuTree(R"({"func":[{"menu_title":"A"}],"file":[]})", &tree.root));
    ASSERT_TRUE(ParseMenuTree(R"({"help":[{"menu_type":"x"}]})", &tree.root));
    EXPECT_EQ(Outline(tree.root), "[help]\n  ---\n");
}

TEST(ParseMenuGroups, FailsOnAbsentEmptyOrUnreadableText)
{
    Tree tree;
    EXPECT_FALSE(ParseMenuGroups(nullptr, &tree.root));
    EXPECT_FALSE(ParseMenuGroups("", &tree.root));
    EXPECT_FALSE(ParseMenuGroups(R"([{"func":[]}])", &tree.root));
    EXPECT_FALSE(ParseMenuGroups(R"({"func":[]})", nullptr));
    EXPECT_EQ(tree.root, nullptr);
    EXPECT_TRUE(ParseMenuGroups("{}", &tree.root));
    EXPECT_EQ(tree.root, nullptr);
}

// ---------------------------------------------------------------- messages

struct MessageFields {
    std::string title;
    std::string type;
    std::string content;
    std::string url;
    bool operator==(const MessageFields&) const = default;
};

void PrintTo(const MessageFields& m, std::ostream* out)
{
    *out << "{" << m.title << "|" << m.type << "|" << m.content << "|" << m.url << "}";
}

struct MessagesCase {
    const char* name;
    std::string text; // GBK
    bool readable = true;
    std::vector<MessageFields> items;
};

void PrintTo(const MessagesCase& c, std::ostream* out) { *out << c.name; }

std::vector<MessagesCase> MessagesCases()
{
    return {
        {.name = "ObjectsInOrder",
         .text = Gbk(R"([{"type":"1","title":"到货","content":"运单已到","url":"http://h/w"},{"title":"T2"}])"),
         .items = {{Gbk("到货"), "1", Gbk("运单已到"), "http://h/w"}, {"T2", "", "", ""}}},
        {.name = "NumberAndStringGiveEmptyItems", .text = R"([5,"text"])", .items = {{}, {}}},
        {.name = "MembersOfOtherTypesReadEmpty",
         .text = R"([{"title":5,"type":true,"content":null,"url":[]}])",
         .items = {{}}},
        {.name = "FieldsCut",
         .text = R"([{"title":")" + std::string(200, 't') + R"(","type":")" + std::string(128, 'y') + R"(","content":")"
             + std::string(3000, 'c') + R"(","url":")" + std::string(1100, 'u') + R"("}])",
         .items = {{std::string(127, 't'), std::string(127, 'y'), std::string(2055, 'c'), std::string(1023, 'u')}}},
        {.name = "GbkContentCutInsideCharacter",
         .text = R"([{"content":")" + Repeat(kZhong, 1028) + R"(","title":"a)" + Repeat(kWen, 63) + R"("}])",
         .items = {{"a" + Repeat(kWen, 63), "", Repeat(kZhong, 1027) + "\xD6", ""}}},
        {.name = "EmptyArray", .text = "[]"},
        {.name = "ObjectIsNoList", .text = R"({"title":"x"})", .readable = false},
        {.name = "EmptyText", .text = "", .readable = false},
        {.name = "TrailingComma", .text = "[1,]", .readable = false},
        {.name = "SecondValueAfterward", .text = "[] []", .readable = false},
        {.name = "NameRepeated", .text = R"([{"title":"a","title":"b"}])", .readable = false},
    };
}

class MessagesTable : public ::testing::TestWithParam<MessagesCase> {};

TEST_P(MessagesTable, AppendItems)
{
    const MessagesCase& c = GetParam();
    Messages messages;
    messages.items.push_back(new MESSAGE_ITEM{});
    EXPECT_EQ(ParseMessages(c.text.c_str(), messages.items), c.readable);
    ASSERT_EQ(messages.items.size(), 1 + c.items.size());
    for (std::size_t i = 0; i < c.items.size(); ++i) {
        const MESSAGE_ITEM& item = *messages.items[i + 1];
        EXPECT_EQ((MessageFields{Field(item.title), Field(item.type), Field(item.content), Field(item.url)}), c.items[i])
            << "item " << i;
    }
}

INSTANTIATE_TEST_SUITE_P(Messages, MessagesTable, ::testing::ValuesIn(MessagesCases()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(FreeMessages, ReleasesAndEmptiesTheList)
{
    std::vector<MESSAGE_ITEM*> items;
    ASSERT_TRUE(ParseMessages("[{},{},{}]", items));
    ASSERT_EQ(items.size(), 3u);
    FreeMessages(items);
    EXPECT_TRUE(items.empty());
    std::vector<MESSAGE_ITEM*> none;
    EXPECT_FALSE(ParseMessages(nullptr, none));
    EXPECT_TRUE(none.empty());
}

// ---------------------------------------------------------------- version notice

TEST(ParseVersionInfo, FillsAndCutsTheFields)
{
    VERSION_INFO info;
    const std::string text = R"({"content":")" + Repeat(kZhong, 1100) + R"(","url":")" + std::string(300, 'u')
        + R"(","number":")" + std::string(40, '1') + R"(","extra":1})";
    ASSERT_TRUE(ParseVersionInfo(text.c_str(), &info));
    EXPECT_EQ(Field(info.content), Repeat(kZhong, 1027) + "\xD6");
    EXPECT_EQ(Field(info.url), std::string(259, 'u'));
    EXPECT_EQ(Field(info.number), std::string(31, '1'));

    VERSION_INFO other;
    ASSERT_TRUE(ParseVersionInfo(R"({"number":1.2,"url":"http://h/s.exe"})", &other));
    EXPECT_EQ(Field(other.number), "");
    EXPECT_EQ(Field(other.url), "http://h/s.exe");
}

TEST(ParseVersionInfo, FailsOnAbsentArgumentsOrUnreadableText)
{
    VERSION_INFO info;
    std::strcpy(info.number, "kept");
    EXPECT_FALSE(ParseVersionInfo(nullptr, &info));
    EXPECT_FALSE(ParseVersionInfo("", &info));
    EXPECT_FALSE(ParseVersionInfo(R"(["number"])", &info));
    EXPECT_FALSE(ParseVersionInfo(R"({"number":"1","number":"2"})", &info));
    EXPECT_FALSE(ParseVersionInfo(R"({"number":"1"})", nullptr));
    EXPECT_EQ(Field(info.number), "kept");
}

// ---------------------------------------------------------------- config pairs

TEST(ParseConfigPairs, AppendsKeysAndTextValuesInDocumentOrder)
{
    std::vector<std::string> pairs{"earlier", "pair"};
    const std::string text = Gbk(R"({"main":"http://h/main","pulse":60,"query":"q","flag":true,"none":null,)"
                                 R"("nested":{"a":"b"},"list":["x"],"中文":"值","half":1.5,"minus":-3})");
    ASSERT_TRUE(ParseConfigPairs(text.c_str(), pairs));
    EXPECT_EQ(pairs, (std::vector<std::string>{"earlier", "pair", "main", "http://h/main", "pulse", "60", "query", "q",
                                               "flag", "", "none", "", "nested", "", "list", "", Gbk("中文"), Gbk("值"),
                                               "half", "1.5", "minus", "-3"}));
}

TEST(ParseConfigPairs, FailsOnUnreadableTextLeavingTheList)
{
    std::vector<std::string> pairs{"a", "b"};
    for (const char* text : {static_cast<const char*>(nullptr), "", "[]", R"({"pulse":"1","pulse":"2"})", R"({"a":"\q"})"})
        EXPECT_FALSE(ParseConfigPairs(text, pairs)) << (text ? text : "(null)");
    EXPECT_TRUE(ParseConfigPairs("{}", pairs));
    EXPECT_EQ(pairs, (std::vector<std::string>{"a", "b"}));
}

// ---------------------------------------------------------------- hostile replies

std::string NestedArrays(std::size_t depth)
{
    return std::string(depth, '[') + std::string(depth, ']');
}

TEST(HostileReplies, NestingUpToTheLimitIsReadBeyondItIsNot)
{
    // The reply object is the first level.
    const auto reply = [](std::size_t arrays) {
        return R"({"result":true,"config":{"deep":)" + NestedArrays(arrays) + "}}";
    };
    REPLY_INFO info;
    ASSERT_TRUE(ParseReply(reply(ReplyJson::kMaxNesting - 2).c_str(), &info));
    EXPECT_TRUE(SameJson(info.config, R"({"deep":)" + NestedArrays(ReplyJson::kMaxNesting - 2) + "}"));
    std::vector<std::string> pairs;
    EXPECT_TRUE(ParseConfigPairs(info.config.c_str(), pairs));
    EXPECT_FALSE(ParseReply(reply(ReplyJson::kMaxNesting - 1).c_str(), &info));
}

TEST(HostileReplies, MenusAsDeepAsTheLimitAllowsAreBuiltAndFreed)
{
    // Reply, menus and group take three levels, each menu level two more.
    const std::size_t levels = (ReplyJson::kMaxNesting - 2) / 2;
    const std::string reply = R"({"result":true,"menus":)" + NestedMenus(levels) + "}";
    REPLY_INFO info;
    ASSERT_TRUE(ParseReply(reply.c_str(), &info));
    Tree tree;
    ASSERT_TRUE(ParseMenuTree(info.menus.c_str(), &tree.root));
    EXPECT_EQ(CountAndDepth(tree.root), std::make_pair(levels + 1, levels + 1));

    const std::string tooDeep = R"({"result":true,"menus":)" + NestedMenus(levels + 1) + "}";
    EXPECT_FALSE(ParseReply(tooDeep.c_str(), &info));
}

TEST(HostileReplies, MenusThousandsDeepAreRefusedCleanly)
{
    const std::string menus = NestedMenus(5000);
    REPLY_INFO info;
    EXPECT_FALSE(ParseReply((R"({"result":true,"menus":)" + menus + "}").c_str(), &info));
    Tree tree;
    EXPECT_TRUE(ParseMenuTree(menus.c_str(), &tree.root));
    EXPECT_EQ(Outline(tree.root), "[~]\n");
    std::vector<MESSAGE_ITEM*> items;
    EXPECT_FALSE(ParseMessages(std::string(1000000, '[').c_str(), items));
    EXPECT_TRUE(items.empty());
}

// Entries handed over already parsed are not bound by the nesting limit; they are bound
// by the node budget, and neither reading nor freeing them recurses per level.
TEST(HostileReplies, EntryChainsAsLongAsTheNodeBudgetAreReadAndFreed)
{
    const auto chain = [](std::size_t length) {
        Json entries = Json::array();
        Json* level = &entries;
        for (std::size_t i = 0; i < length; ++i) {
            Json& entry = level->emplace_back(Json::object());
            entry["menu_type"] = "dir";
            level = &(entry["children"] = Json::array());
        }
        return entries;
    };
    Tree tree;
    EXPECT_TRUE(ParseMenuItems(chain(kMaxMenuNodes), &tree.root));
    EXPECT_EQ(CountAndDepth(tree.root), std::make_pair(kMaxMenuNodes, kMaxMenuNodes));
    FreeMenuTree(&tree.root);
    EXPECT_EQ(tree.root, nullptr);

    EXPECT_FALSE(ParseMenuItems(chain(kMaxMenuNodes + 1), &tree.root));
    EXPECT_EQ(CountAndDepth(tree.root), std::make_pair(kMaxMenuNodes, kMaxMenuNodes));
}

TEST(HostileReplies, TinyElementsStopAtTheBudgets)
{
    std::string list = "[0";
    for (std::size_t i = 1; i < 1000000; ++i)
        list += ",0";
    list += "]";

    Messages messages;
    EXPECT_FALSE(ParseMessages(list.c_str(), messages.items));
    EXPECT_EQ(messages.items.size(), kMaxMessages);

    Tree tree;
    EXPECT_TRUE(ParseMenuTree((R"({"func":)" + list + R"(,"file":[]})").c_str(), &tree.root));
    EXPECT_EQ(CountAndDepth(tree.root).first, kMaxMenuNodes);
}

TEST(HostileReplies, MultiMegabyteReplyIsRead)
{
    std::string messages = "[";
    for (std::size_t i = 0; i < kMaxMessages; ++i)
        messages += std::string(i ? "," : "") + R"({"title":"T)" + std::to_string(i) + R"(","content":")" + Repeat(kZhong, 2000) + R"("})";
    messages += "]";
    std::string config = "{";
    for (std::size_t i = 0; i < 100000; ++i)
        config += std::string(i ? ",\"key" : "\"key") + std::to_string(i) + R"(":"value")";
    config += "}";
    const std::string reply = R"({"result":true,"messages":)" + messages + R"(,"config":)" + config + "}";
    ASSERT_GT(reply.size(), 5u * 1024 * 1024);

    REPLY_INFO info;
    ASSERT_TRUE(ParseReply(reply.c_str(), &info));
    Messages items;
    ASSERT_TRUE(ParseMessages(info.messages.c_str(), items.items));
    ASSERT_EQ(items.items.size(), kMaxMessages);
    EXPECT_EQ(Field(items.items.back()->title), "T" + std::to_string(kMaxMessages - 1));
    EXPECT_EQ(Field(items.items.back()->content), Repeat(kZhong, 1027) + "\xD6");
    std::vector<std::string> pairs;
    ASSERT_TRUE(ParseConfigPairs(info.config.c_str(), pairs));
    ASSERT_EQ(pairs.size(), 200000u);
    EXPECT_EQ(pairs[199998], "key99999");

    // One repeated name among all of them still makes the document unreadable.
    const std::string repeated = config.substr(0, config.size() - 1) + R"(,"key5":"again"})";
    EXPECT_FALSE(ParseConfigPairs(repeated.c_str(), pairs));
}

TEST(HostileReplies, TextBeyondTheSizeLimitIsRefused)
{
    const std::string head = R"({"result":true,"remark":")";
    const std::string tail = R"("})";
    std::string reply = head + std::string(ReplyJson::kMaxTextBytes - head.size() - tail.size(), 'r') + tail;
    REPLY_INFO info;
    EXPECT_TRUE(ParseReply(reply.c_str(), &info));
    reply.insert(head.size(), "r");
    REPLY_INFO refused;
    EXPECT_FALSE(ParseReply(reply.c_str(), &refused));
    EXPECT_EQ(Field(refused.remark), "");
}

} // namespace
