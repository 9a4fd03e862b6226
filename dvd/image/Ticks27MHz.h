// Conversion of 27 MHz clock tick counts into seconds.
#pragma once

#include <cstdint>

namespace Ticks27MHz {

// The tick count divided by 27,000,000 (negative counts give negative seconds).
long double ToSeconds(const int64_t& ticks);

} // namespace Ticks27MHz
