// The floating-point state a finish and a close run under: round to nearest, and the x87 unit (where
// there is one) at 24-bit precision. The caller's whole environment comes back when the guard goes,
// on every way out. The painting itself computes in float where single precision matters.
#pragma once

#include <cfenv>

namespace glyphs {

class FloatGuard {
public:
    FloatGuard();
    ~FloatGuard();
    FloatGuard(const FloatGuard&) = delete;
    FloatGuard& operator=(const FloatGuard&) = delete;

private:
    std::fenv_t saved_{};
};

} // namespace glyphs
