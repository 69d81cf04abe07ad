/*
 * Picks the route for a request: a URL is split into scheme, host and port, loopback and excluded
 * hosts go direct, and otherwise the proxy text from the settings, or failing that from the
 * environment, is parsed by the same splitter into a route. A default-constructed route means
 * direct, and each case that cannot use a proxy returns it. ChooseProxy gets its settings and
 * environment as arguments; only the process-wide settings behind NetProxy are shared state,
 * guarded by a mutex.
 */
#include "net/ProxyChoice.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdlib>
#include <mutex>
#include <string_view>

namespace {

struct Address {
    std::string scheme; // lower case, empty when the text has none
    std::string userInfo;
    std::string host;   // lower case, IPv6 without brackets
    int port = 0;       // 0 when the text names none
    bool valid = false;
};

std::string Lower(std::string_view text)
{
    std::string lower(text);
    // The unsigned char parameter matters: tolower is undefined for the negative values that a
    // signed char takes for bytes above 127.
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return lower;
}

std::string Trimmed(std::string_view text)
{
    const std::size_t first = text.find_first_not_of(" \t\r\n");
    // Blank text ends here; substr would throw if it were given npos as its start.
    if (first == std::string_view::npos)
        return {};
    const std::size_t last = text.find_last_not_of(" \t\r\n");
    return std::string(text.substr(first, last - first + 1));
}

// "port" after a host: digits only, 1 to 65535.
bool ReadPort(std::string_view text, int& port)
{
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The end check refuses trailing characters: "80a" converts to 80 but stops at the "a". Empty
    // text fails too, so "host:" is not a valid address. port is written only on success.
    if (error != std::errc() || end != text.data() + text.size() || value < 1 || value > 65535)
        return false;
    port = value;
    return true;
}

// host, host:port, [v6] or [v6]:port.
bool ReadHostPort(std::string_view text, Address& address)
{
    std::string_view rest;
    if (!text.empty() && text.front() == '[') {
        const std::size_t close = text.find(']');
        if (close == std::string_view::npos)
            return false;
        // For "[::1]:8080" the bracket closes at 4, so the host is "::1" and rest is ":8080".
        address.host = Lower(text.substr(1, close - 1));
        rest = text.substr(close + 1);
    } else {
        const std::size_t colon = text.find(':');
        address.host = Lower(text.substr(0, colon));
        // rest keeps its colon, so the last line can check both forms alike and refuse "[::1]x".
        rest = colon == std::string_view::npos ? std::string_view() : text.substr(colon);
    }
    if (address.host.empty())
        return false;
    if (rest.empty())
        return true;
    return rest.front() == ':' && ReadPort(rest.substr(1), address.port);
}

Address Parse(std::string_view text)
{
    Address address;
    if (const std::size_t colon = text.find("://"); colon != std::string_view::npos) {
        address.scheme = Lower(text.substr(0, colon));
        text.remove_prefix(colon + 3);
    }
    // Cut before looking for "@", so that one in a path or query is not taken for the end of the
    // credentials.
    text = text.substr(0, text.find_first_of("/?#"));
    // The last "@" ends the credentials, so a password may contain an unencoded one.
    if (const std::size_t at = text.rfind('@'); at != std::string_view::npos) {
        address.userInfo = std::string(text.substr(0, at));
        text.remove_prefix(at + 1);
    }
    address.valid = ReadHostPort(text, address);
    return address;
}

int DefaultPort(const std::string& scheme) { return scheme == "https" ? 443 : 80; }

// Turns "p%40ss" into "p@ss". A "%" without two hexadecimal digits after it, as in "%zz" or a
// final "%4", is kept as it stands.
std::string PercentDecoded(std::string_view text)
{
    std::string decoded;
    for (std::size_t i = 0; i < text.size(); ++i) {
        int value = 0;
        if (text[i] == '%' && i + 2 < text.size()
            && std::from_chars(text.data() + i + 1, text.data() + i + 3, value, 16).ptr == text.data() + i + 3) {
            decoded += static_cast<char>(value);
            i += 2;
        } else {
            decoded += text[i];
        }
    }
    return decoded;
}

bool IsLoopback(const std::string& host)
{
    const std::string_view name(host);
    return name == "localhost" || (name.size() > 10 && name.substr(name.size() - 10) == ".localhost")
        || name.substr(0, 4) == "127." || name == "::1";
}

// A proxy's address as the settings or the environment give it; the route is direct when it
// cannot be used.
ProxyRoute RouteThrough(const std::string& proxy)
{
    const Address parsed = Parse(Trimmed(proxy));
    if (!parsed.valid || (!parsed.scheme.empty() && parsed.scheme != "http"))
        return {};
    ProxyRoute route;
    route.host = parsed.host;
    // A proxy address without a port gets 1080, which is also libcurl's default for proxies.
    route.port = parsed.port ? parsed.port : 1080;
    const bool v6 = route.host.find(':') != std::string::npos;
    route.address = "http://" + (v6 ? "[" + route.host + "]" : route.host) + ":" + std::to_string(route.port);
    const std::size_t colon = parsed.userInfo.find(':');
    // Split at the first colon before decoding, so a user name can hold a colon written as "%3A".
    // Without a colon the whole text is the user name and the password stays empty.
    route.user = PercentDecoded(std::string_view(parsed.userInfo).substr(0, colon));
    if (colon != std::string::npos)
        route.password = PercentDecoded(std::string_view(parsed.userInfo).substr(colon + 1));
    return route;
}

std::string Variable(const EnvironmentReader& environment, const char* lower, const char* upper)
{
    // A lower-case variable that is set but empty counts as unset, and the upper-case one is read
    // instead.
    if (std::optional<std::string> value = environment(lower); value && !value->empty())
        return *value;
    return environment(upper).value_or(std::string());
}

std::mutex g_guard;
ProxySettings g_settings;

} // namespace

