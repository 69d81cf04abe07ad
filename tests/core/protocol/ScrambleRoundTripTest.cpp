/*
 * Scrambles sample values with the client's scrambler and posts each result to the demo server,
 * whose answer must be the original bytes. One server process-side object serves the whole suite:
 * it is created before the first value and deleted after the last, so the tests must leave nothing
 * behind in it that a later value would notice.
 */
#include "DemoScrambler.h"
#include "platform/DeviceId.h"

#include "DemoServer.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Values scrambled here and un-scrambled by the demo back end's own inverse.
struct RoundTrip {
    const char* name;
    std::string value;
};

// GoogleTest finds this by argument lookup and prints the case name instead of the raw bytes of
// the value.
void PrintTo(const RoundTrip& c, std::ostream* out) { *out << c.name; }

class ScrambleRoundTrip : public ::testing::TestWithParam<RoundTrip> {
protected:
    static void SetUpTestSuite() { s_server = new DemoServer(); }
    static void TearDownTestSuite()
    {
        delete s_server;
        s_server = nullptr;
    }
    static DemoServer* s_server;
};

DemoServer* ScrambleRoundTrip::s_server = nullptr;

TEST_P(ScrambleRoundTrip, TheServerGetsTheValueBack)
{
    const CScrambler scrambler = DemoScrambler();
    // The salt picks one of 67 positions, 0 to 66, so these are both ends, their neighbours and
    // the middle.
    for (int salt : {0, 1, 33, 65, 66}) {
        const DemoServer::Answer answer = s_server->Post("/control/unscramble", scrambler.Scramble(GetParam().value, salt));
        EXPECT_EQ(answer.status, 200) << "salt " << salt;
        EXPECT_EQ(answer.body, GetParam().value) << "salt " << salt;
    }
    const DemoServer::Answer now = s_server->Post("/control/unscramble", scrambler.Scramble(GetParam().value));
    EXPECT_EQ(now.body, GetParam().value);
}

INSTANTIATE_TEST_SUITE_P(Values, ScrambleRoundTrip,
    ::testing::Values(RoundTrip{"Empty", ""},
                      RoundTrip{"OneCharacter", "a"},
                      RoundTrip{"GbkPassword", "\xC3\xDC\xC2\xEB" "123"},   // 密码123
                      RoundTrip{"DeviceIdentity", DeviceId::Get()},
                      RoundTrip{"EveryByte", [] {
                          // Appending byte by byte keeps the leading zero byte, which a string
                          // literal would end at.
                          std::string all;
                          for (int b = 0; b < 256; ++b)
                              all += static_cast<char>(b);
                          return all;
                      }()}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
