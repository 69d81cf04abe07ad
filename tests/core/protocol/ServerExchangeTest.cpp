/*
 * Runs the client's server exchange against a demo back end and checks both directions: the form
 * bodies the server received, split without decoding, and the replies the client hands back. Each
 * fixture test writes a configuration file into its own folder, loads it into the process-wide
 * configuration and then calls Login, KeepAlive or RequestVersion. Failures are told apart by
 * status: not configured, not sendable or connection failed. Configuration, session id,
 * certificate file and working directory outlive a single call, so the order of steps matters, and
 * the HTTPS test does its own setup and restoring.
 */
#include "config/ConfigData.h"
#include "config/IniFile.h"
#include "net/Net.h"
#include "platform/DeviceId.h"
#include "protocol/ConfigPairs.h"
#include "protocol/MessageItem.h"
#include "protocol/ReplyInfo.h"
#include "protocol/ServerExchange.h"
#include "protocol/VersionInfo.h"

#include "DemoServer.h"
#include "TestFolder.h"

#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace {

using Fields = std::vector<std::pair<std::string, std::string>>;

// A form body split at the byte level, values left as they travelled.
Fields SplitForm(const std::string& body)
{
    Fields fields;
    std::size_t start = 0;
    // The comparison is <= so that an empty body or a trailing '&' still yields an empty field,
    // which the name checks would then show. After the last part start becomes size + 1 and the
    // loop ends.
    while (start <= body.size()) {
        const std::size_t end = std::min(body.find('&', start), body.size());
        const std::string part = body.substr(start, end - start);
        const std::size_t equals = part.find('=');
        // Only the first '=' separates, later ones stay in the value. "a=1&b" gives ("a", "1") and
        // ("b", ""), so a missing '=' and an empty value look alike.
        fields.emplace_back(part.substr(0, equals), equals == std::string::npos ? "" : part.substr(equals + 1));
        start = end + 1;
    }
    return fields;
}

std::vector<std::string> Names(const Fields& fields)
{
    std::vector<std::string> names;
    for (const auto& field : fields)
        names.push_back(field.first);
    return names;
}

// Undoes form encoding once: "%2B" becomes '+', while a bare '+' becomes a space.
std::string PercentDecode(const std::string& text)
{
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Needs two characters after the '%'; a '%' nearer the end is copied as it is. Those two
        // must start with a hex digit, or std::stoi throws.
        if (text[i] == '%' && i + 2 < text.size()) {
            out += static_cast<char>(std::stoi(text.substr(i + 1, 2), nullptr, 16));
            i += 2;
        } else {
            out += text[i] == '+' ? ' ' : text[i];
        }
    }
    return out;
}

// What the user types; the request carries its GBK bytes.
const std::string kAccount = "张三";
const std::string kPassword = "密码123";
const std::string kGbkAccount = "\xD5\xC5\xC8\xFD";       // 张三
const std::string kGbkPassword = "\xC3\xDC\xC2\xEB" "123"; // 密码123

// Each test: its own demo back end, and a working folder whose "VelmoConfig.cfg" points at it.
class ServerExchangeTest : public ::testing::Test {
protected:
    // The folder must be current before WriteConfig runs, because the configuration is written and
    // read under a relative name.
    void SetUp() override
    {
        m_previous = std::filesystem::current_path();
        std::filesystem::current_path(m_folder.Path());
        WriteConfig(m_server.ClientConfig());
    }

    // Runs before the members are destroyed, so the process has left the test folder by the time
    // m_folder goes away.
    void TearDown() override { std::filesystem::current_path(m_previous); }

    // Can be called again within a test to replace the configuration. The order is fixed: the file
    // must exist and be selected before it is loaded, and the interface URL is composed from the
    // loaded values. The LocalVersion appended here is what the requests carry as cbsvers.
    void WriteConfig(const std::string& text)
    {
        TestFolder::Write("VelmoConfig.cfg", text + "[ConfigData]\r\nLocalVersion=1.17.10120\r\n");
        CIniFile::GetInstance().SetFileName("VelmoConfig.cfg");
        CConfigData::LoadFromFile();
        CConfigData::ComposeInterfaceUrl();
    }

