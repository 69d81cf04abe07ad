/*
 * Checks a JSON text writer against a second, simpler account of the same layout. String escapes
 * are compared with Quoted byte for byte and then read back with nlohmann::json, both over the
 * texts from MixedTexts. The remaining tests build arrays and objects through a writer whose
 * output lands in a TextSink, which shows the whole text and the size of each piece handed over. A
 * writer may still hold text back, so Text flushes it before the sink is compared.
 */
#include "services/workbook/JsonTextWriter.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdio>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace {

// The string layout one byte at a time, as the import's server reads it: no byte of a
// character beyond ASCII is below 0x80.
std::string Quoted(std::string_view text)
{
    std::string out = "\"";
    for (const char byte : text) {
        const auto c = static_cast<unsigned char>(byte);
        // Bytes from 0x20 up, 0x7F among them, are copied as they are. The cast to unsigned char
        // matters here: where char is signed, a byte of "é" would be negative and would wrongly
        // count as a control character.
        if (c >= 0x20 && c != '"' && c != '\\') {
            out += byte;
            continue;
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
    }
    return out + "\"";
}

// Texts of every length up to five eight-byte steps, mostly plain letters with every kind
// of escape and characters of two, three and four bytes (U+2028 and U+2029, plain in JSON,
// among them) at every offset.
std::vector<std::string> MixedTexts()
{
    const std::vector<std::string> pieces = {"a", "7", " ", "~", "\x7F", "\"", "\\", "\t", "\n", "\x01", "\x1F",
                                             std::string(1, '\0'), "é", "乗", "上", "䶮", "𠀀", "😀", "\u2028", "\u2029",
                                             "\u00A0"};
    std::vector<std::string> texts;
    // The fixed seed gives the same texts on each run, so a failure can be repeated.
    std::mt19937 random(11);
    for (std::size_t length = 0; length < 40; ++length)
        for (int variant = 0; variant < 200; ++variant) {
            std::string text;
            // The last piece may carry the text past the wanted length: at 7 of 8 bytes a
            // four-byte character makes it 11.
            while (text.size() < length)
                text += random() % 4 == 0 ? pieces[random() % pieces.size()] : std::string(1, 'a' + random() % 26);
            texts.push_back(text);
        }
    return texts;
}

TEST(JsonTextWriter, StringsMatchTheLayoutCharacterByCharacter)
{
    for (const std::string& text : MixedTexts()) {
        // The leading "x" shows that the string is appended to what is already there, not written
        // over it.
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
        ASSERT_EQ(nlohmann::json::parse(out).get<std::string>(), text)
            << testing::PrintToString(text);
    }
}

// Keeps what a writer hands over, and the size of each piece.
struct TextSink final : CJsonTextWriter::CSink {
    void Take(std::string_view piece) override
    {
        text += piece;
        pieces.push_back(piece.size());
    }
    std::string text;
    std::vector<std::size_t> pieces;
};

std::string Text(CJsonTextWriter& writer, TextSink& sink)
{
    // Without the flush the end of the text could still be in the writer, and the sink would come
    // up short.
    writer.Flush();
    return sink.text;
}

TEST(JsonTextWriter, NestsWithTabsAndSingleLineFeeds)
{
    const std::vector<std::string_view> names = {"a", "b\t"};
    const std::vector<std::string_view> values = {"1", ""};
    TextSink sink;
    CJsonTextWriter writer(sink);
    writer.BeginArray();
    writer.Object(writer.ObjectLayout(names), values);
    // An object without members is written as {} on one line, and so is an empty array as [].
    writer.Object(writer.ObjectLayout({}), {});
    writer.BeginArray();
    writer.Object(writer.ObjectLayout(names), values);
    writer.EndArray();
    writer.BeginArray();
    writer.EndArray();
    writer.EndArray();
    EXPECT_EQ(Text(writer, sink), "[\n\t{\n\t\t\"a\" : \"1\",\n\t\t\"b\\t\" : \"\"\n\t},\n\t{},\n\t[\n\t\t{\n\t\t\t\"a\" : "
                            "\"1\",\n\t\t\t\"b\\t\" : \"\"\n\t\t}\n\t],\n\t[]\n]");
}

TEST(JsonTextWriter, AnObjectAloneHasNoLineBeforeIt)
{
    const std::vector<std::string_view> names = {"n"};
    const std::vector<std::string_view> values = {"v"};
    TextSink sink;
    CJsonTextWriter writer(sink);
    writer.Object(writer.ObjectLayout(names), values);
    EXPECT_EQ(Text(writer, sink), "{\n\t\"n\" : \"v\"\n}");
}

TEST(JsonTextWriter, LongTextsSpanTheBlocksTheTextIsKeptIn)
{
    const std::vector<std::string_view> names = {"n", "m"};
    TextSink sink;
    CJsonTextWriter writer(sink);
    writer.BeginArray();
    const CJsonTextWriter::CObjectLayout layout = writer.ObjectLayout(names);
    std::string expected = "[";
    for (int i = 0; i < 300; ++i) {
        // Lengths grow by one from 10000 to 10299, so the ends of blocks fall at shifting places
        // in the values, names and escapes.
        const std::string value(10000 + i, static_cast<char>('a' + i % 26));
        const std::string withControl = value + "\x01";
        const std::vector<std::string_view> values = {value, withControl};
        writer.Object(layout, values);
        expected += std::string(i ? "," : "") + "\n\t{\n\t\t\"n\" : \"" + value + "\",\n\t\t\"m\" : \"" + value
            + "\\u0001\"\n\t}";
    }
    writer.EndArray();
    EXPECT_EQ(Text(writer, sink), expected + "\n]");
    // Handed over a block at a time, never held whole.
    EXPECT_GT(sink.pieces.size(), 4u);
    // kBlockSize is the upper bound of a piece; the last one may well be shorter.
    for (const std::size_t piece : sink.pieces)
        EXPECT_LE(piece, CJsonTextWriter::kBlockSize);
}

// Past the limit an object is left unfinished at the value that passed it, and nothing
// more is written.
TEST(JsonTextWriter, StopsAtTheValueThatPassesTheLimit)
{
    const std::vector<std::string_view> names = {"n", "m"};
    const std::string value(1000, 'v');
    const std::vector<std::string_view> values = {value, value};
    TextSink sink;
    CJsonTextWriter writer(sink, 4500);
    writer.BeginArray();
    const CJsonTextWriter::CObjectLayout layout = writer.ObjectLayout(names);
    writer.Object(layout, values);
    // Each object takes 2029 bytes here, so the bracket, two objects and the comma between them
    // make 4060, below 4500. The first value of a third object brings the text to 5074, which is
    // where writing stops.
    writer.Object(layout, values);
    EXPECT_FALSE(writer.Overflowed());
    writer.Object(layout, values);
    EXPECT_TRUE(writer.Overflowed());
    const std::size_t size = writer.Size();
    EXPECT_LT(size, 4500u + value.size() + 20) << "no more than the value that passed it";
    writer.Object(layout, values);
    EXPECT_EQ(writer.Size(), size);
    EXPECT_EQ(Text(writer, sink).size(), size);
}

TEST(JsonTextWriter, ALayoutLongerThanTheLimitIsNotMade)
{
    const std::string name(100, 'n');
    const std::vector<std::string_view> names = {name, name, name};
    // The three names alone have 300 letters, more than 250, so no layout comes back. A limit of
    // 400 leaves 100 for the characters around them.
    EXPECT_FALSE(CJsonTextWriter::ObjectLayout(names, 1, 250));
    const std::optional<CJsonTextWriter::CObjectLayout> layout = CJsonTextWriter::ObjectLayout(names, 1, 400);
    ASSERT_TRUE(layout);
    TextSink sink;
    CJsonTextWriter writer(sink);
    // Three empty values, one for each name, so what is written is exactly the layout's own text
    // and must equal EmptySize.
    writer.Object(*layout, std::vector<std::string_view>(3));
    EXPECT_EQ(writer.Size(), layout->EmptySize());
}

} // namespace
