// Similarity-transform estimation from matched point pairs: the total-least-squares fit, and the
// robust estimate that scores three-pair samples with a truncated symmetric transfer error.
#pragma once

#include "outside/vxl/vgl/vgl_point_2d.h"
#include "video/stabiliser/zkl/ImageWarp.h"

#include <cstdint>
#include <vector>

using zkl_point_list = std::vector<vgl_point_2d<double>>;

// The fit ((a, b, tx), (-b, a, ty), (0, 0, 1)) of points_a onto points_b; false (transform untouched)
// when the lists differ in length or hold fewer than 3 pairs.
bool zkl_fit_similarity(const zkl_point_list& points_a, const zkl_point_list& points_b,
                        zkl_transform& transform);

// The squared symmetric transfer error of the pair (a, b): |M a - b|^2 + |M^-1 b - a|^2 over the
// homogeneous coordinates (no division by the third one).
double zkl_transfer_error(const zkl_transform& transform, const zkl_transform& inverse,
                          const vgl_point_2d<double>& a, const vgl_point_2d<double>& b);

class zkl_ransac_similarity {
public:
    // false when there are fewer than 3 pairs; otherwise the best sample's fit, one flag per pair (1:
    // its error is below threshold^2) and the inlier count. threshold must be set first. When no
    // sample is accepted the transform is the identity.
    bool estimate(const zkl_point_list& points_a, const zkl_point_list& points_b, zkl_transform& transform,
                  std::vector<uint8_t>& flags);

    float threshold = 0;
    int inliers = 0;
};
