// Frame comparison by colour content (hue histograms and their divergences) and the convex-polygon
// test the engine checks corrected frames with.
#pragma once

#include "video/stabiliser/zkl/ImageHandle.h"

#include <cstdint>
#include <vector>

// HSV of 0-255 channels: hue in degrees (-1 for greys and black), saturation and value.
void zkl_rgb_to_hsv(float red, float green, float blue, float& hue, float& saturation, float& value);

// Counts of hues per bin (bin b from b x 360 / bins, offset by 0.1 degree); greys are skipped. An image
// of another packing than 1, 4, 5, 8 (32 bpp) or 9 (24 bpp), or bins < 1, gives an empty array.
std::vector<int32_t> zkl_hue_histogram(const zkl_image_handle& image, int bins);

// The divergence of q from p over the bins of p (an empty bin of q where p has counts adds the
// largest float); the sum of the normalised bins' absolute differences. Both 0 for an empty p.
float zkl_histogram_kl_divergence(const std::vector<int32_t>& p, const std::vector<int32_t>& q);
float zkl_histogram_l1_distance(const std::vector<int32_t>& p, const std::vector<int32_t>& q);

// True when (x, y) lies on the non-negative side of every edge of the corners in order (on an edge
// counts as inside); false without corners.
bool zkl_point_in_convex_polygon(const std::vector<float>& xs, const std::vector<float>& ys, float x,
                                 float y);
