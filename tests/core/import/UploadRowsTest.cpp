#include "services/import/UploadRows.h"

#include "UploadServer.h"

#include "net/Net.h"
#include "services/import/FormBody.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <memory>
#include <ostream>
#include <string>

namespace {

class UploadRowsTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { s_server = std::make_unique<UploadServer>(); }
    static void TearDownTestSuite() { s_server.reset(); }

    void SetUp() override
    {
        CNet::SetTimeouts(5, 5);
        ASSERT_TRUE(s_server->Server().Control({{"clear_requests", true}, {"upload_refuse", nullptr},
                                                {"upload_not_reply", false}, {"upload_http_error", 0},
                                                {"upload_close", false}, {"upload_redirect", false}}));
    }

    // Uploads jsonText to url as the form field "data", counting the calls that tell the
    // user the server is away.
    bool Upload(const std::string& url, const std::string& jsonText)
    {
        CFormBody body;
        body.Append("data=");
        body.AppendEncoded(jsonText);
        CNet net;
        return UploadRows(net, url, body.Pieces(), m_message, [this] { ++m_unreachableTold; });
    }

    static inline std::unique_ptr<UploadServer> s_server;
    std::string m_message = "上次的";
    int m_unreachableTold = 0;
};

const std::string kRows = "[\n\t{\n\t\t\"rownum\" : \"4\",\n\t\t\"name\" : \"张三\"\n\t}\n]";

struct AnswerCase {
    const char* name;
    nlohmann::json control;
    bool accepted;
    int unreachableTold;
    std::string message; // UTF-8, after the upload
};

void PrintTo(const AnswerCase& c, std::ostream* out) { *out << c.name; }

class UploadRowsAnswer : public UploadRowsTest, public ::testing::WithParamInterface<AnswerCase> {};

TEST_P(UploadRowsAnswer, TellsWhetherTheServerTookTheRows)
{
    const AnswerCase& c = GetParam();
    ASSERT_TRUE(s_server->Server().Control(c.control));
    EXPECT_EQ(Upload(s_server->UploadUrl(), kRows), c.accepted);
    EXPECT_EQ(m_unreachableTold, c.unreachableTold);
    EXPECT_EQ(m_message, c.message);
    const nlohmann::json uploads = s_server->Uploads();
    ASSERT_EQ(uploads.size(), 1u) << "one post, never retried";
    EXPECT_EQ(uploads[0]["data"], kRows);
}