    // The value of a scrambled field as the server's inverse reads it.
    std::string Unscrambled(const std::string& field) const
    {
        // The field is still in its travelling form, so the percent-encoding comes off first and
        // the server then undoes the scrambling.
        const DemoServer::Answer answer = m_server.Post("/control/unscramble", PercentDecode(field));
        EXPECT_EQ(answer.status, 200) << field;
        return answer.body;
    }

    TestFolder m_folder;
    DemoServer m_server{{"--no-welcome"}};
    std::filesystem::path m_previous;
};

// Runs first: the session id of the process is empty only until a login is stored.
TEST_F(ServerExchangeTest, FirstLoginSendsAnEmptySidThenTheStoredOneGoesOut)
{
    ASSERT_EQ(CConfigData::GetInstance()->GetSessionId(), "");
    const CServerExchange::Result login = CServerExchange::Login(kAccount, kPassword);
    ASSERT_TRUE(login.Succeeded()) << login.error;
    EXPECT_NE(login.reply.find("\"result\": true"), std::string::npos) << login.reply;

    // The test stores an id of its own choosing, so the later bodies can be compared with a fixed
    // text.
    CConfigData::SaveLogin(kAccount.c_str(), "S1D");
    ASSERT_TRUE(CServerExchange::KeepAlive().Succeeded());
    ASSERT_TRUE(CServerExchange::Login("demo", "demo123").Succeeded());

    const std::vector<std::string> bodies = m_server.InterfaceBodies();
    ASSERT_EQ(bodies.size(), 3u);
    const Fields first = SplitForm(bodies[0]);
    EXPECT_EQ(Names(first), (std::vector<std::string>{"style", "func", "sid", "devid", "cbsvers", "user", "pass"}));
    EXPECT_EQ(first[2].second, "");
    // A keep-alive carries neither device id nor version, so the whole body is predictable.
    EXPECT_EQ(bodies[1], "style=json&func=user.active&sid=S1D");
    EXPECT_EQ(SplitForm(bodies[2])[2], (std::pair<std::string, std::string>{"sid", "S1D"}));
}

// The demo back end's answers are reply documents the client reads.
TEST_F(ServerExchangeTest, RepliesReadAsReplyDocuments)
{
    // The login is read inside a lambda that returns only the session id. The checks in it are
    // EXPECTs because a failing ASSERT returns without a value, which a lambda returning a string
    // does not allow.
    const std::string sid = [] {
        REPLY_INFO login;
        const CServerExchange::Result result = CServerExchange::Login(kAccount, kPassword);
        EXPECT_TRUE(ParseReply(result.reply, login)) << result.reply;
        EXPECT_TRUE(login.result);
        EXPECT_EQ(login.remark, "登录成功");
        EXPECT_FALSE(login.menus.empty());
        std::vector<std::string> pairs;
        EXPECT_TRUE(ParseConfigPairs(login.config, pairs));
        EXPECT_EQ(pairs.size(), 8u);
        EXPECT_EQ(pairs.at(0), "pulse");
        return login.sid;
    }();
    ASSERT_EQ(sid.size(), 32u);

    ASSERT_TRUE(m_server.Control({{"notices", {{{"type", "info"}, {"title", "通知 😀"},
                                                {"content", "c"}, {"url", ""}}}}}));
    REPLY_INFO active;
    std::vector<MESSAGE_ITEM> messages;
    // Posted directly with the id from this login, since the test does not save it as the client's
    // stored session. The same body is used again below, after the sessions have expired.
    const std::string activeBody = "style=json&func=user.active&sid=" + sid;
    const DemoServer::Answer answer = m_server.Post("/cbs/interface.php", activeBody);
    ASSERT_TRUE(ParseReply(answer.body, active)) << answer.body;
    EXPECT_TRUE(active.result);
    EXPECT_TRUE(ParseMessages(active.messages, messages));
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].title, "通知 😀");

    REPLY_INFO version;
    VERSION_INFO notice;
    ASSERT_TRUE(ParseReply(CServerExchange::RequestVersion().reply, version));
    EXPECT_TRUE(ParseVersionInfo(version.cbsvers, notice));
    EXPECT_EQ(notice.number, "1.17.10120");
    EXPECT_EQ(version.bgimg, m_server.Url("/bgimg/login-blue.png"));

    ASSERT_TRUE(m_server.Control({{"expire_sessions", true}}));
    REPLY_INFO expired;
    // An expired session is still a well-formed reply: parsing succeeds, and the refusal is in
    // result and code.
    ASSERT_TRUE(ParseReply(m_server.Post("/cbs/interface.php", activeBody).body, expired));
    EXPECT_FALSE(expired.result);
    EXPECT_EQ(expired.code, "E_SESSION");
}

