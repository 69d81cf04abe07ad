/*
 * Runs the reply parsers over JSON text and compares the records they fill. ParseReply comes
 * first: it yields plain texts and keeps the nested documents as JSON text, which
 * ParseVersionInfo, ParseMessages, ParseConfigPairs and ParseMenuTree then read. Tables of named
 * cases cover replies, menu entries and message lists; separate tests cover trees, pairs and the
 * limits on nesting, size and element count. Many tests fill the output beforehand, since the
 * parsers differ in whether they replace it, append to it or leave it alone on failure.
 */
#include "protocol/ConfigPairs.h"
#include "protocol/MenuItem.h"
#include "protocol/MessageItem.h"
#include "protocol/ReplyInfo.h"
#include "protocol/ReplyJson.h"
#include "protocol/ReplyLimits.h"
#include "protocol/VersionInfo.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace {

using Json = nlohmann::ordered_json;
using ReplyLimits::kMaxAddressBytes;
using ReplyLimits::kMaxMessageBytes;
using ReplyLimits::kMaxNameBytes;

// Characters that the old code page could not store, each a different UTF-8 length, and
// one whose GBK form ends in a backslash byte.
const std::string kBeyondGbk = "𠀀䶮😀naïve Ωμέγα ½";
// Its UTF-8 bytes contain no backslash, so a parser working on UTF-8 sees the closing quote right
// after it; read as GBK, the trail byte would escape that quote.
const std::string kBackslashTrail = "乗";

// The count is of units, not bytes: Repeat("中", 2000) gives 6000 bytes, as that character takes
// three in UTF-8. The limit cases therefore divide a byte limit by 3 to get their count.
std::string Repeat(const std::string& unit, std::size_t count)
{
    std::string out;
    out.reserve(unit.size() * count);
    for (std::size_t i = 0; i < count; ++i)
        out += unit;
    return out;
}

// The same JSON values with members and elements in the same order; spacing is free.
::testing::AssertionResult SameJson(const std::string& actual, const std::string& expected)
{
    // An empty text means that no document was kept, so it matches just another empty text, and
    // "{}" counts as a difference. This must be settled before the parse below, which throws on an
    // empty expected text.
    if (expected.empty() || actual.empty()) {
        if (actual == expected)
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "got \"" << actual << "\", expected \"" << expected << "\"";
    }
    const Json actualValue = Json::parse(actual, nullptr, false);
    const Json expectedValue = Json::parse(expected);
    if (!actualValue.is_discarded() && actualValue == expectedValue)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "got " << actual << ", expected " << expected;
}

// One line per node, depth-first: "[caption]" folder, "---" separator, "caption -> page"
// command, indented by depth; "~" for an empty caption.
std::string Outline(const std::vector<MENU_ITEM>& nodes, int depth = 0)
{
    std::string out;
    for (const MENU_ITEM& node : nodes) {
        out += std::string(depth * 2, ' ');
        const std::string caption = node.caption.empty() ? "~" : node.caption;
        if (node.kind == MENU_FOLDER)
            out += "[" + caption + "]";
        else if (node.kind == MENU_SEPARATOR)
            out += "---";
        else
            out += caption + " -> " + node.pageAddress;
        out += "\n";
        // Children are printed for every kind of node, so a command that kept some would show up
        // as extra lines. The recursion goes one call deeper per level, so trees near the limits
        // are measured with CountAndDepth instead.
        out += Outline(node.children, depth + 1);
    }
    return out;
}

// Nodes and deepest level of a tree, walked without recursion (trees here may be deep).
std::pair<std::size_t, std::size_t> CountAndDepth(const std::vector<MENU_ITEM>& root)
{
    std::size_t count = 0;
    std::size_t deepest = 0;
    // Each element pairs a sibling list with its level, the root list being level 1; an empty tree
    // gives {0, 0}. The pointers refer into the caller's tree, which must not change during the
    // walk.
    std::vector<std::pair<const std::vector<MENU_ITEM>*, std::size_t>> pending{{&root, 1}};
    while (!pending.empty()) {
        // Copied out before the pop, as the push_back below may move the stack's storage. Taking
        // the last list first leaves document order, which affects neither the count nor the
        // maximum.
        auto [nodes, depth] = pending.back();
        pending.pop_back();
        for (const MENU_ITEM& node : *nodes) {
            ++count;
            deepest = std::max(deepest, depth);
            if (!node.children.empty())
                pending.push_back({&node.children, depth + 1});
        }
    }
    return {count, deepest};
}

// A menus object with one "func" group whose entries nest `levels` deep, the innermost a
// command.
std::string NestedMenus(std::size_t levels)
{
    // Opens levels - 1 folders, adds the innermost command, then closes as many folders. For 2
    // levels each loop runs once, giving func with folder L1 around command L2. Counting the outer
    // object, the text nests 2 * levels + 1 deep, since the innermost entry has no children array.
    std::string text = R"({"func":)";
    for (std::size_t level = 1; level < levels; ++level)
        text += R"([{"menu_title":"L)" + std::to_string(level) + R"(","menu_type":"dir","children":)";
    text += R"([{"menu_title":"L)" + std::to_string(levels) + R"(","menu_type":"web","menu_src":"/deep"}])";
    for (std::size_t level = 1; level < levels; ++level)
        text += "}]";
    return text + "}";
}

