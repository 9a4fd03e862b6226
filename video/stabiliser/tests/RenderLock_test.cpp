// The render lock: two instances rendering from two threads never render at the same time. The host's
// copy stands in for a slow render: while one render is inside it, it waits until the other thread
// has reached the entry with a render of its own, then gives it time to get in if the lock let it.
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
    std::atomic<int> arrivals[2] = {0, 0};
    std::atomic<bool> done[2] = {false, false};
    host_->Config().onCopy = [&] {
        const int now = ++inside;
        int seen = most.load();
        while (now > seen && !most.compare_exchange_weak(seen, now)) {
        }
        const int me = t_renderer, other = 1 - me;
        while (arrivals[other].load() < arrivals[me].load() && !done[other].load()) std::this_thread::yield();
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
                ++arrivals[t];
                answers[t][n] = instances[t]->Render(n % 3, n % 2);
            }
            done[t] = true;
        });
    }
    for (std::thread& thread : threads) thread.join();
    EXPECT_EQ(most.load(), 1);
    EXPECT_EQ(overlaps.load(), 0);
    for (const auto& row : answers)
        EXPECT_TRUE(std::all_of(std::begin(row), std::end(row), [](ErrorCode answer) { return answer == kErrNone; }));
    EXPECT_EQ(host_->Copies().size(), size_t(2 * kRenders));
}

} // namespace
} // namespace stabiliser_test
