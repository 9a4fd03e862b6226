// Tests of events, binary semaphores signalled across threads, and the encoder's exception.
#include "dvd/platform/base/system/Events.h"
#include "dvd/platform/base/system/SimpleException.h"
#include "outside/win32/files/Kernel.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {

TEST(EventsTest, BinarySemaphoreWaitZeroOnlyLooks) {
    WinBinarySemaphore semaphore;
    // Wait returns 0 when it takes a signal and -1 when none is pending. A limit of 0 makes it
    // return at once, but a successful call still consumes the signal.
    EXPECT_EQ(semaphore.Wait(0), -1);
    semaphore.Signal();
    semaphore.Signal(); // signals do not add up
    // Two signals leave one pending, so the first wait gets 0 and the next gets -1.
    EXPECT_EQ(semaphore.Wait(0), 0);
    EXPECT_EQ(semaphore.Wait(0), -1);
    semaphore.Signal();
    // Reset discards the pending signal, so the wait after it finds nothing.
    semaphore.Reset();
    EXPECT_EQ(semaphore.Wait(0), -1);
}

TEST(EventsTest, WaitWithoutLimitReturnsAfterSignalFromAnotherThread) {
    WinBinarySemaphore semaphore;
    std::atomic<bool> signalled{false};
    std::thread signaller([&] {
        // Stored before Signal, so a waiter that has been released must read true; in the opposite
        // order the check could run before the store.
        signalled.store(true);
        semaphore.Signal();
    });
    EXPECT_EQ(semaphore.Wait(WinBinarySemaphore::kWaitForever), 0);
    EXPECT_TRUE(signalled.load()); // the wait did not end before the signal
    signaller.join();
}

TEST(EventsTest, CommandAndCompletionThreadsTakeTurns) {
    // The command thread waits for each completion that the other thread signals.
    WinBinarySemaphore request, completion;
    constexpr int kRounds = 500;
    std::atomic<int> completed{0};
    std::thread completer([&] {
        for (int i = 0; i < kRounds; ++i) {
            EXPECT_EQ(request.Wait(WinBinarySemaphore::kWaitForever), 0);
            // Counted before completion is signalled. The completer then blocks on the next
            // request, so in round i = 0 the main thread reads exactly 1.
            completed.fetch_add(1);
            completion.Signal();
        }
    });
    for (int i = 0; i < kRounds; ++i) {
        // One request per completion: signals do not add up, so a second request sent early could
        // merge with the first and leave the completer waiting for a round that never comes.
        request.Signal();
        ASSERT_EQ(completion.Wait(WinBinarySemaphore::kWaitForever), 0);
        EXPECT_EQ(completed.load(), i + 1);
    }
    completer.join();
}

TEST(EventsTest, HandleOfTheEngineSemaphoreCanBeSetByOthers) {
    TesmarBinarySemaphore semaphore;
    ASSERT_NE(semaphore.GetHandle(), nullptr);
    // Setting the raw handle releases a thread blocked in Wait, just as Signal does.
    std::thread module([&] { win32::SetEvent(semaphore.GetHandle()); });
    EXPECT_EQ(semaphore.Wait(WinBinarySemaphore::kWaitForever), 0);
    module.join();
    EXPECT_EQ(semaphore.Wait(0), -1); // auto-reset
}

TEST(EventsTest, ManualAndAutoResetEvents) {
    // Manual reset, initially set: successful waits leave it set until Reset.
    WinEvent manual(true, true, "named events share nothing here");
    EXPECT_TRUE(manual.Wait(0));
    EXPECT_TRUE(manual.Wait(0));
    manual.Reset();
    EXPECT_FALSE(manual.Wait(0));
    manual.Set();
    EXPECT_TRUE(manual.Wait(0));

    // Auto-reset, initially unset: one Set satisfies one wait.
    WinEvent automatic(false, false, nullptr);
    EXPECT_FALSE(automatic.Wait(0));
    automatic.Set();
    EXPECT_TRUE(automatic.Wait(0));
    EXPECT_FALSE(automatic.Wait(0));
}

TEST(SimpleExceptionTest, CarriesMessageFileAndLine) {
    try {
        throw simple_exception("bad quantiser", "encoder/rate.cpp", 412);
    } catch (const std::exception& caught) {
        EXPECT_STREQ(caught.what(), "bad quantiser");
        const auto* typed = dynamic_cast<const simple_exception*>(&caught);
        ASSERT_NE(typed, nullptr);
        // The copy must carry the file and line as well as the message.
        const simple_exception copy(*typed);
        EXPECT_STREQ(copy.GetFile(), "encoder/rate.cpp");
        EXPECT_EQ(copy.GetLine(), 412);
        EXPECT_STREQ(copy.what(), "bad quantiser");
    }
    // Null strings read back as empty ones, not as null pointers.
    const simple_exception empty(nullptr, nullptr, 0);
    EXPECT_STREQ(empty.what(), "");
    EXPECT_STREQ(empty.GetFile(), "");
}

} // namespace