// A JSON string member holding text.
std::string Member(const char* name, const std::string& text) { return "\"" + std::string(name) + "\":\"" + text + "\""; }

// ---------------------------------------------------------------- ParseReply

struct ReplyCase {
    // Becomes part of the test's name at the instantiation, so it must be unique in the table and
    // hold just letters, digits and underscores. The cases name the members they set, and C++
    // wants those in declaration order, so moving a field here means reordering the cases.
    const char* name;
    std::string text;
    bool readable = true;
    // The defaults are expectations too: a case that leaves a field out still asserts that it is
    // false or empty, unless readable is false.
    bool result = false;
    std::string sid;
    std::string remark;
    // Expected just when result is false: LoginAccepted sends a code and expects none. bgimg and
    // the four documents work the other way round and are dropped from a refused reply.
    std::string code;
    std::string bgimg;
    std::string cbsvers; // documents written back; empty when none
    std::string messages;
    std::string config;
    std::string menus;
};

void PrintTo(const ReplyCase& c, std::ostream* out) { *out << c.name; }

std::vector<ReplyCase> ReplyCases()
{
    // A reply is accepted just when result is the JSON value true; the string "true" or the number
    // 1 reads as false without making the reply unreadable. A text member of another type likewise
    // reads as empty. Unreadable here are broken JSON, ill-formed UTF-8, a root that is no object,
    // a name repeated at any depth, and a text over its limit when that member is read.
    return {
        {.name = "LoginAccepted",
         .text = R"({"result":true,"sid":"S-1","remark":"欢迎","bgimg":"http://h/bg.jpg","code":"unused",)"
                 R"("cbsvers":{"number":"1.17.3","url":"http://h/setup.exe","content":"新版本"},)"
                 R"("messages":[{"type":"1","title":"通知"},7],"config":{"main":"http://h/main","pulse":60},)"
                 R"("menus":{"func":[{"menu_title":"订单","menu_type":"dir","children":[]}],"file":[]},"extra":[1,{}]})",
         .result = true,
         .sid = "S-1",
         .remark = "欢迎",
         .bgimg = "http://h/bg.jpg",
         .cbsvers = R"({"number":"1.17.3","url":"http://h/setup.exe","content":"新版本"})",
         .messages = R"([{"type":"1","title":"通知"},7])",
         .config = R"({"main":"http://h/main","pulse":60})",
         .menus = R"({"func":[{"menu_title":"订单","menu_type":"dir","children":[]}],"file":[]})"},
        {.name = "EmptyMenusObject", .text = R"({"result":true,"menus":{}})", .result = true},
        {.name = "ResultAsStringIsFalse",
         .text = R"({"result":"true","code":"E7","bgimg":"b","menus":{"func":[]}})",
         .code = "E7"},
        {.name = "ResultAsNumberIsFalse", .text = R"({"result":1,"code":"E8"})", .code = "E8"},
        {.name = "ResultMissingIsFalse", .text = R"({"sid":"s"})", .sid = "s"},
        {.name = "RefusedReplyKeepsNoDocuments",
         .text = R"({"result":false,"sid":"s","remark":"密码错误","code":"E1","bgimg":"b","messages":[{}],)"
                 R"("config":{"a":"b"},"menus":{"file":[]},"cbsvers":{"number":"1"}})",
         .sid = "s",
         .remark = "密码错误",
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
        {.name = "UnicodeEscapeAccepted", .text = R"({"remark":"\u4e2d\u6587A"})", .remark = "中文A"},
        {.name = "CharactersBeyondGbkKept",
         .text = R"({"result":true,"remark":")" + kBeyondGbk + R"(","sid":"s","bgimg":"http://h/)" + kBeyondGbk
             + R"(.png","menus":{")" + kBeyondGbk + R"(":[]}})",
         .result = true,
         .sid = "s",
         .remark = kBeyondGbk,
         .bgimg = "http://h/" + kBeyondGbk + ".png",
         .menus = R"({")" + kBeyondGbk + R"(":[]})"},
        {.name = "SurrogatePairEscapeIsOneCharacter", .text = R"({"remark":"\ud83d\ude00"})", .remark = "😀"},
        {.name = "LoneSurrogateEscapesBecomeReplacementCharacters",
         .text = R"({"remark":"|\ud800|\udc00|\ud800\u0041","sid":"s"})",
         .sid = "s",
         .remark = "|\uFFFD|\uFFFD|\uFFFDA"},
        {.name = "GbkBackslashTrailCharacterBeforeQuote",
         .text = R"({"result":true,"remark":")" + kBackslashTrail + R"(","sid":"s","menus":{")" + kBackslashTrail
             + R"(":[{"menu_title":"x)" + kBackslashTrail + R"("}]}})",
         .result = true,
         .sid = "s",
         .remark = kBackslashTrail,
         .menus = R"({")" + kBackslashTrail + R"(":[{"menu_title":"x)" + kBackslashTrail + R"("}]})"},
        // Limits count bytes; a value at its limit is taken whole, one byte more is refused.
        {.name = "BgimgAtItsLimit",
         .text = R"({"result":true,"bgimg":")" + std::string(kMaxAddressBytes, 'b') + R"("})",
         .result = true,
         .bgimg = std::string(kMaxAddressBytes, 'b')},
        {.name = "BgimgBeyondItsLimit",
         .text = R"({"result":true,"bgimg":")" + std::string(kMaxAddressBytes + 1, 'b') + R"("})",
         .readable = false},
        {.name = "BgimgOfARefusedReplyIsNotRead",
         .text = R"({"result":false,"bgimg":")" + std::string(kMaxAddressBytes + 1, 'b') + R"("})"},
        {.name = "RemarkAtItsLimitInWholeCharacters",
         .text = R"({"remark":")" + Repeat("中", kMaxMessageBytes / 3) + R"("})",
         .remark = Repeat("中", kMaxMessageBytes / 3)},
        {.name = "RemarkBeyondItsLimit",
         .text = R"({"remark":")" + Repeat("中", kMaxMessageBytes / 3) + "ab" + R"("})",
         .readable = false},
        {.name = "SidAtItsLimit", .text = R"({"sid":")" + std::string(kMaxNameBytes, 's') + R"("})", .sid = std::string(kMaxNameBytes, 's')},
        {.name = "SidBeyondItsLimit", .text = R"({"sid":")" + std::string(kMaxNameBytes + 1, 's') + R"("})", .readable = false},
        {.name = "CodeBeyondItsLimit",
         .text = R"({"result":false,"code":")" + std::string(kMaxNameBytes + 1, 'c') + R"("})",
         .readable = false},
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
        {.name = "BackslashBeforeMultiByteCharacter", .text = "{\"remark\":\"\\中\"}", .readable = false},
        {.name = "IllFormedUtf8", .text = "{\"remark\":\"ab\xB1\",\"sid\":\"s\"}", .readable = false},
        {.name = "GbkBytes", .text = "{\"remark\":\"\xD6\xD0\xCE\xC4\"}", .readable = false},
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
        // These three get values unlike a fresh record's, so clearing the record on failure would
        // be noticed. remark is left empty, so a text stored before the failure was found would be
        // noticed as well.
        info.result = true;
        info.sid = "before";
        info.menus = "{}";
        EXPECT_FALSE(ParseReply(c.text, info));
        EXPECT_TRUE(info.result);
        EXPECT_EQ(info.sid, "before");
        EXPECT_EQ(info.remark, "");
        EXPECT_EQ(info.menus, "{}");
        return;
    }
    ASSERT_TRUE(ParseReply(c.text, info));
    EXPECT_EQ(info.result, c.result);
    EXPECT_EQ(info.sid, c.sid);
    EXPECT_EQ(info.remark, c.remark);
    EXPECT_EQ(info.code, c.code);
    EXPECT_EQ(info.bgimg, c.bgimg);
    // The kept documents are compared as values because their spacing may differ from the table's;
    // the texts above must match byte for byte.
    EXPECT_TRUE(SameJson(info.cbsvers, c.cbsvers));
    EXPECT_TRUE(SameJson(info.messages, c.messages));
    EXPECT_TRUE(SameJson(info.config, c.config));
    EXPECT_TRUE(SameJson(info.menus, c.menus));
}

