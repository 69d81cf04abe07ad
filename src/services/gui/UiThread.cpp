/*
 * Holds the lock, condition variable and shutdown flag shared by every Call. The flag changes only
 * under the lock, so a waiter cannot miss the wake-up between its check and its sleep.
 */
#include "services/gui/UiThread.h"

namespace UiThread {

namespace {
bool s_shuttingDown = false;
} // namespace

namespace Detail {

std::mutex& Lock()
{
    static std::mutex lock;
    return lock;
}

std::condition_variable& Woken()
{
    static std::condition_variable woken;
    return woken;
}

bool ShuttingDown() { return s_shuttingDown; }

} // namespace Detail

void Shutdown()
{
    std::lock_guard lock(Detail::Lock());
    s_shuttingDown = true;
    Detail::Woken().notify_all();
}

void Open()
{
    std::lock_guard lock(Detail::Lock());
    s_shuttingDown = false;
}

} // namespace UiThread
