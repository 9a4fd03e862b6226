// Conversions between RGB and studio-range Y, Cr, Cb for palette entries and decoded pixels.
#pragma once

#include <cstdint>

// HslToRgb, the conversion of the menu colours, is declared with them so that the menu schemas can
// call it too; it is part of this family of conversions.
#include "dvd/schemas/menu/HslToRgb.h"

// The floating-point pair serves palette entries, which store the YCrCb triple; the integer channel
// functions serve the video decoder, once per pixel.

// Studio-range Y (black 16, white 235) and Cr, Cb centred on 128 from red, green, blue in 0..1, each
// rounded half up. A channel outside 0..1 is taken as the nearer bound and NaN as 0, so the results
// always stay within 16..235 and 16..240. Answers Cb as well.
int32_t RGBToYCrCb(double red, double green, double blue, int32_t& y, int32_t& cr, int32_t& cb);

// As RGBToYCrCb, from 8-bit channels (0..255).
void RGBBytesToYCrCb(uint8_t red, uint8_t green, uint8_t blue, int32_t& y, int32_t& cr, int32_t& cb);

// Red, green, blue in 0..1 from studio-range Y, Cr, Cb. Any 32-bit values are accepted; a channel
// below 0 becomes exactly 0.0 and one above 1 exactly 1.0.
void YCrCbToRGB(int32_t y, int32_t cr, int32_t cb, double& red, double& green, double& blue);

// As YCrCbToRGB, each channel then rounded half up to 0..255.
void YCrCbToRGBBytes(int32_t y, int32_t cr, int32_t cb, uint8_t& red, uint8_t& green, uint8_t& blue);

// Per-pixel channels of the video decoder, 0..255: the value is truncated toward zero, then a
// negative one gives 0 and one above 255 gives 255. Any 16-bit arguments are accepted.
uint8_t YCrToRed(int16_t y, int16_t cr);
uint8_t YCbCrToGreen(int16_t y, int16_t cb, int16_t cr);
uint8_t YCbToBlue(int16_t y, int16_t cb);