INSTANTIATE_TEST_SUITE_P(
    Answers, UploadRowsAnswer,
    ::testing::Values(
        AnswerCase{"accepted", nlohmann::json::object(), true, 0, "上次的"},
        AnswerCase{"refusedWithRemark", {{"upload_refuse", {{"chunk", 0}, {"remark", "第 4 行运单号重复"}}}}, false, 0,
                   "第 4 行运单号重复"},
        AnswerCase{"refusedWithoutRemark", {{"upload_refuse", {{"chunk", 0}, {"remark", ""}}}}, false, 0, ""},
        AnswerCase{"noReplyDocumentIsAccepted", {{"upload_not_reply", true}}, true, 0, "上次的"},
        AnswerCase{"httpErrorFails", {{"upload_http_error", 500}}, false, 1, "上次的"},
        // An expired session sends the client to the login page; nothing was stored.
        AnswerCase{"redirectFails", {{"upload_redirect", true}}, false, 1, "上次的"},
        AnswerCase{"closedWithoutAnswerFails", {{"upload_close", true}}, false, 1, "上次的"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(UploadRowsTest, AServerAwayIsToldAndChangesNoMessage)
{
    EXPECT_FALSE(Upload(UploadServer::AwayUrl(), kRows));
    EXPECT_EQ(m_unreachableTold, 1);
    EXPECT_EQ(m_message, "上次的");
}

TEST_F(UploadRowsTest, TheServerDecodesExactlyTheTextWhateverItHolds)
{
    // Characters that mean something in a form or in percent-encoding, and the JSON
    // writer's escapes, as they stand in a chunk.
    const std::string text = "[\n\t{\n\t\t\"rownum\" : \"4\",\n\t\t\"备注\" : "
                             "\"a&b=c+d%2B%zz 50% \\\"q\\\" back\\\\slash\\nline\\ttab\\u0001 ~-._*'()!;:@$,/?#[] 中文\"\n\t}\n]";
    EXPECT_TRUE(Upload(s_server->UploadUrl(), text));
    const nlohmann::json uploads = s_server->Uploads();
    ASSERT_EQ(uploads.size(), 1u);
    EXPECT_EQ(uploads[0]["data"], text);
    EXPECT_EQ(uploads[0]["rows"][0]["备注"], "a&b=c+d%2B%zz 50% \"q\" back\\slash\nline\ttab\x01 ~-._*'()!;:@$,/?#[] 中文");
}

TEST_F(UploadRowsTest, TextsBeyondGbkArriveUnchanged)
{
    const std::string text = "[\n\t{\n\t\t\"rownum\" : \"4\",\n\t\t\"姓名 😀\" : "
                             "\"王𠀀明 䶮 naïve Ωμέγα ½ \u2028\u2029 \U0010FFFF\"\n\t}\n]";
    EXPECT_TRUE(Upload(s_server->UploadUrl(), text));
    const nlohmann::json uploads = s_server->Uploads();
    ASSERT_EQ(uploads.size(), 1u);
    EXPECT_EQ(uploads[0]["data"], text);
    EXPECT_EQ(uploads[0]["rows"][0]["姓名 😀"], "王𠀀明 䶮 naïve Ωμέγα ½ \u2028\u2029 \U0010FFFF");
}

// The bytes of a chunk of text GBK can hold, as the server has always received them: the
// form field of its UTF-8 bytes, percent-encoded but for letters, digits and "-._~".
TEST_F(UploadRowsTest, GbkTextGoesOnTheWireAsBefore)
{
    const std::string text = "[\n\t{\n\t\t\"rownum\" : \"4\",\n\t\t\"收件人\" : \"张三 a&b=c+d 100%_~.-\"\n\t}\n]";
    EXPECT_TRUE(Upload(s_server->UploadUrl(), text));
    const std::vector<DemoServer::Request> requests = s_server->Server().Requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].body,
              "data=%5B%0A%09%7B%0A%09%09%22rownum%22%20%3A%20%224%22%2C%0A%09%09%22%E6%94%B6%E4%BB%B6%E4%BA%BA%22%20%3A%20"
              "%22%E5%BC%A0%E4%B8%89%20a%26b%3Dc%2Bd%20100%25_~.-%22%0A%09%7D%0A%5D");
}

TEST_F(UploadRowsTest, ALargeChunkArrivesWhole)
{
    std::string text = "[";
    for (int row = 0; row < 20000; ++row)
        text += std::string(row ? "," : "") + "\n\t{\n\t\t\"rownum\" : \"" + std::to_string(row + 4)
            + "\",\n\t\t\"名称\" : \"货物 & 配件 " + std::to_string(row) + " = 100%\"\n\t}";
    text += "\n]";
    EXPECT_TRUE(Upload(s_server->UploadUrl(), text));
    const nlohmann::json uploads = s_server->Uploads();
    ASSERT_EQ(uploads.size(), 1u);
    EXPECT_TRUE(uploads[0]["data"] == text);
    EXPECT_EQ(uploads[0]["rows"].size(), 20000u);
}

TEST_F(UploadRowsTest, ALongRemarkIsHandedOnWholeWithEveryCharacter)
{
    std::string remark = "ab 😀 𠀀";
    for (int i = 0; i < 600; ++i)
        remark += "错";
    ASSERT_TRUE(s_server->Server().Control({{"upload_refuse", {{"chunk", 0}, {"remark", remark}}}}));
    EXPECT_FALSE(Upload(s_server->UploadUrl(), kRows));
    EXPECT_EQ(m_message, remark);
}

} // namespace
