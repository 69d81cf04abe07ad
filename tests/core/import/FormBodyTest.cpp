#include "services/import/FormBody.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <string>

namespace {

// What a form's value reads as, one byte at a time: letters, digits and "-._~" as they
// are, every other byte as "%XX" with upper-case digits.
std::string Expected(const std::string& bytes)
{
    std::string out;
    for (const char byte : bytes) {
        const auto c = static_cast<unsigned char>(byte);
        if (std::isalnum(c) && c < 0x80) {
            out += byte;
        } else if (c == '-' || c == '.' || c == '_' || c == '~') {
            out += byte;
        } else {
            char hex[4];
            std::snprintf(hex, sizeof hex, "%%%02X", c);
            out += hex;
        }
    }
    return out;
}

// The body's bytes, checking that every block but the last is nearly full.
std::string Text(const CFormBody& body)
{
    std::string text;
    const std::vector<std::string_view> pieces = body.Pieces();
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        if (i + 1 < pieces.size())
            EXPECT_GE(pieces[i].size(), CFormBody::kBlockSize - 3);
        EXPECT_LE(pieces[i].size(), CFormBody::kBlockSize);
        text += pieces[i];
    }
    EXPECT_EQ(text.size(), body.Size());
    return text;
}

TEST(FormBody, EncodesEveryByteWhereverTheValueIsCut)
{
    std::string all;
    for (int byte = 0; byte < 256; ++byte)
        all += static_cast<char>(byte);
    const std::string value = all + "张三 a&b=c+d 100%_~.-😀" + all;
    std::mt19937 random(7);
    for (int run = 0; run < 50; ++run) {
        CFormBody body;
        body.Append("data=");
        for (std::size_t at = 0; at < value.size();) {
            const std::size_t piece = std::min<std::size_t>(random() % 40, value.size() - at);
            body.AppendEncoded(value.substr(at, piece));
            at += piece;
        }
        ASSERT_EQ(Text(body), "data=" + Expected(value));
    }
}

// Bodies far longer than a block, one after the other in the same blocks.
TEST(FormBody, SpansBlocksAndIsMadeAgainAfterClearing)
{
    CFormBody body;
    EXPECT_EQ(Text(body), "");
    for (const std::size_t rows : {20000, 3, 60000}) {
        body.Clear();
        std::string expected = "data=";
        body.Append("data=");
        for (std::size_t i = 0; i < rows; ++i) {
            const std::string piece = "{\"行\" : \"" + std::to_string(i) + " & 张三\"}";
            body.AppendEncoded(piece);
            expected += Expected(piece);
        }
        const std::string long_name(CFormBody::kBlockSize + 5, 'n');
        body.Append("&" + long_name + "=");
        expected += "&" + long_name + "=";
        ASSERT_EQ(Text(body), expected);
    }
}

} // namespace
