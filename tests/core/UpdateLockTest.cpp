/*
 * Checks that a lock on a file path excludes other processes and ends with its holder. The fixture
 * gives each test a path in a folder named after the process id. The second test forks a child
 * that takes the lock, and two pipes order the steps: one reports that it is held, the other lets
 * the child end.
 */
#include "platform/UpdateLock.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sys/wait.h>
#include <unistd.h>

namespace {

class UpdateLockTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_dir = std::filesystem::temp_directory_path() / ("velmo-lock-" + std::to_string(getpid()));
        std::filesystem::create_directories(m_dir);
        m_path = (m_dir / "Program Update.lock").string();
    }
    void TearDown() override { std::filesystem::remove_all(m_dir); }

    std::filesystem::path m_dir;
    std::string m_path;
};

TEST_F(UpdateLockTest, ProbeCreatesNothingWhenNobodyEverHeldIt)
{
    EXPECT_FALSE(UpdateLock::IsHeld(m_path));
    EXPECT_FALSE(std::filesystem::exists(m_path));
}

TEST_F(UpdateLockTest, HeldByAnotherProcessUntilItEnds)
{
    int ready[2];
    int release[2];
    ASSERT_EQ(pipe(ready), 0);
    ASSERT_EQ(pipe(release), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        UpdateLock lock(m_path);
        const char ok = lock.Acquire() ? '1' : '0';
        (void)!write(ready[1], &ok, 1);
        char byte;
        (void)!read(release[0], &byte, 1);
        // Skips destructors and TearDown, so the lock ends through process exit alone and the
        // parent's folder stays.
        _exit(0);
    }
    char ok = 0;
    ASSERT_EQ(read(ready[0], &ok, 1), 1);
    ASSERT_EQ(ok, '1');

    EXPECT_TRUE(UpdateLock::IsHeld(m_path));
    UpdateLock mine(m_path);
    EXPECT_FALSE(mine.Acquire());

    (void)!write(release[1], "x", 1);
    int status = 0;
    // Without this wait the child might still hold the lock at the next check.
    waitpid(child, &status, 0);
    EXPECT_FALSE(UpdateLock::IsHeld(m_path)); // a stale file left behind does not count
    EXPECT_TRUE(mine.Acquire());
    mine.Release();
    EXPECT_FALSE(UpdateLock::IsHeld(m_path));
}

} // namespace
