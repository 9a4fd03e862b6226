// Patch similarity and the disparity-limited matcher: candidates from the x-sorted proximity search
// over the second frame's points, one comparison per candidate.
#include "video/stabiliser/zkl/FeatureMatch.h"

#include <algorithm>
#include <cmath>
#include <numeric>

#include "outside/vxl/vil/vil_memory_image_of.h"
#include "outside/vxl/vil/vil_save.h"
#include "video/stabiliser/zkl/Proximity.h"

// Scores how alike two grey patches are and pairs the feature points of two frames by those
// scores. A measure object builds its weight table once, through zkl_gaussian_weights, and its
// compare walks both patches in step with that table. The matcher asks the proximity search for
// second-frame points near a first-frame point, scores their patches and keeps the best candidate
// above a floor. Its two output lists run in parallel, and zkl_save_match_mosaic relies on that to
// draw the best pairs first.
std::vector<float> zkl_gaussian_weights(int32_t size) {
    const int32_t count = size > 0 ? size * size : 0;
    std::vector<float> weights(std::size_t(count), 0.0f);
    const int32_t h = (size - 1) / 2;
    // For size 3, h is 1 and k is 0.25: before scaling the centre weighs 1, an edge neighbour
    // exp(-0.25) = 0.779 and a corner exp(-0.5) = 0.607. A size of 1 or 2 makes h 0, and the
    // division has no usable result.
    const long double k = 1.0L / (4.0L * h * h);
    long double sum = 0;
    for (int32_t r = 0; r < size; ++r)
        for (int32_t c = 0; c < size; ++c) {
            const long double w = std::exp(-k * ((r - h) * (r - h) + (c - h) * (c - h)));
            weights[std::size_t(r * size + c)] = float(w);
            sum += w;
        }
    // The weights of size 3 add up to 6.541, which brings the centre to 0.153. Because the scaled
    // weights sum to 1, a weighted difference reads directly in grey levels, and the floor in
    // match depends on that scale.
    const float scale = float(1.0L / sum);
    for (float& w : weights) w *= scale;
    return weights;
}

namespace {

// The plain means of the two patches, single precision.
std::pair<float, float> Means(const uint8_t* a, const uint8_t* b, int32_t count) {
    // Sums of bytes stay exact in a float up to 2^24, which is 65793 pixels of 255, so the mean is
    // rounded only by the division for patches up to that size.
    float sum_a = 0, sum_b = 0;
    for (int32_t i = 0; i < count; ++i) {
        sum_a += a[i];
        sum_b += b[i];
    }
    return {sum_a / float(count), sum_b / float(count)};
}

} // namespace

zkl_similarity_wnad::zkl_similarity_wnad(int32_t size)
    : patch_size(size), patch_bytes(size * size), weights(zkl_gaussian_weights(size)) {}

// A score of -4 means the patches differ by 4 grey levels on weighted average once their means are
// gone.
float zkl_similarity_wnad::compare(const uint8_t* a, const uint8_t* b) const {
    const auto [mean_a, mean_b] = Means(a, b, patch_bytes);
    double sum = 0;
    for (int32_t i = 0; i < patch_bytes; ++i)
        sum += weights[i] * std::fabs((a[i] - mean_a) - (b[i] - mean_b));
    return float(-sum);
}

zkl_similarity_wnssd::zkl_similarity_wnssd(int32_t size)
    : patch_size(size), patch_bytes(size * size), weights(zkl_gaussian_weights(size)) {}

float zkl_similarity_wnssd::compare(const uint8_t* a, const uint8_t* b) const {
    const auto [mean_a, mean_b] = Means(a, b, patch_bytes);
    double sum = 0;
    for (int32_t i = 0; i < patch_bytes; ++i) {
        const double d = double(a[i] - mean_a) - double(b[i] - mean_b);
        sum += weights[i] * d * d;
    }
    return float(-sum);
}

zkl_similarity_wncc::zkl_similarity_wncc(int32_t size)
    : patch_size(size), patch_bytes(size * size), weights(zkl_gaussian_weights(size)) {}

float zkl_similarity_wncc::compare(const uint8_t* a, const uint8_t* b) const {
    double sa = 0, sb = 0, saa = 0, sbb = 0;
    // sab is summed in single precision, unlike the other four sums; widening it can change the
    // last digits of the scores.
    float sab = 0;
    for (int32_t i = 0; i < patch_bytes; ++i) {
        const float wa = weights[i] * float(a[i]), wb = weights[i] * float(b[i]);
        sa += wa;
        sb += wb;
        saa += double(wa) * a[i];
        sbb += double(wb) * b[i];
        sab += wb * float(a[i]);
    }
    const double n = patch_bytes;
    // n is the pixel count although the weights sum to 1, so a flat patch that is not black keeps
    // a denominator above 0. With 3 x 3 patches of all 10 and all 20 the numerator is 9 x 200 -
    // 200 = 1600, the root is sqrt(3200 x 800) = 1600, and the score is 1.
    return float((n * sab - sb * sa) / std::sqrt((n * sbb - sb * sb) * (n * saa - sa * sa)));
}

zkl_feature_match::zkl_feature_match(const zkl_feature_points& points_a_,
                                     const zkl_feature_patches& patches_a_,
                                     const zkl_feature_points& points_b_,
                                     const zkl_feature_patches& patches_b_)
    : points_a(points_a_), points_b(points_b_), patches_a(patches_a_), patches_b(patches_b_) {}