TEST_F(ServerExchangeTest, LoginFieldsInOrderWithTheirEncodings)
{
    const CServerExchange::Result result = CServerExchange::Login(kAccount, kPassword);
    ASSERT_TRUE(result.Succeeded()) << result.error;

    const std::vector<std::string> bodies = m_server.InterfaceBodies();
    ASSERT_EQ(bodies.size(), 1u);
    const Fields fields = SplitForm(bodies[0]);
    // An ASSERT, because the checks below address the fields by position.
    ASSERT_EQ(Names(fields), (std::vector<std::string>{"style", "func", "sid", "devid", "cbsvers", "user", "pass"}));
    EXPECT_EQ(fields[0].second, "json");
    EXPECT_EQ(fields[1].second, "user.login");
    EXPECT_EQ(fields[4].second, "1.17.10120");
    EXPECT_EQ(fields[5].second, kGbkAccount); // raw code page bytes, not percent-encoded

    // Scrambled text holds "+", "/" and "=" only percent-encoded.
    for (const std::size_t index : {3u, 6u})
        EXPECT_EQ(fields[index].second.find_first_of("+/="), std::string::npos) << fields[index].second;
    // Counted after decoding, since each encoded "+", "/" or "=" takes three characters in the
    // form.
    EXPECT_EQ(PercentDecode(fields[3].second).size(), 45u);
    EXPECT_EQ(Unscrambled(fields[3].second), DeviceId::Get());
    // The server's inverse yields GBK bytes, so the password was converted from UTF-8 before it
    // was scrambled.
    EXPECT_EQ(Unscrambled(fields[6].second), kGbkPassword);
}

TEST_F(ServerExchangeTest, VersionCheckSendsNoSid)
{
    const CServerExchange::Result result = CServerExchange::RequestVersion();
    ASSERT_TRUE(result.Succeeded()) << result.error;
    EXPECT_NE(result.reply.find("\"number\": \"1.17.10120\""), std::string::npos) << result.reply;

    const std::vector<std::string> bodies = m_server.InterfaceBodies();
    ASSERT_EQ(bodies.size(), 1u);
    const Fields fields = SplitForm(bodies[0]);
    ASSERT_EQ(Names(fields), (std::vector<std::string>{"style", "func", "devid", "cbsvers"}));
    EXPECT_EQ(fields[1].second, "global.version");
    // Without a sid the device id moves up to index 2; in a login it is at index 3.
    EXPECT_EQ(Unscrambled(fields[2].second), DeviceId::Get());
}

