#pragma once

#include <QUrl>

#include <string>

// The origins (scheme, host, port) whose pages may call the client through window.velmo:
// the server's own and those of the addresses it names. Used on the user-interface thread.
namespace CallerOrigins {

// Trusts the origin of url (UTF-8); an address without http or https and a host
// adds nothing.
void Trust(const std::string& url);
bool IsTrusted(const QUrl& url);
void Clear();

} // namespace CallerOrigins