INSTANTIATE_TEST_SUITE_P(Replies, ReplyTable, ::testing::ValuesIn(ReplyCases()),
                         [](const auto& info) { return std::string(info.param.name); });

// The login flow: each document kept by ParseReply is read again by its own operation,
// characters beyond GBK and escaped texts included.
TEST(ParseReply, KeptDocumentsReadBackByTheirOwnOperations)
{
    // Each document is parsed twice: ParseReply reads it and writes it out again, then its own
    // parser reads that text. Quotes, backslashes and line breaks must be escaped anew in between,
    // or the second parse would fail or change the text: a\"b in the reply has to arrive in
    // version.url as a"b.
    const std::string reply = R"({"result":true,)"
        R"("cbsvers":{"number":"2.0.1","url":"http://h/a\"b.exe","content":")" + kBeyondGbk + R"("},)"
        R"("messages":[{"type":"t","title":")" + kBeyondGbk + R"(","content":"a\nb","url":"u"}],)"
        R"("config":{")" + kBackslashTrail + R"(":")" + kBeyondGbk + R"(","pulse":"60"},)"
        R"("menus":{"func":[{"menu_title":")" + kBeyondGbk + R"(","menu_type":"dir","children":[)"
        R"({"menu_title":"\u4e2d\ud83d\ude00","menu_type":"web","menu_src":"/a?x=\\"}]}]}})";
    REPLY_INFO info;
    ASSERT_TRUE(ParseReply(reply, info));

    VERSION_INFO version;
    ASSERT_TRUE(ParseVersionInfo(info.cbsvers, version));
    EXPECT_EQ(version.number, "2.0.1");
    EXPECT_EQ(version.url, "http://h/a\"b.exe");
    EXPECT_EQ(version.content, kBeyondGbk);

    std::vector<MESSAGE_ITEM> messages;
    ASSERT_TRUE(ParseMessages(info.messages, messages));
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].title, kBeyondGbk);
    EXPECT_EQ(messages[0].content, "a\nb");

    std::vector<std::string> pairs;
    ASSERT_TRUE(ParseConfigPairs(info.config, pairs));
    // The list is flat, a key followed by its value, so two members give four strings. Sorting by
    // bytes would put "pulse" first, so this also shows that document order is kept.
    EXPECT_EQ(pairs, (std::vector<std::string>{kBackslashTrail, kBeyondGbk, "pulse", "60"}));

    std::vector<MENU_ITEM> groups;
    ASSERT_TRUE(ParseMenuTree(info.menus, groups));
    EXPECT_EQ(Outline(groups), "[func]\n  [" + kBeyondGbk + "]\n    中😀 -> /a?x=\\\n");
}

