#pragma once

#include <string>
#include <utility>
#include <vector>

class CTransferCancel;

// One call of the server interface: "style", "func" and the function's own fields posted
// as a form to the interface address, the UTF-8 reply handed back as received. Texts in and
// out are UTF-8; the request fields travel in the ANSI code page, as the server reads them.
// Synchronous; each call owns its connection, so calls may run on several threads at once.
class CServerExchange {
public:
    enum class Status {
        Ok,               // reply holds the server's answer
        NotConfigured,    // scrambling settings missing or unusable: nothing was sent
        ConnectionFailed, // no connection, time-out, HTTP error, a certificate that fails its check, or no reply
        NotSendable,      // a field holds a character the code page cannot store: nothing was sent
    };

    struct Result {
        Status status = Status::ConnectionFailed;
        std::string reply; // when Ok; bytes that are no UTF-8 come as U+FFFD
        std::string error; // for the user, when not Ok
        bool Succeeded() const { return status == Status::Ok; }
    };

    // "global.version": device identity and client version. cancel, when given, may end
    // the request from another thread.
    static Result RequestVersion(CTransferCancel* cancel = nullptr);
    // "user.login": stored session id (empty at a first login), device identity, client
    // version, account and password; an account or password that the code page cannot
    // store is not sent.
    static Result Login(const std::string& account, const std::string& password);
    // "user.active": the stored session id. Scrambles nothing, so it needs no scrambling settings.
    static Result KeepAlive(CTransferCancel* cancel = nullptr);

private:
    using Fields = std::vector<std::pair<std::string, std::string>>;

    static Result Post(const char* function, const Fields& fields, CTransferCancel* cancel = nullptr);
};