bool ExcludedFromProxy(const std::string& host, int port, const std::string& noProxy)
{
    const std::string wanted = Lower(host);
    std::size_t start = 0;
    while (start <= noProxy.size()) {
        // The last entry has no separator after it, so its end is the end of the list. start then
        // moves past the size and the loop stops; two separators in a row yield an empty entry,
        // skipped below.
        const std::size_t end = std::min(noProxy.find_first_of(", \t", start), noProxy.size());
        std::string entry = Lower(Trimmed(std::string_view(noProxy).substr(start, end - start)));
        start = end + 1;
        if (entry == "*")
            return true;
        while (!entry.empty() && entry.front() == '.')
            entry.erase(0, 1);
        Address listed;
        if (entry.empty())
            continue;
        // A bare IPv6 address does not read as host:port; it matches only itself.
        if (!ReadHostPort(entry, listed)) {
            if (entry == wanted)
                return true;
            continue;
        }
        // An entry without a port has 0 here and matches every port. The caller passes the URL's
        // effective port, so "example.com:443" also covers an https URL that names none.
        if (listed.port && listed.port != port)
            continue;
        // The character before the suffix must be a dot: "example.com" matches "api.example.com"
        // but not "badexample.com".
        if (wanted == listed.host
            || (wanted.size() > listed.host.size() && wanted.compare(wanted.size() - listed.host.size(), listed.host.size(), listed.host) == 0
                && wanted[wanted.size() - listed.host.size() - 1] == '.'))
            return true;
    }
    return false;
}

ProxyRoute ChooseProxy(const std::string& url, const ProxySettings& settings, const EnvironmentReader& environment)
{
    const Address target = Parse(url);
    if (!target.valid || IsLoopback(target.host))
        return {};
    const std::string scheme = target.scheme.empty() ? "http" : target.scheme;
    const int port = target.port ? target.port : DefaultPort(scheme);
    const std::string configured = Trimmed(settings.proxy);
    // A configured proxy is paired with the configured exclusions alone; the environment's
    // no_proxy is not consulted for it. If its address cannot be read the route is direct, without
    // falling back to the environment.
    if (!configured.empty()) {
        if (Lower(configured) == "none" || ExcludedFromProxy(target.host, port, settings.noProxy))
            return {};
        return RouteThrough(configured);
    }
    const std::string proxy = scheme == "https" ? Variable(environment, "https_proxy", "HTTPS_PROXY")
                                                : Variable(environment, "http_proxy", "HTTP_PROXY");
    if (Trimmed(proxy).empty() || ExcludedFromProxy(target.host, port, Variable(environment, "no_proxy", "NO_PROXY")))
        return {};
    return RouteThrough(proxy);
}

void NetProxy::Configure(const ProxySettings& settings)
{
    std::lock_guard lock(g_guard);
    g_settings = settings;
}

ProxyRoute NetProxy::For(const std::string& url)
{
    ProxySettings settings;
    {
        // Copied under the lock and used after it, so the lookup works on one consistent set of
        // settings without holding up Configure.
        std::lock_guard lock(g_guard);
        settings = g_settings;
    }
    return ChooseProxy(url, settings, [](const char* name) -> std::optional<std::string> {
        const char* value = std::getenv(name);
        return value ? std::optional<std::string>(value) : std::nullopt;
    });
}
