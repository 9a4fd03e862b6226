// The blurred coverage that soft shadows and stack-painter masks read: the grid's sub-samples counted
// into 8-bit coverage, a recursive Gaussian (constant cost whatever the sigma) and a repeated box filter
// over a summed-area table. Planes are unsigned bytes, rows without gaps.
#pragma once

#include <cstdint>

#include "title/layers/common/Deriche.h"

namespace glyphs {

class CImage;

// The coverage of grid rows 0 .. imageHeight − 3 (the last two rows are never read) and every column:
// 255 for a pixel whose sixteen ids are all set, 16 × k for k set ids, nothing written for none. Pixel
// (c, r) lands at (marginX + c, marginY + r) of a plane planeWidth bytes wide.
void CoverageToPlane(const uint16_t* grid, int32_t imageWidth, int32_t imageHeight, uint8_t* plane,
                     int32_t planeWidth, int32_t marginX, int32_t marginY);

// The recursive Gaussian's coefficients for sigma, with the coverage blur's scale 1 / (σ √6.28318) and no
// correction to unit gain.
title_layers::DericheCoefficients DericheCoefficients(double sigma);

// Blurs width × height bytes in place. A sigma in (0, 0.5) blurs as 0.5; one of 0 or less (or not a
// number) leaves its direction out. The row pass is rounded to bytes (halves to even), and so is the
// downward half of the column pass before the upward half is added; beyond the plane is 0. 0, the plane
// unchanged, when the work buffers cannot be had; else 1.
int32_t GaussianBlur8(uint8_t* plane, int32_t width, int32_t height, double sigmaX, double sigmaY);

// In place: work becomes its summed-area table. Planes of at least 4 × 4 leave row 0 and column 0 as they
// are (the callers' planes are 0 there); smaller ones get the full table. Sums wrap at 32 bits.
void SummedAreaTable(int32_t* work, int32_t width, int32_t height);

// Turns work into its summed-area table and writes the mean of the (2rx + 1) × (2ry + 1) window of each
// pixel into out (a float divisor, truncated). A window that reaches 2 (r + 1) or more across the plane
// writes every pixel with indices clamped to it; otherwise only the pixels whose window lies inside are
// written and the rest keep their bytes.
void BoxFilter8(int32_t width, int32_t* work, uint8_t* out, int32_t height, int32_t rx, int32_t ry);

// The coverage of a grid of imageWidth × imageHeight pixels into an image of one byte a pixel whose
// margins are set, blurred by the Gaussian of sigma in both directions. The image is cleared first.
void BlurCoverageGaussian(CImage& image, const uint16_t* grid, int32_t imageWidth, int32_t imageHeight,
                          double sigma);
// The same coverage box-filtered passes times (1 or less: once) with radii ceil(radiusX), ceil(radiusY).
void BlurCoverageBox(CImage& image, const uint16_t* grid, int32_t imageWidth, int32_t imageHeight,
                     double radiusX, double radiusY, int32_t passes);

} // namespace glyphs
