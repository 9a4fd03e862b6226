// The render lock: two instances rendering from two threads never render at the same time. The host's
// copy stands in for a slow render: while one render is inside it, it waits until the other thread
// has started a render of its own (or has none left), then gives it time to get in if the lock let it.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <thread>

#include "video/stabiliser/tests/ScalmorHost.h"

namespace stabiliser_test {
namespace {

using namespace jostrum;

thread_local int t_renderer = 0;

TEST_F(ScalmorHost, RendersOfTwoInstancesOnTwoThreadsNeverOverlap) {
    constexpr int kRenders = 24;
    std::atomic<int> inside{0}, most{0}, overlaps{0};
    // Renders each thread has started and finished: the other thread is in a render, or waiting for
    // the lock, while it has started more than it finished.
    std::atomic<int> started[2] = {0, 0}, finished[2] = {0, 0};
    std::atomic<bool> done[2] = {false, false};
    host_->Config().onCopy = [&] {
        const int now = ++inside;
        int seen = most.load();
        while (now > seen && !most.compare_exchange_weak(seen, now)) {
        }
        const int other = 1 - t_renderer;
        while (started[other].load() == finished[other].load() && !done[other].load())
            std::this_thread::yield();
        for (int i = 0; i < 200; ++i) {
            if (inside.load() > 1) ++overlaps;
            std::this_thread::yield();
        }
        --inside;
    };
    TestInstance* instances[2] = {&Instance(), &Instance()};
    ErrorCode answers[2][kRenders] = {};
    std::thread threads[2];
    for (int t = 0; t < 2; ++t) {
        threads[t] = std::thread([&, t] {
            t_renderer = t;
            for (int n = 0; n < kRenders; ++n) {
                ++started[t];
                answers[t][n] = instances[t]->Render(n % 3, n % 2);
                ++finished[t];
            }
            done[t] = true;
        });
    }
    for (std::thread& thread : threads) thread.join();
    EXPECT_EQ(most.load(), 1);
    EXPECT_EQ(overlaps.load(), 0);
    for (const auto& row : answers)
        EXPECT_TRUE(
            std::all_of(std::begin(row), std::end(row), [](ErrorCode answer) { return answer == kErrNone; }));
    // The draft renders (every second one) copy through the host; the full ones warp by themselves.
    EXPECT_EQ(host_->Copies().size(), size_t(kRenders));
}

} // namespace
} // namespace stabiliser_test