template <class S>
zkl_feature_match_disparity<S>::zkl_feature_match_disparity(const zkl_feature_points& points_a_,
                                                            const zkl_feature_patches& patches_a_,
                                                            const zkl_feature_points& points_b_,
                                                            const zkl_feature_patches& patches_b_,
                                                            float max_disparity_)
    : zkl_feature_match(points_a_, patches_a_, points_b_, patches_b_), max_disparity(max_disparity_) {}

template <class S>
void zkl_feature_match_disparity<S>::match(std::vector<zkl_match_pair>& pairs, std::vector<float>& scores) {
    pairs.clear();
    scores.clear();
    // A first-frame point yields at most one pair, so this room spares the two lists from growing
    // in the loop.
    const std::size_t room = std::max(points_a.points.size(), points_b.points.size());
    pairs.reserve(room);
    scores.reserve(room);
    // Patches must be there and of one size for the measure to read them (stored states may disagree).
    if (!patches_a.data || !patches_b.data || patches_a.patch_size != patches_b.patch_size) return;
    // The search covers every stored position of the second frame and does not consult points_b.n,
    // so its indices need the check against patches_b.n below.
    const zkl_proximity_euclidean near(points_b.points, max_disparity);
    const S measure(int32_t(patches_a.patch_size));
    std::vector<int32_t> candidates;
    candidates.reserve(100);
    const std::size_t count = std::min<std::size_t>({points_a.n, points_a.points.size(), patches_a.n});
    for (std::size_t i = 0; i < count; ++i) {
        near.query(points_a.points[i], candidates);
        const uint8_t* patch = patches_a.patch(uint32_t(i));
        bool any = false;
        int32_t best = 0;
        float best_score = 0;
        for (const int32_t j : candidates) {
            // The cast turns a negative index into a huge one, so this single test refuses both
            // ends.
            if (uint32_t(j) >= patches_b.n) continue;
            const float score = measure.compare(patch, patches_b.patch(uint32_t(j)));
            if (!any || score > best_score) {
                best = j;
                best_score = score;
                any = true;
            }
        }
        // The floor is in the units of the measure: a mean difference of 10 grey levels for wnad,
        // a mean square of 10 (about 3.2 levels) for wnssd. Correlations lie between -1 and 1, so
        // it turns none of those away.
        if (any && best_score > -10.0f) {
            pairs.emplace_back(int32_t(i), best);
            scores.push_back(best_score);
        }
    }
}

// The template bodies live in this file and the header declares these instances extern, so a new
// measure needs a line in both places or its users will not link.
template class zkl_feature_match_disparity<zkl_similarity_wnad>;
template class zkl_feature_match_disparity<zkl_similarity_wnssd>;
template class zkl_feature_match_disparity<zkl_similarity_wncc>;

int32_t zkl_match_mosaic_side(std::size_t m, uint32_t s) {
    // The mosaic has g columns of 2 g pairs, room for 2 g^2. For m = 5 and s = 15, g is 2: a side
    // of 64 holds 2 columns of 4 pairs, 8 places for 5 pairs.
    const int32_t g = int32_t(std::ceil(std::sqrt(double(m) / 2.0)));
    return 2 * g * int32_t(s + 1);
}

bool zkl_save_match_mosaic(const std::vector<zkl_match_pair>& pairs, const std::vector<float>& scores,
                           const zkl_feature_patches& patches_a, const zkl_feature_patches& patches_b,
                           const char* file_name) {
    const std::size_t m = std::min(pairs.size(), scores.size());
    const int32_t s = int32_t(patches_a.patch_size);
    if (m == 0 || s == 0 || !patches_a.data || !patches_b.data ||
        patches_b.patch_size != patches_a.patch_size)
        return false;
    const int32_t side = zkl_match_mosaic_side(m, patches_a.patch_size);
    vil_memory_image_of<unsigned char> image(side, side);
    // Increasing score, ties by increasing index; placed from the end (the best) down.
    std::vector<std::size_t> order(m);
    std::iota(order.begin(), order.end(), std::size_t(0));
    std::stable_sort(order.begin(), order.end(),
                     [&scores](std::size_t a, std::size_t b) { return scores[a] < scores[b]; });
    int32_t row = 0, col = 0;
    for (auto it = order.rbegin(); it != order.rend(); ++it) {
        const zkl_match_pair& pair = pairs[*it];
        // A pair whose index has no patch is not drawn but still uses up its place, so the later
        // pairs keep their positions.
        if (pair.first >= 0 && uint32_t(pair.first) < patches_a.n && pair.second >= 0 &&
            uint32_t(pair.second) < patches_b.n) {
            const uint8_t* a = patches_a.patch(uint32_t(pair.first));
            const uint8_t* b = patches_b.patch(uint32_t(pair.second));
            for (int32_t r = 0; r < s; ++r)
                for (int32_t c = 0; c < s; ++c) {
                    image(col + c, row + r) = a[r * s + c];
                    image(col + s + 1 + c, row + r) = b[r * s + c];
                }
        }
        row += s + 1;
        // With s = 15 and a side of 64, rows start at 0, 16, 32 and 48; the next, 64, is past 49,
        // so the drawing moves one column of 32 pixels to the right.
        if (row > side - s) {
            row = 0;
            col += 2 * (s + 1);
        }
    }
    return vil_save(image, file_name);
}
