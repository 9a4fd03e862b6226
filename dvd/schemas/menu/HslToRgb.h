// Conversion of a hue, saturation and lightness colour to red, green and blue bytes.
#pragma once

#include <cstdint>

// The inputs are fractions from 0 to 1. With saturation 0 every channel is the lightness;
// otherwise q = l(1 + s) for l <= 0.5, else l + s - ls, p = 2l - q, and red, green and blue are
// the hue ramp between p and q at hue + 1/3, hue and hue - 1/3 (each first wrapped into 0..1 by
// adding or subtracting 1). Each channel is multiplied by 255 and truncated toward zero. Inputs
// outside 0..1 (stored colours are not range-checked) can give channels outside 0..1: those are
// clamped to 0 and 255, and NaN gives 0, so every input has a defined answer.
void HslToRgb(double hue, double saturation, double lightness, uint8_t& red, uint8_t& green, uint8_t& blue);