// ---------------------------------------------------------------- menu entries

struct EntryCase {
    const char* name;
    std::string entry;
    // False means that ParseMenuItem returns no node at all. A member of the wrong type, or an
    // entry that is no object, still gives a node.
    bool readable = true;
    MENU_KIND kind = MENU_FOLDER;
    std::string caption;
    std::string identifier;
    std::string pageAddress;
    std::string menuIcon;
    std::string toolbarIcon;
    std::string toolbarCaption;
    std::string target;
    std::string hotkey;
    std::string hotkeyTitle;
    // True just for the exact text "Y"; "yes" or the JSON value true gives false. A folder's
    // menu_toolbar is not read, whereas menu_valid is read for all three kinds.
    bool toolbar = false;
    bool valid = false;
};

void PrintTo(const EntryCase& c, std::ostream* out) { *out << c.name; }

// A command entry with one more member.
std::string CommandWith(const char* name, const std::string& text)
{
    // Member inserts its text unescaped, so text passed here must already be valid inside a JSON
    // string.
    return R"({"menu_type":"web",)" + Member(name, text) + "}";
}

std::vector<EntryCase> EntryCases()
{
    // The type is matched exactly: "web" is a command; "dir" or an empty, absent or non-string
    // type is a folder; other text such as "WEB" or "line" is a separator. A folder does not read
    // the command members, which is why an overlong menu_src leaves it readable.
    // AddressBeyondItsLimit shows that bytes are counted: its 1366 characters of three bytes make
    // 4098 bytes.
    return {
        {.name = "Command",
         .entry = R"({"menu_id":"m1","menu_title":"新建订单","menu_valid":"Y","menu_type":"web","menu_src":"/order/new",)"
                  R"("menu_ico":"http://h/s.png","menu_toolbar_ico":"http://h/l.png","menu_toolbar_title":"新建",)"
                  R"("menu_target":"open","menu_hotkey":"Ctrl+N","menu_hotkeytitle":"Ctrl+N","menu_toolbar":"Y"})",
         .kind = MENU_COMMAND,
         .caption = "新建订单",
         .identifier = "m1",
         .pageAddress = "/order/new",
         .menuIcon = "http://h/s.png",
         .toolbarIcon = "http://h/l.png",
         .toolbarCaption = "新建",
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
        {.name = "FolderIgnoresLongCommandMembers",
         .entry = R"({"menu_type":"dir",)" + Member("menu_src", std::string(kMaxAddressBytes + 1, 's')) + "}"},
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
        {.name = "CharactersBeyondGbkKept",
         .entry = R"({"menu_type":"web",)" + Member("menu_title", kBeyondGbk) + ","
             + Member("menu_src", "/p?q=" + kBeyondGbk) + "," + Member("menu_toolbar_title", kBeyondGbk) + "}",
         .kind = MENU_COMMAND,
         .caption = kBeyondGbk,
         .pageAddress = "/p?q=" + kBeyondGbk,
         .toolbarCaption = kBeyondGbk},
        {.name = "TextsAtTheirLimits",
         .entry = R"({"menu_type":"web",)" + Member("menu_id", std::string(kMaxNameBytes, 'i')) + ","
             + Member("menu_src", std::string(kMaxAddressBytes, 's')) + ","
             + Member("menu_ico", std::string(kMaxAddressBytes, 'm')) + ","
             + Member("menu_toolbar_ico", std::string(kMaxAddressBytes, 't')) + ","
             + Member("menu_hotkey", "Ctrl+Shift+F12") + "," + Member("menu_hotkeytitle", std::string(kMaxNameBytes, 'h'))
             + "," + Member("menu_title", std::string(kMaxMessageBytes, 'c')) + "}",
         .kind = MENU_COMMAND,
         .caption = std::string(kMaxMessageBytes, 'c'),
         .identifier = std::string(kMaxNameBytes, 'i'),
         .pageAddress = std::string(kMaxAddressBytes, 's'),
         .menuIcon = std::string(kMaxAddressBytes, 'm'),
         .toolbarIcon = std::string(kMaxAddressBytes, 't'),
         .hotkey = "Ctrl+Shift+F12",
         .hotkeyTitle = std::string(kMaxNameBytes, 'h')},
        {.name = "AddressBeyondItsLimit", .entry = CommandWith("menu_src", Repeat("中", 1366)), .readable = false},
        {.name = "MenuIconBeyondItsLimit", .entry = CommandWith("menu_ico", std::string(kMaxAddressBytes + 1, 'm')), .readable = false},
        {.name = "ToolbarIconBeyondItsLimit",
         .entry = CommandWith("menu_toolbar_ico", std::string(kMaxAddressBytes + 1, 't')),
         .readable = false},
        {.name = "IdentifierBeyondItsLimit", .entry = CommandWith("menu_id", std::string(kMaxNameBytes + 1, 'i')), .readable = false},
        {.name = "HotkeyTitleBeyondItsLimit",
         .entry = CommandWith("menu_hotkeytitle", std::string(kMaxNameBytes + 1, 'h')),
         .readable = false},
        {.name = "CaptionBeyondItsLimit", .entry = CommandWith("menu_title", std::string(kMaxMessageBytes + 1, 'c')), .readable = false},
        {.name = "TargetBeyondItsLimit", .entry = CommandWith("menu_target", std::string(kMaxNameBytes + 1, 'o')), .readable = false},
    };
}

class EntryTable : public ::testing::TestWithParam<EntryCase> {};

TEST_P(EntryTable, FillsTheNode)
{
    const EntryCase& c = GetParam();
    // Json::parse throws on malformed text, so the table's entries must be valid JSON; the reading
    // of an already parsed value is what is tested.
    const std::optional<MENU_ITEM> read = ParseMenuItem(Json::parse(c.entry));
    ASSERT_EQ(read.has_value(), c.readable);
    if (!read)
        return;
    const MENU_ITEM& node = *read;
    EXPECT_EQ(node.kind, c.kind);
    EXPECT_EQ(node.caption, c.caption);
    EXPECT_EQ(node.identifier, c.identifier);
    EXPECT_EQ(node.pageAddress, c.pageAddress);
    EXPECT_EQ(node.menuIcon, c.menuIcon);
    EXPECT_EQ(node.toolbarIcon, c.toolbarIcon);
    EXPECT_EQ(node.toolbarCaption, c.toolbarCaption);
    EXPECT_EQ(node.target, c.target);
    EXPECT_EQ(node.hotkey, c.hotkey);
    EXPECT_EQ(node.hotkeyTitle, c.hotkeyTitle);
    EXPECT_EQ(node.toolbar, c.toolbar);
    EXPECT_EQ(node.valid, c.valid);
    EXPECT_TRUE(node.children.empty());
}

INSTANTIATE_TEST_SUITE_P(Entries, EntryTable, ::testing::ValuesIn(EntryCases()),
                         [](const auto& info) { return std::string(info.param.name); });

// An entry over a limit is left out with everything below it; its siblings stay.
TEST(ParseMenuItems, AnEntryOverALimitIsLeftOutWithItsChildren)
{
    const Json items = Json::parse(R"([{"menu_title":"A","menu_type":"web","menu_src":"/a"},)"
                                   R"({"menu_title":"F","menu_type":"dir",)" + Member("menu_id", std::string(kMaxNameBytes + 1, 'i'))
                                   + R"(,"children":[{"menu_title":"inside","menu_type":"web","menu_src":"/in"}]},)"
                                     R"({"menu_title":"B","menu_type":"web",)"
                                   + Member("menu_src", std::string(kMaxAddressBytes + 1, 's'))
                                   + R"(},{"menu_title":"C","menu_type":"web","menu_src":"/c"}])");
    std::vector<MENU_ITEM> list;
    // Leaving entries out is not a failure, so the result stays true. F is over the limit on
    // menu_id and takes "inside" with it, B is over the one on menu_src; A and C remain in order.
    EXPECT_TRUE(ParseMenuItems(items, list));
    EXPECT_EQ(Outline(list), "A -> /a\nC -> /c\n");
    std::vector<MENU_ITEM> none;
    EXPECT_TRUE(ParseMenuItems(Json::array(), none));
    EXPECT_TRUE(none.empty());
}

// ---------------------------------------------------------------- menu tree

TEST(ParseMenuTree, ReadsADeepTreeInDocumentOrder)
{
    const std::string menus = R"({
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
    })";
    std::vector<MENU_ITEM> groups;
    ASSERT_TRUE(ParseMenuTree(menus, groups));
    // The string "not an entry" still takes a place, as a folder without a caption. 打印 is a
    // command, so the child it lists is not read. Groups come from the member names: the empty
    // name gives "[~]", and "help", whose value is no array, gives a group without entries.
    EXPECT_EQ(Outline(groups),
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
    std::vector<MENU_ITEM> groups;
    // An empty array still gives its group a node, and "func" stays ahead of "file" although
    // sorting by name would swap them.
    ASSERT_TRUE(ParseMenuTree(R"({"func":[],"file":[{"menu_title":"A","menu_type":"web","menu_src":"/a"}]})", groups));
    EXPECT_EQ(Outline(groups), "[func]\n[file]\n  A -> /a\n");
}

