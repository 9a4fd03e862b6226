// Fixed-point arithmetic of the Toolbox over extended-precision reals.
#include "foundation/toolbox/FixedPoint.h"

#include "foundation/toolbox/ColorTables.h"
#include "foundation/toolbox/ToolUtilities.h"

#include <cmath>

namespace {

constexpr Fixed kFixedLargest = 0x7FFFFFFF;
constexpr Fixed kFixedSmallest = static_cast<Fixed>(0x80000000u);
constexpr long double kFracOne = 1073741824.0L; // 2^30

} // namespace

Fixed elvast::toolbox::FixedFromReal(long double value) {
    if (std::isnan(value)) return 0; // 0 / 0 and the like: no value the conversion could give
    if (value - 1 >= 32767) return kFixedLargest;
    if (value + 1 <= -32768) return kFixedSmallest;
    const long double scaled = std::trunc(value * 65536);
    // Between -32769 and -32768 the scaled value is below 32 bits: the platform's conversion gave
    // its smallest value there.
    if (scaled < -2147483648.0L) return kFixedSmallest;
    return static_cast<Fixed>(scaled);
}

Frac elvast::toolbox::FracFromReal(long double value) {
    if (std::isnan(value)) return 0;
    if (value >= 2) return kFixedLargest;
    if (value <= -2) return kFixedSmallest;
    return static_cast<Frac>(std::trunc(value * kFracOne));
}

long double elvast::toolbox::RealFromFixed(Fixed value) {
    return value / 65536.0L;
}

long double elvast::toolbox::RealFromFrac(Frac value) {
    return value / kFracOne;
}

ELVAST_C Fixed FixDiv(Fixed a, Fixed b) {
    using namespace elvast::toolbox;
    return FixedFromReal(static_cast<long double>(a) / static_cast<long double>(b));
}

ELVAST_C Frac FracMul(Frac a, Frac b) {
    using namespace elvast::toolbox;
    return FracFromReal(RealFromFrac(a) * RealFromFrac(b));
}

ELVAST_C Frac FracSin(Fixed angle) {
    using namespace elvast::toolbox;
    return FracFromReal(std::sin(RealFromFixed(angle)));
}

ELVAST_C Frac FracCos(Fixed angle) {
    using namespace elvast::toolbox;
    return FracFromReal(std::cos(RealFromFixed(angle)));
}

ELVAST_C void HSV2RGB(const HSVColor* hsv, RGBColor* rgb) {
    if (hsv == nullptr || rgb == nullptr) return;
    const Fixed v = hsv->value;
    const Fixed s = hsv->saturation;
    if (s == 0) {
        *rgb = RGBColor{hsv->value, hsv->value, hsv->value};
        return;
    }
    const int32_t w = int32_t{hsv->hue} * 6;
    const int32_t sector = w >> 16;
    const Fixed f = w & 0xFFFF;
    const Fixed p = FixMul(v, 0x10000 - s);
    const Fixed q = FixMul(v, 0x10000 - FixMul(s, f));
    const Fixed t = FixMul(v, 0x10000 - FixMul(s, 0x10000 - f));
    struct Sector {
        Fixed red, green, blue;
    };
    const Sector sectors[6] = {{v, t, p}, {q, v, p}, {p, v, t}, {p, q, v}, {t, p, v}, {v, p, q}};
    const Sector& chosen = sectors[sector];
    *rgb = RGBColor{uint16_t(chosen.red), uint16_t(chosen.green), uint16_t(chosen.blue)};
}
