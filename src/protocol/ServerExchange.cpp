/*
 * Prepares the fields of three server calls and hands them to Post, which owns the connection and
 * turns the outcome into a Result. Fields are encoded before they reach Post: device identity and
 * password are scrambled and then percent-encoded, the account has four characters escaped, and
 * session id and version are just converted to the code page. A call whose fields cannot be
 * prepared returns before a connection is made.
 */
#include "protocol/ServerExchange.h"

#include "config/ConfigData.h"
#include "config/IniFile.h"
#include "net/Net.h"
#include "config/ExactAnsi.h"
#include "platform/CodePage.h"
#include "platform/DeviceId.h"
#include "protocol/Scrambler.h"
#include "protocol/URLEncode.h"
#include "protocol/WellFormedUtf8.h"

#include <optional>

namespace {

// Builds the scrambler anew, with its 67 digests, for each request that needs one; when there is
// none, error holds the message for the user.
std::optional<CScrambler> LoadScrambler(std::string& error)
{
    CIniFile& ini = CIniFile::GetInstance();
    const std::string key = ini.GetValue("Protocol", "ScrambleKey", "");
    const std::string alphabet = ini.GetValue("Protocol", "ScrambleAlphabet", "");
    return CScrambler::Create(key, alphabet, error);
}

std::string ScrambledField(const CScrambler& scrambler, const std::string& value)
{
    // Scrambled text can hold '+', '/' and '=', which the alphabet must contain, so
    // percent-encoding comes after scrambling; the other order would leave those characters bare
    // in the form.
    return CURLEncode::Encode(scrambler.Scramble(value));
}

// The account travels in the code page's raw bytes. Only the bytes that would split or
// reshape the form are escaped, so "a&b" or "a+b" reach the server as typed; GBK trail
// bytes never fall in this range, so double-byte characters pass untouched.
std::string AccountField(const std::string& account)
{
    std::string out;
    for (const char c : account) {
        switch (c) {
        // Escaped too, or a typed "%41" would be decoded as "A".
        case '%': out += "%25"; break;
        case '&': out += "%26"; break;
        case '+': out += "%2B"; break;
        case '=': out += "%3D"; break;
        default: out += c; break;
        }
    }
    return out;
}

// Fields that the server itself handed out (session id) or the client's version: the
// code page's bytes, as they always went.
std::string AnsiField(const std::string& utf8) { return CodePage::Utf8ToAnsi(utf8); }

CServerExchange::Result Failed(CServerExchange::Status status, std::string error)
{
    CServerExchange::Result result;
    result.status = status;
    result.error = std::move(error);
    return result;
}

CServerExchange::Result NotConfigured(std::string error)
{
    return Failed(CServerExchange::Status::NotConfigured, std::move(error));
}

} // namespace

CServerExchange::Result CServerExchange::RequestVersion(CTransferCancel* cancel)
{
    std::string error;
    const std::optional<CScrambler> scrambler = LoadScrambler(error);
    if (!scrambler)
        return NotConfigured(error);
    const CConfigData* config = CConfigData::GetInstance();
    return Post("global.version", {
        {"devid", ScrambledField(*scrambler, DeviceId::Get())},
        {"cbsvers", AnsiField(config->GetLocalVersion())},
    }, cancel);
}

CServerExchange::Result CServerExchange::Login(const std::string& account, const std::string& password)
{
    // Both must convert exactly, or the password scrambled below would differ from the one typed.
    // Tested before the settings, so NotSendable wins when both are wrong.
    const std::optional<std::string> ansiAccount = ExactAnsi::FromUtf8(account);
    const std::optional<std::string> ansiPassword = ExactAnsi::FromUtf8(password);
    if (!ansiAccount || !ansiPassword)
        return Failed(Status::NotSendable, "账号或密码含有无法识别的字符");
    std::string error;
    const std::optional<CScrambler> scrambler = LoadScrambler(error);
    if (!scrambler)
        return NotConfigured(error);
    const CConfigData* config = CConfigData::GetInstance();
    return Post("user.login", {
        {"sid", AnsiField(config->GetSessionId())},
        {"devid", ScrambledField(*scrambler, DeviceId::Get())},
        {"cbsvers", AnsiField(config->GetLocalVersion())},
        {"user", AccountField(*ansiAccount)},
        {"pass", ScrambledField(*scrambler, *ansiPassword)},
    });
}

CServerExchange::Result CServerExchange::KeepAlive(CTransferCancel* cancel)
{
    return Post("user.active", {
        {"sid", AnsiField(CConfigData::GetInstance()->GetSessionId())},
    }, cancel);
}

CServerExchange::Result CServerExchange::Post(const char* function, const Fields& fields, CTransferCancel* cancel)
{
    CNet net;
    net.SetCancel(cancel);
    net.AddParam("style", "json");
    net.AddParam("func", function);
    for (const auto& [name, value] : fields)
        net.AddParam(name.c_str(), value.c_str());

    Result result;
    char* response = nullptr;
    const std::string url = CConfigData::GetInstance()->GetInterfaceUrl();
    const unsigned int posted = net.DoPost(url.c_str(), &response, nullptr, false, false);
    if (posted == 0 || response == nullptr) {
        // A failed post may still have left a buffer, which goes back through the same CNet.
        if (response != nullptr)
            net.ReleaseResponse(&response);
        result.status = Status::ConnectionFailed;
        // A named host means that its certificate was refused, which gets a message of its own;
        // the status is the same either way.
        const std::string& refusedHost = net.RefusedCertificateHost();
        result.error = refusedHost.empty() ? "服务器连接异常！"
                                           : "服务器 " + refusedHost + " 的证书未通过验证，已拒绝连接。";
        return result;
    }
    // Copies the reply, up to its first null byte, into a string of its own, so it must come
    // before the buffer is released.
    result.reply = WellFormedUtf8(response);
    net.ReleaseResponse(&response);
    result.status = Status::Ok;
    return result;
}
