// Colour conversion between RGB and YCrCb with the engine's own fixed coefficients, and between RGB and HSL.
#include "dvd/platform/base/pixmaps/ColourConversion.h"

#include <algorithm>

namespace {

// 1/255, as written.
constexpr double kByteToUnit = 0.00392156862745098;

// NaN fails both comparisons and ends as 0.
double ClampUnitInput(double value) {
    if (value >= 1.0) return 1.0;
    if (value > 0.0) return value;
    return 0.0;
}

// Strict comparisons: exactly 0 and 1 pass unchanged.
double ClampUnitResult(double value) {
    if (value < 0.0) return 0.0;
    if (value > 1.0) return 1.0;
    return value;
}

// The value in 0..1 as a byte, rounded half up.
uint8_t UnitToByte(double value) {
    return static_cast<uint8_t>(static_cast<int32_t>(value * 255.0 + 0.5));
}

// A decoder channel truncated toward zero and held to 0..255. With 16-bit arguments the value stays
// well inside 32 bits, so the conversion is exact; out-of-range results are clamped by their true
// sign.
uint8_t ClampChannel(double value) {
    const auto truncated = static_cast<int32_t>(value);
    if (truncated < 0) return 0;
    if (truncated > 255) return 255;
    return static_cast<uint8_t>(truncated);
}

} // namespace

int32_t RGBToYCrCb(double red, double green, double blue, int32_t& y, int32_t& cr, int32_t& cb) {
    const double r = ClampUnitInput(red), g = ClampUnitInput(green), b = ClampUnitInput(blue);
    // The added 0.5 rounds half up; every value here is positive, so truncation is floor.
    y = static_cast<int32_t>((0.587 * g + 0.299 * r + 0.114 * b) * 219.0 + 16.5);
    cr = static_cast<int32_t>((0.5 * r - 0.419 * g - 0.081 * b) * 224.0 + 128.5);
    cb = static_cast<int32_t>((0.5 * b - (0.169 * r + 0.331 * g)) * 224.0 + 128.5);
    return cb;
}

void RGBBytesToYCrCb(uint8_t red, uint8_t green, uint8_t blue, int32_t& y, int32_t& cr, int32_t& cb) {
    RGBToYCrCb(red * kByteToUnit, green * kByteToUnit, blue * kByteToUnit, y, cr, cb);
}

void YCrCbToRGB(int32_t y, int32_t cr, int32_t cb, double& red, double& green, double& blue) {
    // Differences in double: 32-bit arguments far from the studio range must not overflow.
    const double luma = (static_cast<double>(y) - 16.0) * 0.00456621;
    const double crOffset = static_cast<double>(cr) - 128.0;
    const double cbOffset = static_cast<double>(cb) - 128.0;
    red = ClampUnitResult(luma + 0.00625753 * crOffset - 0.00000413725 * cbOffset);
    green = ClampUnitResult(luma - 0.00318825 * crOffset - 0.00153435 * cbOffset);
    blue = ClampUnitResult(luma + 0.00000442063 * crOffset + 0.00791143 * cbOffset);
}

void YCrCbToRGBBytes(int32_t y, int32_t cr, int32_t cb, uint8_t& red, uint8_t& green, uint8_t& blue) {
    double r, g, b;
    YCrCbToRGB(y, cr, cb, r, g, b);
    red = UnitToByte(r);
    green = UnitToByte(g);
    blue = UnitToByte(b);
}

uint8_t YCrToRed(int16_t y, int16_t cr) {
    return ClampChannel((cr - 128) * 1.596 + (y - 16) * 1.164);
}

uint8_t YCbCrToGreen(int16_t y, int16_t cb, int16_t cr) {
    return ClampChannel((y - 16) * 1.164 - (cr - 128) * 0.813 - (cb - 128) * 0.392);
}

uint8_t YCbToBlue(int16_t y, int16_t cb) {
    return ClampChannel((cb - 128) * 2.017 + (y - 16) * 1.164);
}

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

void RGBToHSL(uint8_t red, uint8_t green, uint8_t blue, double& hue, double& saturation, double& lightness) {
    const double r = red / 255.0;
    const double g = green / 255.0;
    const double b = blue / 255.0;
    const double high = std::max({r, g, b});
    const double low = std::min({r, g, b});
    lightness = (high + low) / 2.0;
    if (high == low) {
        saturation = 0.0;
        hue = 0.0;
        return;
    }
    const double d = high - low;
    saturation = lightness < 0.5 ? d / (high + low) : d / (2.0 - high - low);
    double h = 0.0;
    if (r == high)
        h = (g - b) / d;
    else if (g == high)
        h = (b - r) / d + 2.0;
    else
        h = (r - g) / d + 4.0;
    h /= 6.0;
    if (h < 0.0) h += 1.0;
    hue = h;
}
