#pragma once

#include <functional>
#include <optional>
#include <string>

struct ProxyLogin {
    std::string user;
    std::string password;
};

// The user name and password that a proxy asked for, asked of the user once per run and
// per proxy, whoever asks first: the client's own requests or its pages. Held in memory
// only, never stored or logged.
namespace ProxyCredentials {

// Asks the user for the credentials of the proxy at this address; empty when the user
// declines.
using Asker = std::function<std::optional<ProxyLogin>(const std::string& proxyAddress)>;
// Whether the calling thread may wait while another thread asks. The thread that shows
// the question must not, or neither would go on.
using WaitAllowed = std::function<bool()>;

// Installed by the user interface; without it no one is asked and the credentials stay
// unknown.
void SetAsker(Asker asker, WaitAllowed waitAllowed);

// The answer for this proxy: the one given earlier in this run, or the user's, asked now.
// A declined question stays declined for the run. Empty as well when another thread is
// asking and this one may not wait for it.
std::optional<ProxyLogin> For(const std::string& proxyAddress);

// What was answered so far, without asking.
std::optional<ProxyLogin> Known(const std::string& proxyAddress);

// Forgets every answer, for a new run of the client in the same process (the GUI tests).
void Forget();

} // namespace ProxyCredentials
