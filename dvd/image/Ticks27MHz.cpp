// Conversion of 27 MHz clock tick counts into seconds.
#include "dvd/image/Ticks27MHz.h"

long double Ticks27MHz::ToSeconds(const int64_t& ticks) {
    return (long double)ticks / 27000000.0L;
}
