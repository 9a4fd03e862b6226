// Fixed-point arithmetic of the Toolbox: 16.16 Fixed and 2.30 Frac values, their conversions to and
// from real numbers (computed in extended precision), and the HSV to RGB colour conversion built on
// them. Pure functions, any thread.
#pragma once

#include "foundation/toolbox/Types.h"

typedef int32_t Fixed; // 16 fraction bits: value / 65536
typedef int32_t Frac;  // 30 fraction bits: value / 2^30

struct RGBColor;
// Hue, saturation and value, each a fraction of 65536.
struct HSVColor {
    uint16_t hue;
    uint16_t saturation;
    uint16_t value;
};

// a / b as Fixed whatever the scale of a and b (both are divided as they are). A zero divisor gives
// 0x7FFFFFFF for a > 0 and 0x80000000 for a < 0; 0 / 0 gives 0.
ELVAST_C Fixed FixDiv(Fixed a, Fixed b);
ELVAST_C Frac FracMul(Frac a, Frac b);
// Sine and cosine of a Fixed angle in radians.
ELVAST_C Frac FracSin(Fixed angle);
ELVAST_C Frac FracCos(Fixed angle);
// The colour in six hue sectors; saturation 0 gives grey of the value. Null arguments do nothing.
ELVAST_C void HSV2RGB(const HSVColor* hsv, RGBColor* rgb);

namespace elvast::toolbox {

// Real numbers as Fixed: 0x7FFFFFFF from 32768 up, 0x80000000 from -32769 down and wherever the
// scaled value is below what 32 bits hold, 0 for a value that is not a number, else value x 65536
// truncated toward zero.
Fixed FixedFromReal(long double value);
// Real numbers as Frac: 0x7FFFFFFF from 2 up, 0x80000000 from -2 down, 0 for a value that is not a
// number, else value x 2^30 truncated toward zero.
Frac FracFromReal(long double value);
long double RealFromFixed(Fixed value);
long double RealFromFrac(Frac value);

} // namespace elvast::toolbox
