#pragma once

#include <QUrl>

#include <string>

// The origins (scheme, host, port) whose pages may call the client through window.velmo:
// the server's own, those of the addresses it names and those the configuration lists.
// With a server reached by HTTPS only https origins count; with a plain http server each
// http origin brings the same host's https on the default port along, which is where a
// server's upgrade to HTTPS redirects. Used on the user-interface thread.
namespace CallerOrigins {

// Starts over for the server whose interface address is interfaceUrl (UTF-8), trusting it.
void TrustServer(const std::string& interfaceUrl);
// Trusts the origin of url (UTF-8); an address without http or https and a host
// adds nothing.
void Trust(const std::string& url);
// Trusts each origin of list, written "https://host[:port]" and separated by spaces or
// commas; an entry that is anything more or less than an origin is left out and logged.
void TrustListed(const std::string& list);
bool IsTrusted(const QUrl& url);
void Clear();

} // namespace CallerOrigins
