#include "net/ProxyChoice.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <ostream>
#include <string>

namespace {

using Environment = std::map<std::string, std::string>;

EnvironmentReader Reader(const Environment& environment)
{
    return [environment](const char* name) -> std::optional<std::string> {
        const auto found = environment.find(name);
        return found == environment.end() ? std::nullopt : std::optional<std::string>(found->second);
    };
}

struct ChoiceCase {
    const char* name;
    std::string url;
    Environment environment;
    ProxySettings settings;
    std::string expected; // the route's address, empty for direct
};

void PrintTo(const ChoiceCase& c, std::ostream* out) { *out << c.name; }

class ProxyChoice : public ::testing::TestWithParam<ChoiceCase> {};

TEST_P(ProxyChoice, RoutesTheAddress)
{
    const ChoiceCase& c = GetParam();
    EXPECT_EQ(ChooseProxy(c.url, c.settings, Reader(c.environment)).address, c.expected);
}

const Environment kBoth{{"http_proxy", "http://lower.example:3128"}, {"HTTP_PROXY", "http://upper.example:3128"}};

INSTANTIATE_TEST_SUITE_P(Cases, ProxyChoice, ::testing::Values(
    ChoiceCase{"NoProxyAnywhereGoesDirect", "http://erp.example/cbs", {}, {}, ""},
    ChoiceCase{"LowerCaseHttpProxy", "http://erp.example/cbs", {{"http_proxy", "http://gate.example:3128"}}, {},
               "http://gate.example:3128"},
    ChoiceCase{"UpperCaseHttpProxy", "http://erp.example/cbs", {{"HTTP_PROXY", "http://gate.example:3128"}}, {},
               "http://gate.example:3128"},
    ChoiceCase{"LowerCaseWinsOverUpperCase", "http://erp.example/", kBoth, {}, "http://lower.example:3128"},
    ChoiceCase{"EmptyLowerCaseLeavesUpperCase", "http://erp.example/",
               {{"http_proxy", ""}, {"HTTP_PROXY", "http://upper.example:3128"}}, {}, "http://upper.example:3128"},
    ChoiceCase{"HttpsTakesHttpsProxy", "https://erp.example/",
               {{"http_proxy", "http://plain.example:1"}, {"HTTPS_PROXY", "http://secure.example:2"}}, {},
               "http://secure.example:2"},
    ChoiceCase{"HttpsIgnoresHttpProxy", "https://erp.example/", {{"http_proxy", "http://plain.example:1"}}, {}, ""},
    ChoiceCase{"ProxyWithoutSchemeOrPort", "http://erp.example/", {{"http_proxy", "gate.example"}}, {},
               "http://gate.example:1080"},
    ChoiceCase{"ProxyOfAnotherSchemeIsNotUsed", "http://erp.example/", {{"http_proxy", "socks5://gate.example:1080"}},
               {}, ""},
    ChoiceCase{"UnreadableProxyIsNotUsed", "http://erp.example/", {{"http_proxy", "http://gate.example:99999"}}, {}, ""},
    ChoiceCase{"NoProxyHost", "http://erp.example/", {{"http_proxy", "gate:1"}, {"no_proxy", "erp.example"}}, {}, ""},
    ChoiceCase{"NoProxyUpperCase", "http://erp.example/", {{"http_proxy", "gate:1"}, {"NO_PROXY", "ERP.example"}}, {}, ""},
    ChoiceCase{"NoProxyDomainSuffix", "http://erp.intra.example/",
               {{"http_proxy", "gate:1"}, {"no_proxy", "other.example, intra.example"}}, {}, ""},
    ChoiceCase{"NoProxyDottedSuffix", "http://erp.intra.example/", {{"http_proxy", "gate:1"}, {"no_proxy", ".intra.example"}},
               {}, ""},
    ChoiceCase{"NoProxySuffixNeedsADot", "http://myintra.example/", {{"http_proxy", "gate:1"}, {"no_proxy", "intra.example"}},
               {}, "http://gate:1"},
    ChoiceCase{"NoProxyPortMatches", "http://erp.example:8080/", {{"http_proxy", "gate:1"}, {"no_proxy", "erp.example:8080"}},
               {}, ""},
    ChoiceCase{"NoProxyOtherPort", "http://erp.example/", {{"http_proxy", "gate:1"}, {"no_proxy", "erp.example:8080"}}, {},
               "http://gate:1"},
    ChoiceCase{"NoProxyDefaultPortOfHttps", "https://erp.example/", {{"https_proxy", "gate:1"}, {"no_proxy", "erp.example:443"}},
               {}, ""},
    ChoiceCase{"NoProxyStar", "http://erp.example/", {{"http_proxy", "gate:1"}, {"no_proxy", "*"}}, {}, ""},
    ChoiceCase{"NoProxyIpAddress", "http://10.1.2.3:8765/", {{"http_proxy", "gate:1"}, {"no_proxy", "10.1.2.3"}}, {}, ""},
    ChoiceCase{"NoProxyOtherHostsOnly", "http://erp.example/", {{"http_proxy", "gate:1"}, {"no_proxy", "a.example,b.example"}},
               {}, "http://gate:1"},
    ChoiceCase{"LoopbackAddressGoesDirect", "http://127.0.0.1:8765/", {{"http_proxy", "gate:1"}}, {}, ""},
    ChoiceCase{"LocalhostGoesDirect", "http://localhost:8765/", {{"http_proxy", "gate:1"}}, {}, ""},
    ChoiceCase{"Ipv6LoopbackGoesDirect", "http://[::1]:8765/", {{"http_proxy", "gate:1"}}, {}, ""},
    ChoiceCase{"ConfiguredProxyWinsOverEnvironment", "http://erp.example/", kBoth, {"proxy.corp:8080", ""},
               "http://proxy.corp:8080"},
    ChoiceCase{"ConfiguredProxyIgnoresEnvironmentNoProxy", "http://erp.example/",
               {{"no_proxy", "erp.example"}}, {"proxy.corp:8080", ""}, "http://proxy.corp:8080"},
    ChoiceCase{"ConfiguredNoProxy", "http://erp.intra/", kBoth, {"proxy.corp:8080", "intra"}, ""},
    ChoiceCase{"ConfiguredNoneGoesDirect", "http://erp.example/", kBoth, {"none", ""}, ""},
    ChoiceCase{"ConfiguredProxyServesHttpsToo", "https://erp.example/", {}, {"http://proxy.corp:8080", ""},
               "http://proxy.corp:8080"},
    ChoiceCase{"AddressWithoutSchemeIsHttp", "erp.example:8765/cbs", {{"http_proxy", "gate:1"}}, {}, "http://gate:1"}),
    [](const ::testing::TestParamInfo<ChoiceCase>& info) { return info.param.name; });

TEST(ProxyRoute, CredentialsInTheProxyAddressAreKeptApart)
{
    const ProxyRoute route = ChooseProxy("http://erp.example/", {"http://clerk%40shop:p%3Ass@proxy.corp:3128", ""}, Reader({}));
    EXPECT_EQ(route.address, "http://proxy.corp:3128");
    EXPECT_EQ(route.host, "proxy.corp");
    EXPECT_EQ(route.port, 3128);
    EXPECT_EQ(route.user, "clerk@shop");
    EXPECT_EQ(route.password, "p:ss");
}

TEST(ProxyRoute, Ipv6ProxyKeepsItsBrackets)
{
    const ProxyRoute route = ChooseProxy("http://erp.example/", {"[fd00::5]:3128", ""}, Reader({}));
    EXPECT_EQ(route.address, "http://[fd00::5]:3128");
    EXPECT_EQ(route.host, "fd00::5");
    EXPECT_TRUE(route.user.empty());
}

} // namespace