TEST_F(ServerExchangeTest, FormDelimitersInTheAccountCannotReshapeTheForm)
{
    ASSERT_TRUE(CServerExchange::Login("a&pass=x+y%", "p").Succeeded());
    const Fields fields = SplitForm(m_server.InterfaceBodies().at(0));
    // An '&' sent as it is would split the account and add a second "pass" to this list.
    ASSERT_EQ(Names(fields), (std::vector<std::string>{"style", "func", "sid", "devid", "cbsvers", "user", "pass"}));
    // The four characters with a meaning in a form are encoded: & as %26, = as %3D, + as %2B and %
    // as %25. GBK letters of an account travel raw, as the login test above shows.
    EXPECT_EQ(fields[5].second, "a%26pass%3Dx%2By%25");
}

TEST_F(ServerExchangeTest, RepliesArriveAsSentWithEveryCharacter)
{
    ASSERT_TRUE(m_server.Control({{"refuse_login", "账号停用 😀 𠀀 naïve!"}}));
    const CServerExchange::Result result = CServerExchange::Login("demo", "demo123");
    // Succeeded() speaks of the exchange, not of the login: the server refuses this one, yet the
    // reply has arrived and is there to be read.
    ASSERT_TRUE(result.Succeeded()) << result.error;
    REPLY_INFO refused;
    ASSERT_TRUE(ParseReply(result.reply, refused)) << result.reply;
    // The emoji has no GBK form, so it would not survive if replies took the same conversion as
    // the account does.
    EXPECT_EQ(refused.remark, "账号停用 😀 𠀀 naïve!");
}

// A reply holding bytes that are no UTF-8 (here a GBK 中 and a stray byte) stays readable:
// each such byte becomes U+FFFD, the rest arrives unchanged.
TEST_F(ServerExchangeTest, BytesThatAreNoUtf8BecomeReplacementCharacters)
{
    ASSERT_EQ(m_server.Post("/control", R"({"refuse_login":"a\udcd6\udcd0 b\udcb1 😀"})").status, 200);
    const CServerExchange::Result result = CServerExchange::Login("demo", "demo123");
    ASSERT_TRUE(result.Succeeded()) << result.error;
    REPLY_INFO refused;
    ASSERT_TRUE(ParseReply(result.reply, refused)) << result.reply;
    EXPECT_EQ(refused.remark, "a\uFFFD\uFFFD b\uFFFD 😀");
}

// An account or password that GBK cannot store is not sent at all: the server would read
// a '?' in its place, a different account or password.
TEST_F(ServerExchangeTest, ALoginThatGbkCannotStoreIsNotSent)
{
    // Two ways to be unsendable: characters that are valid UTF-8 but have no place in GBK, in the
    // account or in the password, and a byte 0xFF that is not UTF-8 to begin with.
    for (const auto& [account, password] : {std::pair<std::string, std::string>{"王𠀀明", "pw"}, {"demo", "密码😀"},
                                            {"demo", "bad\xFF"}}) {
        const CServerExchange::Result result = CServerExchange::Login(account, password);
        EXPECT_EQ(result.status, CServerExchange::Status::NotSendable) << account << " " << password;
        EXPECT_EQ(result.error, "账号或密码含有无法识别的字符");
    }
    EXPECT_TRUE(m_server.Requests().empty());
    // A literal '?' is a character like any other.
    EXPECT_TRUE(CServerExchange::Login("demo?", "pw?").Succeeded());
}

TEST_F(ServerExchangeTest, ATextThatIsNoDocumentIsStillHandedBack)
{
    ASSERT_TRUE(m_server.Control({{"not_json", true}}));
    const CServerExchange::Result result = CServerExchange::RequestVersion();
    ASSERT_TRUE(result.Succeeded());
    // rfind with position 0 looks only at the start, so this is a prefix test. The exchange does
    // not parse replies; whether the text is a reply document is left to ParseReply.
    EXPECT_EQ(result.reply.rfind("<html>", 0), 0u) << result.reply;
}