TEST(ParseMenuTree, EmptyTextFailsWithNoGroups)
{
    // Starts with one node, so an empty list afterwards shows that the failing call cleared it.
    std::vector<MENU_ITEM> groups(1);
    EXPECT_FALSE(ParseMenuTree("", groups));
    EXPECT_TRUE(groups.empty());
}

TEST(ParseMenuTree, UnreadableTextStillAnswersTrueWithNoGroups)
{
    // In order: a text cut short, a repeated group name, an array as root, and a byte that is not
    // UTF-8. The escape \xFF ends before the u, which is no hex digit. Since these answer true,
    // unlike the empty text, a true result does not promise any groups.
    for (const char* text : {"{", R"({"func":[],"func":[]})", "[]", "{\"f\xFFunc\":[]}"}) {
        std::vector<MENU_ITEM> groups(1);
        EXPECT_TRUE(ParseMenuTree(text, groups)) << text;
        EXPECT_EQ(Outline(groups), "") << text;
    }
}

TEST(ParseMenuTree, ReplacesAnEarlierTree)
{
    std::vector<MENU_ITEM> groups;
    ASSERT_TRUE(ParseMenuTree(R"({"func":[{"menu_title":"A"}],"file":[]})", groups));
    ASSERT_TRUE(ParseMenuTree(R"({"help":[{"menu_type":"x"}]})", groups));
    // Nothing of func or file remains: ParseMenuTree replaces the list, where ParseMenuGroups
    // below adds to the one it gets.
    EXPECT_EQ(Outline(groups), "[help]\n  ---\n");
}

