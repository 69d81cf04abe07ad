#include "platform/CodePage.h"
#include "services/workbook/JsonTextWriter.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdio>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace {

// The string layout one whole character at a time, as the import's server reads it.
std::string Quoted(std::string_view text)
{
    std::string out = "\"";
    CodePage::ForEachAnsiChar(text, [&out](std::string_view character) {
        const unsigned char c = static_cast<unsigned char>(character[0]);
        if (character.size() > 1 || (c >= 0x20 && c != '"' && c != '\\')) {
            out += character;
            return;
        }
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\b': out += "\\b"; break;
        case '\f': out += "\\f"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default: {
            char escape[7];
            std::snprintf(escape, sizeof escape, "\\u%04x", c);
            out += escape;
        }
        }
    });
    return out + "\"";
}

// Texts of every length up to five eight-byte steps, mostly plain letters with every kind
// of escape and double-byte characters (one with a backslash as its trail byte) at every
// offset.
std::vector<std::string> MixedTexts()
{
    const std::vector<std::string> pieces = {"a", "7", " ", "~", "\x7F", "\"", "\\", "\t", "\n", "\x01", "\x1F",
                                             std::string(1, '\0'), "\x81\x5C" /* 乗 */, "\xC9\xCF" /* 上 */,
                                             "\x81\x40", "\xFE\x7E", "\xA1\xA1"};
    std::vector<std::string> texts;
    std::mt19937 random(11);
    for (std::size_t length = 0; length < 40; ++length)
        for (int variant = 0; variant < 200; ++variant) {
            std::string text;
            while (text.size() < length)
                text += random() % 4 == 0 ? pieces[random() % pieces.size()] : std::string(1, 'a' + random() % 26);
            texts.push_back(text);
        }
    return texts;
}

TEST(JsonTextWriter, StringsMatchTheLayoutCharacterByCharacter)
{
    for (const std::string& text : MixedTexts()) {
        std::string out = "x";
        CJsonTextWriter::AppendString(out, text);
        ASSERT_EQ(out, "x" + Quoted(text)) << testing::PrintToString(text);
    }
}

TEST(JsonTextWriter, StringsReadBackThroughAStrictReader)
{
    for (const std::string& text : MixedTexts()) {
        std::string out;
        CJsonTextWriter::AppendString(out, text);
        ASSERT_EQ(nlohmann::json::parse(CodePage::AnsiToUtf8(out)).get<std::string>(), CodePage::AnsiToUtf8(text))
            << testing::PrintToString(text);
    }
}

TEST(JsonTextWriter, NestsWithTabsAndSingleLineFeeds)
{
    CJsonTextWriter writer;
    writer.BeginArray();
    writer.BeginObject();
    writer.Member("a", "1");
    writer.PreparedMember(CJsonTextWriter::MemberName("b\t"), "");
    writer.EndObject();
    writer.BeginObject();
    writer.EndObject();
    writer.BeginArray();
    writer.EndArray();
    writer.EndArray();
    std::ostringstream out;
    writer.WriteTo(out);
    EXPECT_EQ(out.str(), "[\n\t{\n\t\t\"a\" : \"1\",\n\t\t\"b\\t\" : \"\"\n\t},\n\t{},\n\t[]\n]");
}

TEST(JsonTextWriter, LongTextsSpanTheBlocksTheTextIsKeptIn)
{
    CJsonTextWriter writer;
    std::string expected = "[";
    writer.BeginArray();
    writer.BeginObject();
    for (int i = 0; i < 300; ++i) {
        const std::string value(10000 + i, static_cast<char>('a' + i % 26));
        writer.Member("n", value + "\x01");
        expected += std::string(i ? "," : "\n\t{") + "\n\t\t\"n\" : \"" + value + "\\u0001\"";
    }
    writer.EndObject();
    writer.EndArray();
    std::ostringstream out;
    writer.WriteTo(out);
    EXPECT_EQ(out.str(), expected + "\n\t}\n]");
}

} // namespace