// A server that answers with an error status and a port where no server is expected to answer must
// both end in the same status.
TEST_F(ServerExchangeTest, HttpErrorOrNoServerIsAFailedConnection)
{
    ASSERT_TRUE(m_server.Control({{"http_error", 500}}));
    CServerExchange::Result result = CServerExchange::KeepAlive();
    EXPECT_EQ(result.status, CServerExchange::Status::ConnectionFailed);
    EXPECT_EQ(result.error, "服务器连接异常！");

    const std::string closedPort = "127.0.0.1:1";
    // Only the server address is replaced. The text from [Protocol] onward is kept, because
    // without usable scramble settings the login would stop at NotConfigured before it tried to
    // connect.
    WriteConfig("[ServerUrlInfo]\r\nServerUrl=" + closedPort + "\r\n" + m_server.ClientConfig().substr(
        m_server.ClientConfig().find("[Protocol]")));
    // Confirms that the new address is in force; scheme and path were added to the bare host and
    // port.
    ASSERT_EQ(CConfigData::GetInstance()->GetInterfaceUrl(), "http://" + closedPort + "/cbs/interface.php");
    result = CServerExchange::Login("demo", "demo123");
    EXPECT_EQ(result.status, CServerExchange::Status::ConnectionFailed);
    EXPECT_TRUE(result.reply.empty());
}

struct Unusable {
    const char* name;
    std::string protocolSection;
    // Text the error message must contain, so that the user learns which section or setting to
    // look at.
    const char* named;
};

void PrintTo(const Unusable& c, std::ostream* out) { *out << c.name; }

// The base fixture takes no parameter, so WithParamInterface adds one while SetUp, TearDown and
// the demo server are inherited.
class ServerExchangeWithoutSettings : public ServerExchangeTest,
                                      public ::testing::WithParamInterface<Unusable> {};

TEST_P(ServerExchangeWithoutSettings, SendsNothingAndSaysWhy)
{
    const std::string config = m_server.ClientConfig();
    // Everything from [Protocol] on is cut off and the section under test put in its place. The
    // configuration is loaded a second time here, after SetUp loaded the valid one.
    WriteConfig(config.substr(0, config.find("[Protocol]")) + GetParam().protocolSection);

    // These two requests carry a scrambled device id and so need the settings; the keep-alive body
    // has no scrambled field.
    for (const CServerExchange::Result& result : {CServerExchange::Login("demo", "demo123"),
                                                  CServerExchange::RequestVersion()}) {
        EXPECT_EQ(result.status, CServerExchange::Status::NotConfigured);
        EXPECT_NE(result.error.find(GetParam().named), std::string::npos) << result.error;
        EXPECT_TRUE(result.reply.empty());
    }
    EXPECT_TRUE(m_server.Requests().empty());
}

// A system whose cryptography withholds MD5, as an OpenSSL that allows only FIPS algorithms
// does: the login is refused with a message that says so, and nothing is sent.
TEST_F(ServerExchangeTest, WithoutMd5NothingIsSentAndTheUserIsTold)
{
    // Applies to OpenSSL's default library context, which the whole process shares. From here on
    // only algorithms marked fips=yes can be fetched, and MD5 is not among them.
    ASSERT_EQ(EVP_set_default_properties(nullptr, "fips=yes"), 1);
    const CServerExchange::Result login = CServerExchange::Login("demo", "demo123");
    const CServerExchange::Result version = CServerExchange::RequestVersion();
    // Lifted as soon as both results are in, before they are checked, so that later code and tests
    // get MD5 again.
    EVP_set_default_properties(nullptr, "");
    for (const CServerExchange::Result& result : {login, version}) {
        EXPECT_EQ(result.status, CServerExchange::Status::NotConfigured);
        EXPECT_NE(result.error.find("MD5"), std::string::npos) << result.error;
    }
    EXPECT_TRUE(m_server.Requests().empty());
    // Only the system's cryptography stood in the way.
    EXPECT_TRUE(CServerExchange::Login("demo", "demo123").Succeeded());
}

