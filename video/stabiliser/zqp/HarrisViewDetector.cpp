// The view form of the corner detector: view filters, 5 x 5 candidates, tile buckets and the fit.
#include "video/stabiliser/zqp/HarrisViewDetector.h"

#include <algorithm>
#include <map>
#include <utility>

#include "outside/vxl/vil/vil_image_as.h"
#include "video/stabiliser/zqp/CornerSelection.h"
#include "video/stabiliser/zqp/GaussianFilters.h"

// Finds corners with image views, where each filter returns the rectangle its output is valid in
// and the next stage works inside it. The response's strict 5 x 5 maxima become candidates, which
// are thinned by tiles or by strength and then refined to sub-pixel positions. Each stored corner
// carries its strength, so the accessors need only corners_ and max_response_. Unlike the buffer
// form, detect leaves params_ unchanged and does not consult the adaptive setting.
zqp_harris_view_detector::zqp_harris_view_detector(const zqp_harris_params& params) : params_(params) {}

namespace {

// i is the column and j the row, both in pixels of the whole view, not of the rectangle.
struct Candidate {
    float strength;
    int32_t i, j;
};

// The candidates kept by the two sweeps of tiles, in the order found: in each tile's bucket the
// `budget` largest (of equal ones the earlier found), all of a bucket holding no more.
std::vector<Candidate> KeepByTiles(const std::vector<Candidate>& candidates, const zqp_rectangle& r,
                                   int32_t size, int32_t budget) {
    // Marking by index merges the two sweeps: a candidate chosen in both appears once, and the
    // order found is kept.
    std::vector<bool> kept(candidates.size(), false);
    for (const int32_t offset : {0, size / 2}) {
        std::map<std::pair<int32_t, int32_t>, std::vector<std::size_t>> buckets;
        // The division truncates toward zero, so in the shifted sweep the first bucket also takes
        // what lies before the offset: with size 32 and offset 16, column 5 of the rectangle gives
        // -11 / 32 = 0, the same bucket as column 40.
        for (std::size_t k = 0; k < candidates.size(); ++k)
            buckets[{(candidates[k].j - r.j0 - offset) / size, (candidates[k].i - r.i0 - offset) / size}]
                .push_back(k);
        for (auto& [tile, members] : buckets) {
            if (int64_t(members.size()) > budget) {
                std::stable_sort(members.begin(), members.end(), [&candidates](std::size_t a, std::size_t b) {
                    return candidates[a].strength < candidates[b].strength;
                });
                // The weakest come first, so erasing all but the last `budget` members leaves the
                // strongest; of equal strengths at the cut, the later found stays. A budget of 0
                // empties the bucket, and the max keeps a negative one from moving the iterator
                // past the end.
                members.erase(members.begin(), members.end() - std::max<int32_t>(budget, 0));
            }
            for (const std::size_t k : members) kept[k] = true;
        }
    }
    std::vector<Candidate> result;
    for (std::size_t k = 0; k < candidates.size(); ++k)
        if (kept[k]) result.push_back(candidates[k]);
    return result;
}

} // namespace

