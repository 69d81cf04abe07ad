#include "net/Net.h"
#include "net/ProxyChoice.h"
#include "net/ProxyCredentials.h"

#include "HttpTestServer.h"
#include "TestFolder.h"
#include "TestProxy.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace {

// The test server under a name that only the proxy knows, so that every request that
// succeeds went through it.
constexpr const char* kHost = "erp.velmo.test";
constexpr const char* kCredentials = "clerk:s3cret";

class NetProxyTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { s_server = std::make_unique<HttpTestServer>(); }
    static void TearDownTestSuite() { s_server.reset(); }

    void SetUp() override
    {
        ASSERT_NE(s_server->Port(), 0) << "the test server did not start";
        ASSERT_NE(m_proxy->Port(), 0) << "the proxy did not start";
        CNet::SetTimeouts(5, 5);
        ProxyCredentials::Forget();
        NetProxy::Configure({m_proxy->Address(), ""});
    }

    void TearDown() override
    {
        ProxyCredentials::SetAsker(nullptr, nullptr);
        ProxyCredentials::Forget();
        NetProxy::Configure({});
    }

    // The user answers with this (or declines, when empty), a little later.
    void Answer(std::optional<ProxyLogin> login)
    {
        ProxyCredentials::SetAsker(
            [this, login](const std::string& proxy) {
                m_askedFor.push_back(proxy);
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
                return login;
            },
            nullptr);
    }

    std::string Url(const std::string& path) const
    {
        return "http://" + std::string(kHost) + ":" + std::to_string(s_server->Port()) + path;
    }

    // The echo of one field posted to /echo, or "failed".
    std::string Post(const std::string& value) const
    {
        CNet net;
        net.AddParam("n", value.c_str());
        char* reply = nullptr;
        const std::string answer = net.DoPost(Url("/echo").c_str(), &reply) && reply ? reply : "failed";
        net.ReleaseResponse(&reply);
        return answer;
    }

    static std::string Echo(const std::string& value) { return "application/x-www-form-urlencoded\nn=" + value; }

    static inline std::unique_ptr<HttpTestServer> s_server;
    static std::vector<std::string> Targets() { return {std::string(kHost) + "=127.0.0.1:" + std::to_string(s_server->Port())}; }

    std::unique_ptr<TestProxy> m_proxy = std::make_unique<TestProxy>(kCredentials, Targets());
    std::vector<std::string> m_askedFor;
    TestFolder m_folder;
};

TEST_F(NetProxyTest, ProxyAsksOnceAndLaterRequestsCarryTheAnswer)
{
    Answer(ProxyLogin{"clerk", "s3cret"});
    EXPECT_EQ(Post("first"), Echo("first"));
    EXPECT_EQ(Post("second"), Echo("second"));
    const std::string target = m_folder.File("large.bin");
    CNet net;
    EXPECT_TRUE(net.DownloadFile_Get(Url("/large?size=5000").c_str(), target.c_str(), nullptr, nullptr));
    EXPECT_EQ(std::filesystem::file_size(target), 5000u);

    EXPECT_EQ(m_askedFor, std::vector<std::string>{m_proxy->Address()});
    EXPECT_EQ(m_proxy->Record(), (std::vector<std::string>{
                                     "407 POST " + Url("/echo"),
                                     "POST " + Url("/echo"),
                                     "POST " + Url("/echo"),
                                     "GET " + Url("/large?size=5000"),
                                 }));
}

TEST_F(NetProxyTest, DownloadIsTheFirstToAsk)
{
    Answer(ProxyLogin{"clerk", "s3cret"});
    const std::string target = m_folder.File("large.bin");
    CNet net;
    EXPECT_TRUE(net.DownloadFile_Get(Url("/large?size=70000").c_str(), target.c_str(), nullptr, nullptr));
    EXPECT_EQ(std::filesystem::file_size(target), 70000u);
    EXPECT_EQ(m_askedFor.size(), 1u);
}

TEST_F(NetProxyTest, RequestsFailAsUnreachableWhenTheUserDeclines)
{
    Answer(std::nullopt);
    EXPECT_EQ(Post("first"), "failed");
    const std::string target = m_folder.File("large.bin");
    CNet net;
    EXPECT_FALSE(net.DownloadFile_Get(Url("/large?size=5000").c_str(), target.c_str(), nullptr, nullptr));
    EXPECT_FALSE(std::filesystem::exists(target));
    // Declined once, not asked again in this run.
    EXPECT_EQ(m_askedFor.size(), 1u);
}

TEST_F(NetProxyTest, WrongCredentialsFailWithoutAskingAgain)
{
    Answer(ProxyLogin{"clerk", "wrong"});
    EXPECT_EQ(Post("first"), "failed");
    EXPECT_EQ(Post("second"), "failed");
    EXPECT_EQ(m_askedFor.size(), 1u);
}

TEST_F(NetProxyTest, CredentialsInTheProxyAddressNeedNoQuestion)
{
    Answer(std::nullopt);
    NetProxy::Configure({"http://clerk:s3cret@127.0.0.1:" + std::to_string(m_proxy->Port()), ""});
    EXPECT_EQ(Post("first"), Echo("first"));
    EXPECT_TRUE(m_askedFor.empty());
    EXPECT_EQ(m_proxy->Record(), std::vector<std::string>{"POST " + Url("/echo")});
}

TEST_F(NetProxyTest, RequestsOfSeveralThreadsShareOneQuestion)
{
    Answer(ProxyLogin{"clerk", "s3cret"});
    constexpr int kThreads = 4;
    std::vector<std::string> replies(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([this, t, &replies] { replies[t] = Post(std::to_string(t)); });
    for (std::thread& thread : threads)
        thread.join();
    for (int t = 0; t < kThreads; ++t)
        EXPECT_EQ(replies[t], Echo(std::to_string(t)));
    EXPECT_EQ(m_askedFor.size(), 1u);
}

TEST_F(NetProxyTest, ProxyWithoutCredentialsAsksNothing)
{
    m_proxy = std::make_unique<TestProxy>("", Targets());
    NetProxy::Configure({m_proxy->Address(), ""});
    Answer(std::nullopt);
    EXPECT_EQ(Post("first"), Echo("first"));
    EXPECT_TRUE(m_askedFor.empty());
    EXPECT_EQ(m_proxy->Record(), std::vector<std::string>{"POST " + Url("/echo")});
}

} // namespace
