// Tests of the stopwatch on a clock the test moves by hand: whole milliseconds rounded toward zero,
// counted from the start or from the last mark.
#include "outside/vxl/vul/vul_timer.h"

#include <gtest/gtest.h>

#include <chrono>

namespace {

struct HandClock {
    using duration = std::chrono::microseconds;
    using rep = duration::rep;
    using period = duration::period;
    using time_point = std::chrono::time_point<HandClock>;
    static time_point now() { return time_point(duration(at)); }
    static inline rep at = 0;
};

TEST(VulTimer, ReadsWholeMillisecondsSinceTheLastMark) {
    HandClock::at = 5'000'000;
    vul_timer_on<HandClock> timer;
    struct Step {
        long advanceMicroseconds;
        bool markFirst;
        long real;
    };
    const Step steps[] = {
        {0, false, 0},
        {999, false, 0},
        {1, false, 1},
        {1'500, false, 2},
        {2'497'500, false, 2'500},
        {0, true, 0},
        {1'999, false, 1},
        {120'000'000, false, 120'001},
    };
    for (const Step& step : steps) {
        if (step.markFirst) timer.mark();
        HandClock::at += step.advanceMicroseconds;
        EXPECT_EQ(timer.real(), step.real) << "at " << HandClock::at;
    }
}

} // namespace
