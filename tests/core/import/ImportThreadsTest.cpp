#include "services/import/ImportThreads.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>

namespace {

using namespace std::chrono_literals;

// Each thread is told through its own stop token too, which is what cancels its transfers.
TEST(ImportThreads, StopAllCutsWaitsShortAndJoinsEveryThread)
{
    CImportThreads threads;
    std::atomic<int> ended{0};
    std::promise<void> waiting[3];
    for (std::promise<void>& started : waiting) {
        ASSERT_TRUE(threads.Start([&threads, &ended, &started](std::stop_token stop) {
            started.set_value();
            threads.Wait(1h);
            if (threads.Stopping() && stop.stop_requested())
                ++ended;
        }));
    }
    for (std::promise<void>& started : waiting)
        started.get_future().wait();

    const auto before = std::chrono::steady_clock::now();
    threads.StopAll();
    EXPECT_EQ(ended.load(), 3);
    EXPECT_LT(std::chrono::steady_clock::now() - before, 10s);
    EXPECT_FALSE(threads.Start([](std::stop_token) {})) << "no import starts once the application goes";
}

TEST(ImportThreads, ManyShortImportsOneAfterAnother)
{
    CImportThreads threads;
    std::atomic<int> done{0};
    for (int i = 0; i < 200; ++i)
        ASSERT_TRUE(threads.Start([&done](std::stop_token) { ++done; }));
    threads.StopAll();
    EXPECT_EQ(done.load(), 200);
}

} // namespace
