/*
 * Keeps one answer per proxy address, so that threads needing the same credentials share a single
 * question. The first caller marks the entry as being asked, releases the lock while the user
 * decides, then stores the outcome and wakes the waiters. A single mutex guards all of this state.
 */
#include "net/ProxyCredentials.h"

#include "log/LoggedAddress.h"
#include "log/SupportLog.h"

#include <condition_variable>
#include <map>
#include <mutex>
#include <utility>

namespace {

struct Answer {
    bool asking = false;
    bool answered = false;
    std::optional<ProxyLogin> login;
};

std::mutex g_guard;
std::condition_variable g_answered;
std::map<std::string, Answer> g_answers;
ProxyCredentials::Asker g_asker;
ProxyCredentials::WaitAllowed g_waitAllowed;

} // namespace

void ProxyCredentials::SetAsker(Asker asker, WaitAllowed waitAllowed)
{
    std::lock_guard lock(g_guard);
    g_asker = std::move(asker);
    g_waitAllowed = std::move(waitAllowed);
}

std::optional<ProxyLogin> ProxyCredentials::For(const std::string& proxyAddress)
{
    std::unique_lock lock(g_guard);
    // The reference stays valid while the lock is released: map nodes do not move, and no code
    // here erases entries.
    Answer& answer = g_answers[proxyAddress];
    if (answer.asking) {
        // Called with the lock held, so the callback must not call back into ProxyCredentials.
        if (g_waitAllowed && !g_waitAllowed())
            return std::nullopt;
        g_answered.wait(lock, [&answer] { return answer.answered; });
    }
    if (answer.answered)
        return answer.login;
    // Nothing is recorded here, so a later call can still ask once an asker is installed.
    if (!g_asker)
        return std::nullopt;
    answer.asking = true;
    // A copy, because SetAsker may replace the original while the lock is released.
    const Asker asker = g_asker;
    lock.unlock();
    SupportLog::Info("net", "proxy " + LoggedAddress(proxyAddress) + " asks for a user name and password");
    std::optional<ProxyLogin> login = asker(proxyAddress);
    SupportLog::Info("net", std::string("proxy credentials ") + (login ? "given" : "declined"));
    lock.lock();
    answer.login = std::move(login);
    answer.asking = false;
    answer.answered = true;
    g_answered.notify_all();
    return answer.login;
}

std::optional<ProxyLogin> ProxyCredentials::Known(const std::string& proxyAddress)
{
    std::lock_guard lock(g_guard);
    const auto found = g_answers.find(proxyAddress);
    return found != g_answers.end() && found->second.answered ? found->second.login : std::nullopt;
}

void ProxyCredentials::Forget()
{
    std::lock_guard lock(g_guard);
    // Entries stay: a thread that is asking or waiting holds on to its own.
    for (auto& [proxy, answer] : g_answers) {
        if (!answer.asking)
            answer = Answer();
    }
}
