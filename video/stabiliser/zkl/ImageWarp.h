// The feature library's warps: a frame resampled through a 3 x 3 transform (affine with nearest or
// bilinear sampling, or projective with bilinear sampling), and a frame's transform restated for a
// field image.
#pragma once

#include <cstdint>

#include "outside/vxl/vnl/vnl_matrix_fixed.h"
#include "video/stabiliser/zkl/ImageHandle.h"

// Transforms are row-major and map source pixel positions (x, y, 1), x the column and y the row from
// the top, to destination positions.
using zkl_transform = vnl_matrix_fixed<double, 3, 3>;

inline constexpr int32_t zkl_warp_nearest = 0;
inline constexpr int32_t zkl_warp_bilinear = 1;

// Fills each destination pixel from the source position the inverse transform maps it to (the third
// row of the inverse ignored). Nearest: the rounded position, the zero pixel where it lies outside the
// source less its last column and row. Bilinear: the four pixels around the position, weighted; a
// destination pixel whose position lies outside keeps what it held. Sources of packing 9 (24 bpp), 1
// and 4 (32 bpp) with a destination of the same format; anything else, another mode, or a handle
// without pixels writes nothing. The sizes may differ.
void zkl_warp_affine(const zkl_image_handle& src, const zkl_image_handle& dst, const zkl_transform& transform,
                     int32_t mode);
// The bilinear affine warp that writes every destination pixel: positions from 0 up to the last column
// and row interpolate as zkl_warp_affine does, and any other position (the last column or row itself,
// beyond the source, or no number at all) samples the nearest position inside the source, its edge
// pixels repeated. The same formats; anything else, or a handle without pixels, writes nothing.
void zkl_warp_affine_clamped(const zkl_image_handle& src, const zkl_image_handle& dst,
                             const zkl_transform& transform);
// As the bilinear affine warp through the full projective inverse; positions in the source's first
// or last column or row, or outside, give the zero pixel.
void zkl_warp_projective(const zkl_image_handle& src, const zkl_image_handle& dst,
                         const zkl_transform& transform);

// True when every element is a finite number.
bool zkl_transform_finite(const zkl_transform& transform);

// The inverse by QR decomposition (whatever QR gives for a singular transform).
zkl_transform zkl_invert_transform(const zkl_transform& transform);

// diag(1, 1/2, 1) x transform x diag(1, 2, 1): the motion on an image of every second line.
zkl_transform zkl_frame_to_field_transform(const zkl_transform& transform);
