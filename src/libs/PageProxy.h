#pragma once

#include <string>

class QAuthenticator;
class QUrl;
class QWebEngineProfile;

// The pages' side of the proxy choice: the browser is given the proxy that the client's
// own requests use, and the same credentials.
namespace PageProxy {

// The browser takes one proxy for every page: the one chosen for the server's address.
void Apply(const std::string& serverUrl);

// Answers the browser's question for the credentials of the proxy on the way to url: with
// those known in this run, or asked of the user now. A second question of the same profile
// for that proxy means the answer was refused; it goes unanswered, which ends the load.
void Authenticate(const QWebEngineProfile* profile, const QUrl& url, QAuthenticator* authenticator);

// A new run of the client in the same process (the GUI tests) starts without answers.
void Forget();

} // namespace PageProxy
