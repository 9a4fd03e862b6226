// The multimedia timer: the device's periods, a timer that sets its event on each tick (ticked by the
// test here, never by a real clock), refusals, and a kill that leaves nothing ticking.
#include "outside/win32/MultimediaTimer.h"

#include "outside/win32/Threads.h"

#include <gtest/gtest.h>

namespace {

// Drives one periodic timer by hand from creation to kill and watches it through the event it
// sets. Manual mode is switched on before the timer exists and off only after it is killed, so no
// clock can tick in between. The event is closed last, once no timer refers to it.
TEST(MultimediaTimer, TicksSetTheEventOfEveryLiveTimerUntilItIsKilled) {
    win32::TimeCaps caps{};
    EXPECT_EQ(win32::timeGetDevCaps(nullptr, sizeof caps), win32::kTimerErrorNoCanDo);
    EXPECT_EQ(win32::timeGetDevCaps(&caps, 4), win32::kTimerErrorNoCanDo);
    ASSERT_EQ(win32::timeGetDevCaps(&caps, sizeof caps), win32::kTimerErrorNone);
    EXPECT_EQ(caps.periodMin, 1u);
    EXPECT_EQ(caps.periodMax, 1000000u);

    win32::SetMultimediaTimersManualForTesting(true);
    const win32::Handle event = win32::CreateEvent(false, false);
    constexpr uint32_t kFlags =
        win32::kTimePeriodic | win32::kTimeCallbackEventPulse | win32::kTimeKillSynchronous;
    EXPECT_EQ(win32::timeSetEvent(0, 1, event, 0, kFlags), 0u) << "a delay out of range";
    // Without the event flag the third argument would mean a function to call, which is refused.
    EXPECT_EQ(win32::timeSetEvent(33, 1, event, 0, win32::kTimePeriodic), 0u) << "a function callback";
    const uint32_t id = win32::timeSetEvent(33, 1, event, 0, kFlags);
    ASSERT_NE(id, 0u);
    const auto live = win32::LiveMultimediaTimersForTesting();
    ASSERT_EQ(live.size(), 1u);
    EXPECT_EQ(live[0].delay, 33u);
    // 0x1 for periodic, 0x20 for event pulse and 0x100 for synchronous kill add up to 0x121.
    EXPECT_EQ(live[0].flags, 0x121u);

    EXPECT_EQ(win32::WaitForSingleObject(event, 0), win32::kWaitTimeout) << "no tick yet";
    // Nobody waits during these ticks, yet the wait afterwards succeeds: the event stays set,
    // where a true pulse would be lost.
    win32::TickMultimediaTimersForTesting();
    win32::TickMultimediaTimersForTesting();
    EXPECT_EQ(win32::WaitForSingleObject(event, 0), win32::kWaitObject0);
    EXPECT_EQ(win32::WaitForSingleObject(event, 0), win32::kWaitTimeout) << "missed ticks come once";

    EXPECT_EQ(win32::timeKillEvent(id), win32::kTimerErrorNone);
    EXPECT_EQ(win32::timeKillEvent(id), win32::kTimerErrorNoCanDo);
    win32::TickMultimediaTimersForTesting();
    EXPECT_EQ(win32::WaitForSingleObject(event, 0), win32::kWaitTimeout);
    EXPECT_TRUE(win32::LiveMultimediaTimersForTesting().empty());
    win32::SetMultimediaTimersManualForTesting(false);
    win32::CloseHandle(event);
}

} // namespace
