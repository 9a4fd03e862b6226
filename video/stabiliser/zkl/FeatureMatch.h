// Matching the features of two frames: for each point of the first, the most similar point of the
// second within a disparity radius, by a Gaussian-weighted comparison of their patches after each
// patch's mean brightness is removed; and a debugging image of the matched patch pairs.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "video/stabiliser/zkl/FeaturePoints.h"

// (index into the first frame's points, index into the second's).
using zkl_match_pair = std::pair<int32_t, int32_t>;

// size^2 weights, row-major: exp(-((r - h)^2 + (c - h)^2) / (4 h^2)) with h = (size - 1) / 2, scaled to
// sum to 1. The size must be at least 3.
std::vector<float> zkl_gaussian_weights(int32_t size);

// The measures: a larger score is more similar. compare reads patch_bytes bytes of each patch.
class zkl_similarity_wnad {
public:
    explicit zkl_similarity_wnad(int32_t size);
    // Minus the weighted absolute difference of the mean-removed patches: 0 for equal patches and
    // for patches that differ by a constant brightness.
    float compare(const uint8_t* patch_a, const uint8_t* patch_b) const;

    int32_t patch_size;
    int32_t patch_bytes;
    std::vector<float> weights;
};

class zkl_similarity_wnssd {
public:
    explicit zkl_similarity_wnssd(int32_t size);
    // Minus the weighted squared difference of the mean-removed patches.
    float compare(const uint8_t* patch_a, const uint8_t* patch_b) const;

    int32_t patch_size;
    int32_t patch_bytes;
    std::vector<float> weights;
};

class zkl_similarity_wncc {
public:
    explicit zkl_similarity_wncc(int32_t size);
    // The weighted cross-correlation (N Sab - Sa Sb) / sqrt((N Sbb - Sb^2)(N Saa - Sa^2)) with N the
    // pixel count; not a number where the denominator is 0 (a black patch).
    float compare(const uint8_t* patch_a, const uint8_t* patch_b) const;

    int32_t patch_size;
    int32_t patch_bytes;
    std::vector<float> weights;
};

class zkl_feature_match {
public:
    virtual ~zkl_feature_match() = default;
    // Empties both outputs and fills them: one pair and one score per matched point of the first frame.
    virtual void match(std::vector<zkl_match_pair>& pairs, std::vector<float>& scores) = 0;

    zkl_feature_points points_a, points_b;
    zkl_feature_patches patches_a, patches_b;

protected:
    zkl_feature_match(const zkl_feature_points& points_a, const zkl_feature_patches& patches_a,
                      const zkl_feature_points& points_b, const zkl_feature_patches& patches_b);
};

template <class S> class zkl_feature_match_disparity : public zkl_feature_match {
public:
    // Copies the four inputs; max_disparity is in the units of the positions.
    zkl_feature_match_disparity(const zkl_feature_points& points_a, const zkl_feature_patches& patches_a,
                                const zkl_feature_points& points_b, const zkl_feature_patches& patches_b,
                                float max_disparity);

    // For each valid point of the first frame: the candidates of the second strictly within
    // max_disparity, the first best-scoring one kept (a score that is not a number never wins) when its
    // score is above -10. Several points may choose the same point. Points without a patch, and
    // candidates without one, are passed over; patches of different sizes match nothing.
    void match(std::vector<zkl_match_pair>& pairs, std::vector<float>& scores) override;

    float max_disparity;
};

extern template class zkl_feature_match_disparity<zkl_similarity_wnad>;
extern template class zkl_feature_match_disparity<zkl_similarity_wnssd>;
extern template class zkl_feature_match_disparity<zkl_similarity_wncc>;

// The side of the mosaic of m pairs of patches of side s: 2 g (s + 1) with g the smallest integer whose
// square is at least m / 2.
int32_t zkl_match_mosaic_side(std::size_t m, uint32_t s);
// A grey image of the matched patch pairs, best score first, in columns of (patch a, gap, patch b)
// pairs: saved with vil_save, the file name's extension choosing the format. False when nothing could
// be saved (no pairs, or the file).
bool zkl_save_match_mosaic(const std::vector<zkl_match_pair>& pairs, const std::vector<float>& scores,
                           const zkl_feature_patches& patches_a, const zkl_feature_patches& patches_b,
                           const char* file_name);