TEST(ParseMenuGroups, AppendsAndFailsOnEmptyOrUnreadableText)
{
    // The blank node is earlier content. It survives both failures and the "{}" that succeeds
    // without adding anything, and it is the "[~]" line ahead of the new group at the end. An
    // array as root is a failure here, while ParseMenuTree answers true to it.
    std::vector<MENU_ITEM> groups(1);
    EXPECT_FALSE(ParseMenuGroups("", groups));
    EXPECT_FALSE(ParseMenuGroups(R"([{"func":[]}])", groups));
    EXPECT_TRUE(ParseMenuGroups("{}", groups));
    EXPECT_EQ(groups.size(), 1u);
    EXPECT_TRUE(ParseMenuGroups(R"({"file":[]})", groups));
    EXPECT_EQ(Outline(groups), "[~]\n[file]\n");
}

// ---------------------------------------------------------------- messages

struct MessageFields {
    // Member order matters: the cases fill these by position, so type comes second here even where
    // a JSON text names it first.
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
    std::string text;
    bool readable = true;
    // A {} in this list is one blank item, so {{}, {}} expects two items, while an omitted list
    // expects none to be added.
    std::vector<MessageFields> items;
};

void PrintTo(const MessagesCase& c, std::ostream* out) { *out << c.name; }

