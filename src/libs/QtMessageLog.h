#pragma once

// Qt's messages, and the client's own that go through Qt's, into the support log as well
// as where Qt writes them anyway. A page's console stays out of it: it holds whatever the
// page chooses, cell contents and tags among them.
class QString;
class QUrl;

namespace QtMessageLog {
void Install();

// An address as a message may name it: without user name, password, query (where the
// session id goes) and fragment.
QString Address(const QUrl& url);
} // namespace QtMessageLog
