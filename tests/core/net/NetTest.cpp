#include "log/SupportLog.h"
#include "net/Net.h"
#include "net/TransferCancel.h"

#include "HttpTestServer.h"
#include "TestFolder.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <ostream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// The bytes the test server sends for /large: byte i is i % 251.
std::string Pattern(std::size_t size)
{
    std::string bytes(size, '\0');
    for (std::size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<char>(i % 251);
    return bytes;
}

// A loopback address where nothing listens.
std::string RefusedUrl()
{
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    close(fd);
    return "http://127.0.0.1:" + std::to_string(ntohs(address.sin_port)) + "/echo";
}

struct Progress {
    std::vector<std::pair<double, double>> calls; // total, received

    static int Record(void* context, double total, double received)
    {
        static_cast<Progress*>(context)->calls.emplace_back(total, received);
        return 0;
    }
};

class NetTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { s_server = std::make_unique<HttpTestServer>(); }
    static void TearDownTestSuite() { s_server.reset(); }

    void SetUp() override
    {
        ASSERT_NE(s_server->Port(), 0) << "the test server did not start";
        CNet::SetTimeouts(5, 5);
    }

    static std::string Url(const std::string& path) { return s_server->Url(path); }

    // "/path" on the test server, "refused" for a port nobody listens on, else as given.
    static std::string Resolve(const std::string& where)
    {
        if (where == "refused")
            return RefusedUrl();
        return where.front() == '/' ? Url(where) : where;
    }

    static inline std::unique_ptr<HttpTestServer> s_server;
    TestFolder m_folder;
    std::string m_target = m_folder.File("document.pdf");
};

struct PostCase {
    const char* name;
    std::vector<std::pair<std::string, std::string>> fields;
    std::string expectedBody;
};

void PrintTo(const PostCase& c, std::ostream* out)
{
    *out << c.name;
}

class NetPost : public NetTest, public ::testing::WithParamInterface<PostCase> {};

TEST_P(NetPost, SendsTheFieldsInOrderAsGivenAndReturnsTheReply)
{
    const PostCase& c = GetParam();
    CNet net;
    for (const auto& [name, value] : c.fields)
        net.AddParam(name.c_str(), value.c_str());
    char* reply = nullptr;
    EXPECT_NE(net.DoPost(Url("/echo").c_str(), &reply), 0u);
    ASSERT_NE(reply, nullptr);
    EXPECT_EQ(std::string(reply), "application/x-www-form-urlencoded\n" + c.expectedBody);
    net.ReleaseResponse(&reply);
    EXPECT_EQ(reply, nullptr);
}

INSTANTIATE_TEST_SUITE_P(Bodies, NetPost,
    ::testing::Values(
        PostCase{"RawBytesInOrder",
                 {{"fn", "user.login"}, {"name", "\xD5\xC5\xC8\xFD"}, {"raw", "a&b=c%zz%2B +"}, {"empty", ""}},
                 "fn=user.login&name=\xD5\xC5\xC8\xFD&raw=a&b=c%zz%2B +&empty="},
        PostCase{"NoFields", {}, ""},
        PostCase{"LargeField", {{"data", std::string(300000, 'x')}}, "data=" + std::string(300000, 'x')}),
    [](const auto& info) { return std::string(info.param.name); });

struct FailureCase {
    const char* name;
    std::string where;
    std::chrono::seconds bound; // for a request, to show that nothing waits for ever
    const char* logged;         // why the support log says it failed
};

void PrintTo(const FailureCase& c, std::ostream* out)
{
    *out << c.name;
}

class NetFailure : public NetTest, public ::testing::WithParamInterface<FailureCase> {
protected:
    void SetUp() override
    {
        NetTest::SetUp();
        // A silent server is given up on within seconds. A post's stall is measured over
        // a window that still holds its upload, so it ends a few seconds later.
        CNet::SetTimeouts(kConnectSeconds, 1);
    }

    // A trickling server is never silent long enough to count as stalled; only the
    // overall deadline ends it.
    static constexpr TransferLimits kLimits{Transfer::kReply.maxBytes, 2};
    static constexpr long kConnectSeconds = 5;
};

TEST_P(NetFailure, PostFailsWithoutReplyInBoundedTime)
{
    const TestFolder logFolder;
    ASSERT_TRUE(SupportLog::Open(logFolder.Path().string()));
    CNet net;
    net.SetLimits(kLimits);
    net.AddParam("fn", "user.active");
    char* reply = reinterpret_cast<char*>(&net);
    const Clock::time_point start = Clock::now();
    const std::string url = Resolve(GetParam().where);
    EXPECT_EQ(net.DoPost((url + "?sid=S3CR3T").c_str(), &reply), 0u);
    EXPECT_LT(Clock::now() - start, GetParam().bound);
    EXPECT_EQ(reply, nullptr);
    SupportLog::Close();
    // One line: where it went, without the query, and why.
    const std::string log = TestFolder::Read(logFolder.File(SupportLog::kFileName));
    EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1) << log;
    EXPECT_NE(log.find(" WARN  net: " + url + ": " + GetParam().logged + "\n"), std::string::npos) << log;
    EXPECT_EQ(log.find("S3CR3T"), std::string::npos) << log;
}

