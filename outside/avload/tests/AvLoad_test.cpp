// The outside media libraries bound on first call: nothing loaded before it, the settings that wait run
// once when it loads them, and the calls get their arguments and give their results as if linked.
#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <thread>
#include <unistd.h>
#include <vector>

extern "C" {
#include <libavutil/mathematics.h>
#include <libavutil/rational.h>
}

#include "outside/avload/AvLoad.h"

namespace {

std::atomic<int> g_settled{0};
std::atomic<int> g_forgotten{0};
std::atomic<int> g_late{0};

void Settle() {
    ++g_settled;
}
void Forgotten() {
    ++g_forgotten;
}
void Late() {
    ++g_late;
}

// The state before, at and after the first call of a process.
void LoadOnFirstCall() {
    ASSERT_FALSE(AvLoadLoaded()) << "this program links nothing that loads FFmpeg at start-up";
    AvLoadWhenLoaded(&Settle);
    AvLoadWhenLoaded(&Settle); // waits once however often it is asked
    AvLoadWhenLoaded(&Forgotten);
    AvLoadForget(&Forgotten);
    EXPECT_EQ(g_settled.load(), 0);
    EXPECT_FALSE(AvLoadLoaded());

    // Integer arguments in registers, through the binder: 10 * 3 / 2.
    EXPECT_EQ(av_rescale(10, 3, 2), 15);
    EXPECT_TRUE(AvLoadLoaded());
    EXPECT_EQ(g_settled.load(), 1);
    EXPECT_EQ(g_forgotten.load(), 0);
    // Bound now: the same answer without the binder.
    EXPECT_EQ(av_rescale(7, 4, 2), 14);
    EXPECT_EQ(g_settled.load(), 1);

    // A floating-point argument (a vector register) kept across another call's first binding.
    const AVRational half = av_d2q(0.5, 100);
    EXPECT_EQ(half.num, 1);
    EXPECT_EQ(half.den, 2);

    // Once loaded, a setting runs at once.
    AvLoadWhenLoaded(&Late);
    EXPECT_EQ(g_late.load(), 1);
}
// In a process of its own, started anew (the threadsafe style runs the program again up to here): a
// process loads the libraries once, and another test of this one may have loaded them already.
TEST(AvLoad, LoadsTheLibrariesAtTheFirstCallAndRunsWhatWaitsOnce) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            LoadOnFirstCall();
            _exit(testing::Test::HasFailure() ? 1 : 0);
        },
        testing::ExitedWithCode(0), "");
}

// Threads making the first call of one entry at once all get the right answer.
TEST(AvLoad, ThreadsBindingOneCallAtOnceAllGetItsAnswer) {
    constexpr int kThreads = 8;
    std::atomic<bool> go{false};
    std::array<int64_t, kThreads> answers{};
    std::vector<std::thread> threads;
    for (int i = 0; i < kThreads; ++i)
        threads.emplace_back([&, i] {
            while (!go.load()) std::this_thread::yield();
            answers[i] = av_rescale_q(i + 1, AVRational{1, 2}, AVRational{1, 4});
        });
    go = true;
    for (std::thread& thread : threads) thread.join();
    for (int i = 0; i < kThreads; ++i) EXPECT_EQ(answers[i], 2 * (i + 1)) << "thread " << i;
}

} // namespace
