// Comparison of reals for the layout display: two values read back from structures count as equal
// when they differ by less than one millionth.
#pragma once

namespace Lumaret::Implementation {

// True when a - b lies strictly between -0.000001 and 0.000001.
constexpr bool NearlyEqual(double a, double b) {
    const double difference = a - b;
    return difference > -0.000001 && difference < 0.000001;
}

} // namespace Lumaret::Implementation