// Each case has one flaw. ShortKey has 8 characters instead of 20 beside a complete alphabet;
// AlphabetRepeats turns the second character into another 'Q', so the length stays right and only
// the repetition can be refused.
INSTANTIATE_TEST_SUITE_P(Cases, ServerExchangeWithoutSettings,
    ::testing::Values(
        Unusable{"NoSection", "", "[Protocol]"},
        Unusable{"NoAlphabet", "[Protocol]\r\nScrambleKey=QA6TCvY4dhKMlRdZQ9Qs\r\n", "ScrambleAlphabet"},
        Unusable{"ShortKey", "[Protocol]\r\nScrambleKey=QA6TCvY4\r\nScrambleAlphabet="
                             "QkgdE+8JKlGCRye9ncYISopfqb76i4.NZxj/PAUM5zLF021vWaDHm=-sOBVX3wtuThr\r\n", "ScrambleKey"},
        Unusable{"AlphabetRepeats", "[Protocol]\r\nScrambleKey=QA6TCvY4dhKMlRdZQ9Qs\r\nScrambleAlphabet="
                                    "QQgdE+8JKlGCRye9ncYISopfqb76i4.NZxj/PAUM5zLF021vWaDHm=-sOBVX3wtuThr\r\n",
                 "ScrambleAlphabet"}),
    [](const auto& info) { return std::string(info.param.name); });

// Over HTTPS the server's certificate is checked against the system's authorities and the
// configured file: a login goes out only to a server they vouch for, and a refusal names the host.
TEST(ServerExchangeHttpsTest, OnlyAVerifiedServerGetsTheLogin)
{
    TestFolder folder;
    const std::filesystem::path previous = std::filesystem::current_path();
    std::filesystem::current_path(folder.Path());
    DemoServer server({"--no-welcome", "--https"});
    // Never receives a login; it supplies an authority file that does not vouch for the first
    // server.
    DemoServer stranger({"--no-welcome", "--https"});
    TestFolder::Write("VelmoConfig.cfg", server.ClientConfig());
    CIniFile::GetInstance().SetFileName("VelmoConfig.cfg");
    CConfigData::LoadFromFile();
    CConfigData::ComposeInterfaceUrl();
    ASSERT_EQ(CConfigData::GetInstance()->GetInterfaceUrl(), server.Url("/cbs/interface.php"));

    struct Case {
        const char* what;
        std::string caFile;
        // Whether the login must reach the server. The refused cases come first, the accepted one
        // last.
        bool sent;
    };
    const Case cases[] = {
        {"the system's authorities alone", "", false},
        {"another server's authority", stranger.CaFile(), false},
        {"an authority file that is not there", folder.File("missing.pem"), false},
        {"the server's authority", server.CaFile(), true},
    };
    // Counts the logins that were meant to arrive. Comparing it with the server's own count after
    // each case shows that a refused connection delivered no form, not merely that the client
    // reported an error.
    std::size_t sent = 0;
    for (const Case& c : cases) {
        CNet::SetCaFile(c.caFile);
        const CServerExchange::Result login = CServerExchange::Login("demo", "demo123");
        EXPECT_EQ(login.Succeeded(), c.sent) << c.what << ": " << login.error;
        if (c.sent) {
            EXPECT_NE(login.reply.find("\"result\": true"), std::string::npos) << login.reply;
            ++sent;
        } else {
            // The message gives the host without its port.
            EXPECT_EQ(login.error, "服务器 127.0.0.1 的证书未通过验证，已拒绝连接。") << c.what;
        }
        EXPECT_EQ(server.InterfaceBodies().size(), sent) << c.what;
    }
    // The authority file and the working directory belong to the process, so both are put back for
    // the tests that follow.
    CNet::SetCaFile("");
    std::filesystem::current_path(previous);
}

} // namespace
