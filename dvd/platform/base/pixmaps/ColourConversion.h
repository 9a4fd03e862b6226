// Conversions between RGB and studio-range Y, Cr, Cb for palette entries and decoded pixels, and between
// RGB and HSL for menu colours.
#pragma once

#include <cstdint>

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

// The menu colours: hue, saturation and lightness to red, green and blue bytes.
// The inputs are fractions from 0 to 1. With saturation 0 every channel is the lightness;
// otherwise q = l(1 + s) for l <= 0.5, else l + s - ls, p = 2l - q, and red, green and blue are
// the hue ramp between p and q at hue + 1/3, hue and hue - 1/3 (each first wrapped into 0..1 by
// adding or subtracting 1). Each channel is multiplied by 255 and truncated toward zero. Inputs
// outside 0..1 (stored colours are not range-checked) can give channels outside 0..1: those are
// clamped to 0 and 255, and NaN gives 0, so every input has a defined answer.
void HslToRgb(double hue, double saturation, double lightness, uint8_t& red, uint8_t& green, uint8_t& blue);

// Red, green and blue bytes to hue, saturation and lightness, each a fraction from 0 to 1 (hue of a
// full turn). Lightness is (max + min) / 2 of the channels as fractions; a grey (max equal to min)
// has saturation and hue 0. Otherwise, with d = max - min, saturation is d / (max + min) below
// lightness 0.5, else d / (2 - max - min); the hue sector is taken from the largest channel, red
// tested first, then green. Every input has an answer.
void RGBToHSL(uint8_t red, uint8_t green, uint8_t blue, double& hue, double& saturation, double& lightness);
