// The real comparison: strictly inside one millionth either way, nothing at or beyond it.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "title/layout/RealCompare.h"

namespace layout_tests {
namespace {

using Lumaret::Implementation::NearlyEqual;

TEST(NearlyEqual, TrueOnlyStrictlyInsideOneMillionth) {
    struct Case {
        double a;
        double b;
        bool equal;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const Case cases[] = {
        {1.0, 1.0 + 5e-7, true},  {1.0 + 5e-7, 1.0, true}, {1.0, 1.0 + 2e-6, false},
        {1.0 + 2e-6, 1.0, false}, {0.0, -5e-7, true},      {0.0, 1e-6, false},
        {0.0, -1e-6, false},      {nan, nan, false},       {1e300, -1e300, false},
    };
    for (const Case& c : cases) EXPECT_EQ(NearlyEqual(c.a, c.b), c.equal) << c.a << " " << c.b;
}

} // namespace
} // namespace layout_tests
