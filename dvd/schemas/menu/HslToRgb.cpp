// Conversion of a hue, saturation and lightness colour to red, green and blue bytes.
#include "dvd/schemas/menu/HslToRgb.h"

namespace {

// One channel of the hue ramp between the low value p and the high value q at the hue position
// t, t first wrapped into 0..1 (a single step: a stored hue far outside gives the low value).
double HslRampChannel(double p, double q, double t) {
    if (t < 0.0) t += 1.0;
    if (t > 1.0) t -= 1.0;
    if (6.0 * t < 1.0) return p + (q - p) * t * 6.0;
    if (2.0 * t < 1.0) return q;
    if (3.0 * t < 2.0) return p + (q - p) * (2.0 / 3.0 - t) * 6.0;
    return p;
}

// A channel fraction as a byte: times 255, truncated toward zero; below 0 and NaN give 0, above 1
// gives 255 (the conversion of such a value to 8 bits would be undefined).
uint8_t HslChannelByte(double fraction) {
    if (!(fraction > 0.0)) return 0;
    if (fraction >= 1.0) return 255;
    return static_cast<uint8_t>(fraction * 255.0);
}

} // namespace

void HslToRgb(double hue, double saturation, double lightness, uint8_t& red, uint8_t& green, uint8_t& blue) {
    if (saturation == 0.0) {
        red = green = blue = HslChannelByte(lightness);
        return;
    }
    const double q =
        lightness <= 0.5 ? lightness * (1.0 + saturation) : lightness + saturation - lightness * saturation;
    const double p = 2.0 * lightness - q;
    red = HslChannelByte(HslRampChannel(p, q, hue + 1.0 / 3.0));
    green = HslChannelByte(HslRampChannel(p, q, hue));
    blue = HslChannelByte(HslRampChannel(p, q, hue - 1.0 / 3.0));
}
