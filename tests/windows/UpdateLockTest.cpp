// The "Program Update" lock is the named mutex that an update holds: a client started
// meanwhile refuses to run.
#include "platform/UpdateLock.h"

#include "ChildProgram.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// A named event through which this process and the helper signal each other. It is created unset
// and with manual reset, so a signal given before the other side waits is not lost, and a wait
// does not clear it.
class Event {
public:
    explicit Event(const std::string& name) : m_name(name), m_handle(CreateEventA(nullptr, TRUE, FALSE, name.c_str())) {}
    ~Event() { CloseHandle(m_handle); }
    Event(const Event&) = delete;
    Event& operator=(const Event&) = delete;
    const std::string& Name() const { return m_name; }
    bool Wait(DWORD milliseconds) const { return WaitForSingleObject(m_handle, milliseconds) == WAIT_OBJECT_0; }
    void Set() const { SetEvent(m_handle); }

private:
    std::string m_name;
    HANDLE m_handle;
};

// The process id keeps test programs running side by side apart: "ready" in process 4711 gives
// "velmo-test-ready-4711".
std::string EventName(const char* what)
{
    return std::string("velmo-test-") + what + "-" + std::to_string(GetCurrentProcessId());
}

TEST(WindowsUpdateLock, NobodyHoldsItAndTheProbeLeavesNothingBehind)
{
    EXPECT_FALSE(UpdateLock::IsHeld(""));
    // Asked twice because a first probe that left the mutex behind would make the second report it
    // as held.
    EXPECT_FALSE(UpdateLock::IsHeld(""));
    UpdateLock mine("");
    EXPECT_TRUE(mine.Acquire());
}

TEST(WindowsUpdateLock, HeldByAnotherProcessRefusesAStartUntilItLetsGo)
{
    const Event ready(EventName("ready"));
    const Event go(EventName("go"));
    // The helper opens both events by name and gives up when one is missing, so they are created
    // first. Being declared last, it is also killed before they are closed if a check ends the
    // test early.
    StartedChild holder({"hold-update-lock", ready.Name(), go.Name()});
    ASSERT_TRUE(holder.Started());
    ASSERT_TRUE(ready.Wait(60000)) << "the other process never took the lock";

    EXPECT_TRUE(UpdateLock::IsHeld(""));
    UpdateLock mine("");
    EXPECT_FALSE(mine.Acquire());
    EXPECT_TRUE(UpdateLock::IsHeld("")) << "a refused probe must not take the lock away";

    go.Set();
    // Waiting for the process to end, not just for the signal, makes sure that its lock is gone
    // before the next check.
    ASSERT_TRUE(holder.Wait(60000));
    EXPECT_FALSE(UpdateLock::IsHeld(""));
    // The object refused earlier can be used again once the lock is free.
    EXPECT_TRUE(mine.Acquire());
    mine.Release();
    EXPECT_FALSE(UpdateLock::IsHeld(""));
}

TEST(WindowsUpdateLock, AKilledHolderLetsGo)
{
    const Event ready(EventName("ready-killed"));
    const Event go(EventName("go-killed"));
    StartedChild holder({"hold-update-lock", ready.Name(), go.Name()});
    ASSERT_TRUE(holder.Started());
    ASSERT_TRUE(ready.Wait(60000));
    EXPECT_TRUE(UpdateLock::IsHeld(""));
    // Nobody sets "go", so the helper is still holding the lock here. Kill returns only after the
    // process has ended, when Windows has closed its handles.
    holder.Kill();
    EXPECT_FALSE(UpdateLock::IsHeld(""));
}

// Windows lets the thread that owns a mutex take it again, so a second lock object on the same
// thread is the case where ownership alone would not refuse.
TEST(WindowsUpdateLock, HeldInThisProcessToo)
{
    UpdateLock update("");
    ASSERT_TRUE(update.Acquire());
    EXPECT_TRUE(UpdateLock::IsHeld(""));
    UpdateLock second("");
    EXPECT_FALSE(second.Acquire());
    update.Release();
    EXPECT_FALSE(UpdateLock::IsHeld(""));
}

} // namespace
