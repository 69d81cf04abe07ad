#pragma once

#include <functional>
#include <optional>
#include <string>

// Which proxy a request to an address goes through: one decision for the client's own
// requests and for its pages, so that both reach the server the same way.
struct ProxySettings {
    // [Network] Proxy: "host:port" or "http://[user:password@]host:port"; "none" for no
    // proxy whatever the environment says; empty to follow the environment.
    std::string proxy;
    // [Network] NoProxy: as no_proxy, for the configured proxy.
    std::string noProxy;
};

struct ProxyRoute {
    // "http://host:port", without credentials; empty for a direct connection.
    std::string address;
    std::string host;
    int port = 0;
    // Credentials written into the proxy's address, if any.
    std::string user;
    std::string password;

    bool Direct() const { return address.empty(); }
};

// Reads one environment variable; empty when unset.
using EnvironmentReader = std::function<std::optional<std::string>(const char* name)>;

// The route for url. A configured proxy wins over the environment's http_proxy or
// https_proxy (lower case before upper case) with no_proxy. Loopback addresses always go
// direct, as the pages' browser does. A proxy address that cannot be read, or that names
// a scheme other than http, means direct.
ProxyRoute ChooseProxy(const std::string& url, const ProxySettings& settings, const EnvironmentReader& environment);

// Whether host (and port) is one that noProxy lists: comma- or space-separated names, each
// matching that host and its subdomains ("example.com" and ".example.com" alike), with
// ":port" only that port, or "*" for every host.
bool ExcludedFromProxy(const std::string& host, int port, const std::string& noProxy);

// The process-wide choice, from the settings given at start-up and the process's
// environment. Any thread.
namespace NetProxy {
void Configure(const ProxySettings& settings);
ProxyRoute For(const std::string& url);
} // namespace NetProxy