void zqp_harris_view_detector::detect(const vil_image& input) {
    corners_.clear();
    max_response_ = 0;
    rectangle_.clear();
    const int width = std::max(input.width(), 0), height = std::max(input.height(), 0);
    vil2_image_view<unsigned char> bytes{unsigned(width), unsigned(height)};
    if (width == 0 || height == 0 ||
        !vil_image_as_byte(input).get_section(bytes.top_left_ptr(), 0, 0, width, height))
        return;
    image_.set_size(bytes.ni(), bytes.nj(), 1);
    for (unsigned j = 0; j < bytes.nj(); ++j)
        for (unsigned i = 0; i < bytes.ni(); ++i) image_(i, j) = float(bytes(i, j) * 0.00392156862745098);

    // An empty rectangle between the stages would mean "the whole view" to the next one: stop instead.
    const float sigma = params_.sigma_gradient;
    vil2_image_view<float> smooth_j, smooth_i;
    // Each gradient smooths across its own direction first, then differentiates along it. A pass
    // trims only its own axis: if both kernels reach 3 pixels, a 100 x 80 view gives rows 3 to 77
    // after smoothing along j, then columns 3 to 97 after the derivative along i.
    const zqp_rectangle rj = zqp_smooth_gaussian_j(image_, smooth_j, sigma, zqp_rectangle());
    const zqp_rectangle ri = zqp_smooth_gaussian_i(image_, smooth_i, sigma, zqp_rectangle());
    if (rj.is_empty() || ri.is_empty()) return;
    const zqp_rectangle rx = zqp_gaussian_derivative_i(smooth_j, gradx_, sigma, rj);
    const zqp_rectangle ry = zqp_gaussian_derivative_j(smooth_i, grady_, sigma, ri);
    const zqp_rectangle rg = zqp_intersection(rx, ry);
    if (rx.is_empty() || ry.is_empty() || rg.is_empty()) return;
    vil2_image_view<float> product;
    // The mixed product must come first, because the next two calls overwrite the gradients with
    // their squares. From then on gradx_ and grady_ hold squares inside rg.
    zqp_arithmetic_product(gradx_, grady_, product, rg);
    zqp_arithmetic_sqr(gradx_, gradx_, rg);
    zqp_arithmetic_sqr(grady_, grady_, rg);
    const float integration = params_.sigma_integration;
    const zqp_rectangle r1 = zqp_smooth_gaussian_2d(product, fxy_, integration, integration, rg);
    const zqp_rectangle r2 = zqp_smooth_gaussian_2d(gradx_, fxx_, integration, integration, rg);
    const zqp_rectangle r3 = zqp_smooth_gaussian_2d(grady_, fyy_, integration, integration, rg);
    const zqp_rectangle r = zqp_intersection(zqp_intersection(r1, r2), r3);
    if (r1.is_empty() || r2.is_empty() || r3.is_empty() || r.is_empty()) return;
    // Set only once every filter stage has succeeded, so an earlier return leaves the rectangle
    // cleared.
    rectangle_ = r;

    response_ = vil2_image_view<float>(fxx_.ni(), fxx_.nj());
    for (int32_t j = r.j0; j < r.j1; ++j)
        for (int32_t i = r.i0; i < r.i1; ++i) {
            const unsigned x = unsigned(i), y = unsigned(j);
            response_(x, y) = float(zqp_corner_response(params_, fxx_(x, y), fxy_(x, y), fyy_(x, y)));
        }
    // The Harris measure can be negative everywhere; the largest response is then held at 0.
    max_response_ = float(std::max(zqp_arithmetic_max(response_, r), 0.0));
    const double p = zqp_selection_threshold(params_, max_response_);

    std::vector<Candidate> candidates;
    // The margins keep the 5 x 5 test and the later 3 x 3 fit inside the rectangle, outside which
    // response_ is not written. For columns 0 to 20, end excluded, centres run from 2 to 16 and
    // reads from 0 to 18.
    for (int32_t j = r.j0 + 2; j <= r.j1 - 4; ++j)
        for (int32_t i = r.i0 + 2; i <= r.i1 - 4; ++i) {
            const float v = response_(unsigned(i), unsigned(j));
            bool peak = v > p;
            for (int dj = -2; peak && dj <= 2; ++dj)
                for (int di = -2; peak && di <= 2; ++di)
                    if (di != 0 || dj != 0) peak = v > response_(unsigned(i + di), unsigned(j + dj));
            if (peak) candidates.push_back({v, i, j});
        }

    std::vector<Candidate> chosen;
    if (params_.spread) {
        // KeepByTiles divides by the tile size, so it must be positive.
        if (params_.tile_size <= 0) return;
        // zqp_region takes ends before starts, the reverse of the rectangle.
        const zqp_region area{r.i1, r.i0, r.j1, r.j0};
        const int32_t budget = zqp_tile_budget(params_.num_corners, params_.corners_per_tile,
                                               zqp_tile_counts(area, params_.tile_size, 0));
        chosen = KeepByTiles(candidates, r, params_.tile_size, budget);
    } else {
        // Ties are ordered by position because std::sort does not preserve the order of equal
        // elements. Taking from the back lists the corners strongest first, while tiled selection
        // keeps them in raster order.
        std::sort(candidates.begin(), candidates.end(), [](const Candidate& a, const Candidate& b) {
            return std::tie(a.strength, a.i, a.j) < std::tie(b.strength, b.i, b.j);
        });
        const std::size_t take = std::min(std::size_t(std::max(params_.num_corners, 0)), candidates.size());
        chosen.assign(candidates.rbegin(), candidates.rbegin() + std::ptrdiff_t(take));
    }

    for (const Candidate& c : chosen) {
        double values[9];
        for (int a = -1; a <= 1; ++a)
            for (int b = -1; b <= 1; ++b)
                values[(a + 1) * 3 + (b + 1)] = response_(unsigned(c.i + b), unsigned(c.j + a));
        double dx = 0, dy = 0;
        if (zqp_subpixel_peak(values, dx, dy, params_.fit_by_differences))
            corners_.push_back({c.strength, float(c.i + dx), float(c.j + dy)});
    }
}

void zqp_harris_view_detector::get_corners(std::vector<float>& xs, std::vector<float>& ys) const {
    for (const auto& corner : corners_) {
        xs.push_back(corner.x);
        ys.push_back(corner.y);
    }
}

void zqp_harris_view_detector::append_points(std::vector<vgl_point_2d<float>>& points) const {
    for (const auto& corner : corners_) points.emplace_back(corner.x, corner.y);
}

void zqp_harris_view_detector::get_points(std::vector<vgl_point_2d<float>>& points) const {
    // Replaces the caller's points, where append_points adds to them.
    points.resize(corners_.size());
    for (std::size_t k = 0; k < corners_.size(); ++k) points[k].set(corners_[k].x, corners_[k].y);
}

void zqp_harris_view_detector::get_integer_corners(std::vector<int32_t>& xs, std::vector<int32_t>& ys) const {
    for (const auto& corner : corners_) {
        xs.push_back(int32_t(corner.x * 100));
        ys.push_back(int32_t(corner.y * 100));
    }
}

void zqp_harris_view_detector::get_strengths(std::vector<float>& strengths, bool normalise) const {
    for (const auto& corner : corners_)
        strengths.push_back(normalise ? corner.strength / max_response_ : corner.strength);
}