TEST_P(NetFailure, DownloadLeavesNoFileAndKeepsAnOldOne)
{
    const std::string url = Resolve(GetParam().where);
    for (const bool post : {false, true}) {
        for (const bool oldFileThere : {false, true}) {
            SCOPED_TRACE(std::string(post ? "POST" : "GET") + (oldFileThere ? " over an old file" : ""));
            if (oldFileThere)
                TestFolder::Write(m_target, "the document printed before");
            Progress progress;
            CNet net;
            net.SetLimits(kLimits);
            const Clock::time_point start = Clock::now();
            const bool done = post ? net.DownloadFile_Post(url.c_str(), m_target.c_str(), Progress::Record, &progress)
                                   : net.DownloadFile_Get(url.c_str(), m_target.c_str(), Progress::Record, &progress);
            EXPECT_FALSE(done);
            EXPECT_LT(Clock::now() - start, GetParam().bound);
            const std::vector<std::string> expected = oldFileThere ? std::vector<std::string>{"document.pdf"} : std::vector<std::string>{};
            EXPECT_EQ(m_folder.Names(), expected);
            if (oldFileThere)
                EXPECT_EQ(TestFolder::Read(m_target), "the document printed before");
            std::filesystem::remove(m_target);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Servers, NetFailure,
    ::testing::Values(
        FailureCase{"NotFound", "/status/404", std::chrono::seconds(5), "HTTP status 404"},
        FailureCase{"CutOff", "/cutoff", std::chrono::seconds(5), "Transferred a partial file"},
        FailureCase{"Silent", "/silent", std::chrono::seconds(20), "Timeout was reached"},
        FailureCase{"Trickling", "/trickle", std::chrono::seconds(20), "Timeout was reached"},
        // Past any limit: refused while it arrives, since it could never be kept whole.
        FailureCase{"Endless", "/endless", std::chrono::seconds(20), "Failed writing received data to disk/application"},
        // Well before the connect time-out: a refusal is not waited out.
        FailureCase{"Refused", "refused", std::chrono::seconds(2), "Couldn't connect to server"},
        FailureCase{"LocalFile", "file:///etc/hostname", std::chrono::seconds(5), "Unsupported protocol"}),
    [](const auto& info) { return std::string(info.param.name); });

struct LimitCase {
    const char* name;
    std::string path;
    bool kept;
};

void PrintTo(const LimitCase& c, std::ostream* out)
{
    *out << c.name;
}

// A body is kept up to its limit and refused past it by a single byte, whether the server
// announces its length or not.
class NetLimit : public NetTest, public ::testing::WithParamInterface<LimitCase> {
protected:
    static constexpr std::int64_t kLimit = 300000;
    static constexpr TransferLimits kLimits{kLimit, 30};
};

TEST_P(NetLimit, ReplyIsRefusedPastItsLimit)
{
    CNet net;
    net.SetLimits(kLimits);
    char* reply = nullptr;
    const unsigned int posted = net.DoPost(Url(GetParam().path).c_str(), &reply);
    EXPECT_EQ(posted != 0, GetParam().kept);
    EXPECT_EQ(reply != nullptr, GetParam().kept);
    net.ReleaseResponse(&reply);
}

TEST_P(NetLimit, DownloadPastItsLimitLeavesTheOldFile)
{
    TestFolder::Write(m_target, "the document printed before");
    CNet net;
    net.SetLimits(kLimits);
    EXPECT_EQ(net.DownloadFile_Post(Url(GetParam().path).c_str(), m_target.c_str(), nullptr, nullptr), GetParam().kept);
    EXPECT_EQ(m_folder.Names(), std::vector<std::string>{"document.pdf"});
    if (!GetParam().kept)
        EXPECT_EQ(TestFolder::Read(m_target), "the document printed before");
}

INSTANTIATE_TEST_SUITE_P(Sizes, NetLimit,
    ::testing::Values(
        LimitCase{"AnnouncedBelow", "/large?size=299999", true},
        LimitCase{"AnnouncedAtTheLimit", "/large?size=300000", true},
        LimitCase{"AnnouncedPast", "/large?size=300001", false},
        LimitCase{"UnannouncedAtTheLimit", "/unannounced?size=300000", true},
        LimitCase{"UnannouncedPast", "/unannounced?size=300001", false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(NetTest, ReplyLimitIsEightMebibytes)
{
    for (const std::int64_t size : {Transfer::kReply.maxBytes, Transfer::kReply.maxBytes + 1}) {
        CNet net;
        char* reply = nullptr;
        EXPECT_EQ(net.DoPost(Url("/unannounced?size=" + std::to_string(size)).c_str(), &reply) != 0,
                  size == Transfer::kReply.maxBytes);
        net.ReleaseResponse(&reply);
    }
}

// Cancelling from another thread ends a transfer that waits on a trickling server at
// once, and refuses one that has not started yet without reaching the server.
TEST_F(NetTest, CancelEndsTransfers)
{
    for (const bool post : {false, true}) {
        SCOPED_TRACE(post ? "POST" : "GET");
        TestFolder::Write(m_target, "the document printed before");
        CTransferCancel cancel;
        std::atomic<int> reports{0};
        const DownloadProgressFunc count = [](void* reported, double, double) {
            ++*static_cast<std::atomic<int>*>(reported);
            return 0;
        };
        bool done = true;
        std::thread transfer([&] {
            CNet net;
            net.SetCancel(&cancel);
            done = post ? net.DownloadFile_Post(Url("/trickle").c_str(), m_target.c_str(), count, &reports)
                        : net.DownloadFile_Get(Url("/trickle").c_str(), m_target.c_str(), count, &reports);
        });
        // The first byte has arrived: the transfer is under way, for two minutes if let be.
        const Clock::time_point start = Clock::now();
        while (reports == 0 && Clock::now() - start < std::chrono::seconds(20))
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        EXPECT_GT(reports, 0);
        const Clock::time_point cancelled = Clock::now();
        cancel.Cancel();
        transfer.join();
        EXPECT_LT(Clock::now() - cancelled, std::chrono::seconds(5));
        EXPECT_FALSE(done);
        EXPECT_EQ(m_folder.Names(), std::vector<std::string>{"document.pdf"});
        EXPECT_EQ(TestFolder::Read(m_target), "the document printed before");

        CNet again;
        again.SetCancel(&cancel);
        char* reply = nullptr;
        EXPECT_EQ(again.DoPost(Url("/echo").c_str(), &reply), 0u);
        EXPECT_EQ(reply, nullptr);
        EXPECT_FALSE(again.DownloadFile_Get(Url("/large?size=10").c_str(), m_target.c_str(), nullptr, nullptr));
        EXPECT_EQ(TestFolder::Read(m_target), "the document printed before");
    }
}

TEST_F(NetTest, DownloadReportsProgressUpToTheTotal)
{
    constexpr std::size_t kSize = 6 * 1024 * 1024 + 7;
    TestFolder::Write(m_target, "old");
    Progress progress;
    CNet net;
    ASSERT_TRUE(net.DownloadFile_Get(Url("/large?size=" + std::to_string(kSize)).c_str(), m_target.c_str(),
                                     Progress::Record, &progress));
    EXPECT_TRUE(TestFolder::Read(m_target) == Pattern(kSize)) << "the stored body differs";
    EXPECT_EQ(m_folder.Names(), std::vector<std::string>{"document.pdf"});

    ASSERT_GE(progress.calls.size(), 2u);
    double previous = 0;
    for (const auto& [total, received] : progress.calls) {
        EXPECT_EQ(total, static_cast<double>(kSize));
        EXPECT_GE(received, previous);
        previous = received;
    }
    EXPECT_EQ(progress.calls.back().second, static_cast<double>(kSize));
}

TEST_F(NetTest, DownloadFollowsARedirect)
{
    CNet net;
    ASSERT_TRUE(net.DownloadFile_Get(Url("/redirect?to=/large%3Fsize%3D5000").c_str(), m_target.c_str(), nullptr, nullptr));
    EXPECT_TRUE(TestFolder::Read(m_target) == Pattern(5000));
}

TEST_F(NetTest, DownloadByPostSendsTheFields)
{
    CNet net;
    net.AddParam("sid", "S1");
    net.AddParam("doc", "7&8");
    ASSERT_TRUE(net.DownloadFile_Post(Url("/echo").c_str(), m_target.c_str(), nullptr, nullptr));
    EXPECT_EQ(TestFolder::Read(m_target), "application/x-www-form-urlencoded\nsid=S1&doc=7&8");
}

// Requests run on several threads at once, each with its own object.
TEST_F(NetTest, PostsFromSeveralThreads)
{
    constexpr int kThreads = 4;
    constexpr int kPostsEach = 10;
    std::vector<int> answered(kThreads, 0);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([t, &answered] {
            for (int i = 0; i < kPostsEach; ++i) {
                CNet net;
                const std::string value = std::to_string(t) + "-" + std::to_string(i);
                net.AddParam("n", value.c_str());
                char* reply = nullptr;
                if (net.DoPost(Url("/echo").c_str(), &reply) && reply
                    && std::string(reply) == "application/x-www-form-urlencoded\nn=" + value)
                    ++answered[t];
                net.ReleaseResponse(&reply);
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(answered, std::vector<int>(kThreads, kPostsEach));
}

} // namespace
