// Rounding of quotients as the player compares pixel aspect ratios.
#pragma once

#include <cstdint>

namespace delvar {

// round(value / divisor), halves rounded up, for a non-zero divisor.
inline int64_t RoundedQuotient(int64_t value, int64_t divisor) {
    if (divisor < 0) {
        value = -value;
        divisor = -divisor;
    }
    const int64_t twice = 2 * value + divisor;
    const int64_t denominator = 2 * divisor;
    int64_t quotient = twice / denominator;
    if (twice % denominator != 0 && twice < 0) --quotient;
    return quotient;
}

} // namespace delvar
