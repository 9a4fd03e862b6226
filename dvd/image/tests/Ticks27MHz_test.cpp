// Tests of the conversion of 27 MHz tick counts into seconds.
#include "dvd/image/Ticks27MHz.h"

#include <gtest/gtest.h>

namespace {

TEST(Ticks27MHzTest, ToSecondsDividesBy27Million) {
    // The last row is 100 hours, 9,720,000,000,000 ticks, which needs 64-bit arithmetic; hence the
    // ll suffix.
    const struct {
        int64_t ticks;
        long double seconds;
    } rows[] = {{27000000, 1.0L},
                {-13500000, -0.5L},
                {0, 0.0L},
                {2700, 0.0001L},
                {27000000ll * 3600 * 100, 360000.0L}};
    for (const auto& row : rows)
        EXPECT_NEAR(double(Ticks27MHz::ToSeconds(row.ticks)), double(row.seconds), 1e-12);
    // Compared exactly, without a tolerance: 1 and -0.5 have exact binary forms, which 0.0001 has
    // not.
    EXPECT_EQ(Ticks27MHz::ToSeconds(27000000), 1.0L);
    EXPECT_EQ(Ticks27MHz::ToSeconds(-13500000), -0.5L);
}

} // namespace