std::vector<MessagesCase> MessagesCases()
{
    // An element that is no object still gives an item, a blank one, while an object with a text
    // over its limit gives none. ItemsOverALimitAreLeftOut has four of the latter between "a" and
    // "b", one for each member, so two items remain and the result is still true.
    return {
        {.name = "ObjectsInOrder",
         .text = R"([{"type":"1","title":"到货","content":"运单已到","url":"http://h/w"},{"title":"T2"}])",
         .items = {{"到货", "1", "运单已到", "http://h/w"}, {"T2", "", "", ""}}},
        {.name = "CharactersBeyondGbkKept",
         .text = "[{" + Member("title", kBeyondGbk) + "," + Member("content", kBeyondGbk) + "}]",
         .items = {{kBeyondGbk, "", kBeyondGbk, ""}}},
        {.name = "NumberAndStringGiveEmptyItems", .text = R"([5,"text"])", .items = {{}, {}}},
        {.name = "MembersOfOtherTypesReadEmpty",
         .text = R"([{"title":5,"type":true,"content":null,"url":[]}])",
         .items = {{}}},
        {.name = "TextsAtTheirLimits",
         .text = "[{" + Member("title", std::string(kMaxMessageBytes, 't')) + ","
             + Member("type", std::string(kMaxNameBytes, 'y')) + "," + Member("content", Repeat("中", kMaxMessageBytes / 3))
             + "," + Member("url", std::string(kMaxAddressBytes, 'u')) + "}]",
         .items = {{std::string(kMaxMessageBytes, 't'), std::string(kMaxNameBytes, 'y'),
                    Repeat("中", kMaxMessageBytes / 3), std::string(kMaxAddressBytes, 'u')}}},
        {.name = "ItemsOverALimitAreLeftOut",
         .text = "[{" + Member("title", "a") + "},{" + Member("url", std::string(kMaxAddressBytes + 1, 'u')) + "},{"
             + Member("title", std::string(kMaxMessageBytes + 1, 't')) + "},{"
             + Member("content", std::string(kMaxMessageBytes + 1, 'c')) + "},{"
             + Member("type", std::string(kMaxNameBytes + 1, 'y')) + "},{" + Member("title", "b") + "}]",
         .items = {{"a", "", "", ""}, {"b", "", "", ""}}},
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
    // ParseMessages appends, and the marked item shows that earlier content keeps its place
    // whether or not the text is readable.
    std::vector<MESSAGE_ITEM> items(1);
    items[0].title = "earlier";
    EXPECT_EQ(ParseMessages(c.text, items), c.readable);
    // Has to stop the case on a mismatch, because the loop below reads items[i + 1], which a
    // shorter list would not have.
    ASSERT_EQ(items.size(), 1 + c.items.size());
    EXPECT_EQ(items[0].title, "earlier");
    for (std::size_t i = 0; i < c.items.size(); ++i) {
        const MESSAGE_ITEM& item = items[i + 1];
        EXPECT_EQ((MessageFields{item.title, item.type, item.content, item.url}), c.items[i]) << "item " << i;
    }
}

INSTANTIATE_TEST_SUITE_P(Messages, MessagesTable, ::testing::ValuesIn(MessagesCases()),
                         [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------- version notice

TEST(ParseVersionInfo, FillsTheFieldsWhole)
{
    VERSION_INFO info;
    // The content starts with 1100 characters of three bytes, 3300 bytes, before the mixed ones,
    // so the comparison also shows that a long text arrives uncut.
    const std::string text = "{" + Member("content", Repeat("中", 1100) + kBeyondGbk) + ","
        + Member("url", std::string(kMaxAddressBytes, 'u')) + "," + Member("number", std::string(40, '1'))
        + R"(,"extra":1})";
    ASSERT_TRUE(ParseVersionInfo(text, info));
    EXPECT_EQ(info.content, Repeat("中", 1100) + kBeyondGbk);
    EXPECT_EQ(info.url, std::string(kMaxAddressBytes, 'u'));
    EXPECT_EQ(info.number, std::string(40, '1'));

    VERSION_INFO other;
    // A number given as the JSON value 1.2 reads as empty, since this parser takes just strings;
    // ParseConfigPairs, by contrast, turns numbers into text.
    ASSERT_TRUE(ParseVersionInfo(R"({"number":1.2,"url":"http://h/s.exe"})", other));
    EXPECT_EQ(other.number, "");
    EXPECT_EQ(other.url, "http://h/s.exe");
}

TEST(ParseVersionInfo, FailsOnUnreadableTextOrATextOverItsLimit)
{
    VERSION_INFO info;
    // One record goes through all six texts, so the check after the loop covers each failure. The
    // text that names number twice is the telling one: storing "1" before noticing the second
    // would change the record.
    info.number = "kept";
    for (const std::string& text : {std::string(), std::string(R"(["number"])"), std::string(R"({"number":"1","number":"2"})"),
                                    "{" + Member("url", std::string(kMaxAddressBytes + 1, 'u')) + "}",
                                    "{" + Member("number", std::string(kMaxNameBytes + 1, '1')) + "}",
                                    "{" + Member("content", std::string(kMaxMessageBytes + 1, 'c')) + "}"})
        EXPECT_FALSE(ParseVersionInfo(text, info)) << text.substr(0, 40);
    EXPECT_EQ(info.number, "kept");
}

// ---------------------------------------------------------------- config pairs

TEST(ParseConfigPairs, AppendsKeysAndTextValuesInDocumentOrder)
{
    std::vector<std::string> pairs{"earlier", "pair"};
    const std::string text = R"({"main":"http://h/main","pulse":60,"query":"q","flag":true,"none":null,)"
                             R"("nested":{"a":"b"},"list":["x"],"中文":"值😀","half":1.5,"minus":-3})";
    ASSERT_TRUE(ParseConfigPairs(text, pairs));
    // Numbers become text, as in 60, 1.5 and -3. Booleans, null, objects and arrays become an
    // empty value but keep their key, so keys stay at even positions. Ten members after the
    // earlier pair give 2 + 20 = 22 strings.
    EXPECT_EQ(pairs, (std::vector<std::string>{"earlier", "pair", "main", "http://h/main", "pulse", "60", "query", "q",
                                               "flag", "", "none", "", "nested", "", "list", "", "中文", "值😀",
                                               "half", "1.5", "minus", "-3"}));
}

TEST(ParseConfigPairs, FailsOnUnreadableTextLeavingTheList)
{
    std::vector<std::string> pairs{"a", "b"};
    // The last two fail inside a value, after its key: \q is no JSON escape, and \xC3 starts a
    // two-byte character that the quote cuts off. A lone key left behind would shift the pairing
    // of all later strings.
    for (const char* text : {"", "[]", R"({"pulse":"1","pulse":"2"})", R"({"a":"\q"})", "{\"a\":\"\xC3\"}"})
        EXPECT_FALSE(ParseConfigPairs(text, pairs)) << text;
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
    // The reply and config objects take two levels, so kMaxNesting - 2 arrays bring the text
    // exactly to the limit, and the one array more tried at the end passes it.
    ASSERT_TRUE(ParseReply(reply(ReplyJson::kMaxNesting - 2), info));
    EXPECT_TRUE(SameJson(info.config, R"({"deep":)" + NestedArrays(ReplyJson::kMaxNesting - 2) + "}"));
    std::vector<std::string> pairs;
    EXPECT_TRUE(ParseConfigPairs(info.config, pairs));
    EXPECT_FALSE(ParseReply(reply(ReplyJson::kMaxNesting - 1), info));
}

TEST(HostileReplies, MenusAsDeepAsTheLimitAllowsAreBuiltAndFreed)
{
    // Reply, menus and group take three levels, each menu level two more.
    const std::size_t levels = (ReplyJson::kMaxNesting - 2) / 2;
    const std::string reply = R"({"result":true,"menus":)" + NestedMenus(levels) + "}";
    REPLY_INFO info;
    ASSERT_TRUE(ParseReply(reply, info));
    std::vector<MENU_ITEM> groups;
    ASSERT_TRUE(ParseMenuTree(info.menus, groups));
    // The chain has one node for each level plus the group node above it, hence levels + 1 for
    // both the count and the depth.
    EXPECT_EQ(CountAndDepth(groups), std::make_pair(levels + 1, levels + 1));

    const std::string tooDeep = R"({"result":true,"menus":)" + NestedMenus(levels + 1) + "}";
    EXPECT_FALSE(ParseReply(tooDeep, info));
}

TEST(HostileReplies, MenusThousandsDeepAreRefusedCleanly)
{
    // With 5000 levels the menus nest 10001 deep. The parsers have to stop at the nesting limit
    // and return instead of exhausting the stack. ParseMenuTree still answers true with no groups,
    // as it does for other unreadable text.
    const std::string menus = NestedMenus(5000);
    REPLY_INFO info;
    EXPECT_FALSE(ParseReply(R"({"result":true,"menus":)" + menus + "}", info));
    std::vector<MENU_ITEM> groups;
    EXPECT_TRUE(ParseMenuTree(menus, groups));
    EXPECT_TRUE(groups.empty());
    std::vector<MESSAGE_ITEM> items;
    EXPECT_FALSE(ParseMessages(std::string(1000000, '['), items));
    EXPECT_TRUE(items.empty());
}

// Entries handed over already parsed are not bound by the nesting limit; they are bound
// by the node budget, and reading them does not recurse per level.
TEST(HostileReplies, EntryChainsAsLongAsTheNodeBudgetAreReadAndFreed)
{
    const auto chain = [](std::size_t length) {
        Json entries = Json::array();
        Json* level = &entries;
        for (std::size_t i = 0; i < length; ++i) {
            Json& entry = level->emplace_back(Json::object());
            entry["menu_type"] = "dir";
            // children must be the last member set: ordered_json stores members in a vector, so
            // adding another one afterwards could move the array that level points to.
            level = &(entry["children"] = Json::array());
        }
        return entries;
    };
    std::vector<MENU_ITEM> list;
    EXPECT_TRUE(ParseMenuItems(chain(kMaxMenuNodes), list));
    EXPECT_EQ(CountAndDepth(list), std::make_pair(kMaxMenuNodes, kMaxMenuNodes));

    std::vector<MENU_ITEM> longer;
    // One entry beyond the budget gives false but does not undo the reading: the nodes that fit
    // stay in the list, so a caller that ignores the result works with a tree cut short.
    EXPECT_FALSE(ParseMenuItems(chain(kMaxMenuNodes + 1), longer));
    EXPECT_EQ(CountAndDepth(longer), std::make_pair(kMaxMenuNodes, kMaxMenuNodes));
}

TEST(HostileReplies, TinyElementsStopAtTheBudgets)
{
    // Each zero costs about two bytes of text, yet would become a blank item or folder far larger
    // than that. The text is valid and shallow, so the budgets on created elements have to end the
    // reading.
    std::string list = "[0";
    for (std::size_t i = 1; i < 1000000; ++i)
        list += ",0";
    list += "]";

    std::vector<MESSAGE_ITEM> messages;
    EXPECT_FALSE(ParseMessages(list, messages));
    EXPECT_EQ(messages.size(), kMaxMessages);

    std::vector<MENU_ITEM> groups;
    // ParseMenuTree answers true even though the budget ran out. The count includes the group
    // nodes, so groups and entries share one budget.
    EXPECT_TRUE(ParseMenuTree(R"({"func":)" + list + R"(,"file":[]})", groups));
    EXPECT_EQ(CountAndDepth(groups).first, kMaxMenuNodes);
}

TEST(HostileReplies, MultiMegabyteReplyIsRead)
{
    std::string messages = "[";
    for (std::size_t i = 0; i < kMaxMessages; ++i)
        messages += std::string(i ? "," : "") + R"({"title":"T)" + std::to_string(i) + R"(","content":")" + Repeat("中", 2000) + R"("})";
    messages += "]";
    std::string config = "{";
    for (std::size_t i = 0; i < 100000; ++i)
        config += std::string(i ? ",\"key" : "\"key") + std::to_string(i) + R"(":"value")";
    config += "}";
    const std::string reply = R"({"result":true,"messages":)" + messages + R"(,"config":)" + config + "}";
    // Guards the test's own premise: the size comes from kMaxMessages contents of 6000 bytes each
    // plus the config, so lowering that budget could make the reply too small to show anything.
    ASSERT_GT(reply.size(), 5u * 1024 * 1024);

    REPLY_INFO info;
    ASSERT_TRUE(ParseReply(reply, info));
    std::vector<MESSAGE_ITEM> items;
    ASSERT_TRUE(ParseMessages(info.messages, items));
    ASSERT_EQ(items.size(), kMaxMessages);
    EXPECT_EQ(items.back().title, "T" + std::to_string(kMaxMessages - 1));
    EXPECT_EQ(items.back().content, Repeat("中", 2000));
    std::vector<std::string> pairs;
    ASSERT_TRUE(ParseConfigPairs(info.config, pairs));
    ASSERT_EQ(pairs.size(), 200000u);
    // Pair i takes positions 2i and 2i + 1, so the last key, number 99999, is at 199998.
    EXPECT_EQ(pairs[199998], "key99999");

    // One repeated name among all of them still makes the document unreadable.
    const std::string repeated = config.substr(0, config.size() - 1) + R"(,"key5":"again"})";
    EXPECT_FALSE(ParseConfigPairs(repeated, pairs));
}

TEST(HostileReplies, TextBeyondTheSizeLimitIsRefused)
{
    const std::string head = R"({"result":true,"config":{"long":")";
    const std::string tail = R"("}})";
    // The filler is sized from head and tail, so the whole text is exactly kMaxTextBytes long and
    // still readable. ParseReply holds a value inside config to no limit of its own, which lets
    // one string fill the rest.
    std::string reply = head + std::string(ReplyJson::kMaxTextBytes - head.size() - tail.size(), 'r') + tail;
    REPLY_INFO info;
    EXPECT_TRUE(ParseReply(reply, info));
    // The extra byte goes inside the filler, so the text stays valid JSON and its size alone is
    // the reason for refusal.
    reply.insert(head.size(), "r");
    // A fresh record is needed, as info still holds the accepted config and could not show that
    // nothing was stored.
    REPLY_INFO refused;
    EXPECT_FALSE(ParseReply(reply, refused));
    EXPECT_EQ(refused.config, "");
}

} // namespace
