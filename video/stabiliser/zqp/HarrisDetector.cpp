// The corner detector's pipeline and its corner selection by tiles or by count.
#include "video/stabiliser/zqp/HarrisDetector.h"

#include <algorithm>
#include <cmath>
#include <fstream>

#include "outside/vxl/vil/vil_image_as.h"
#include "video/stabiliser/zqp/CornerSelection.h"
#include "video/stabiliser/zqp/GaussianFilters.h"

// Finds sub-pixel corners in a grey image held in float buffers. A detect call runs a fixed chain
// in which region_ starts as the whole image and shrinks with the filters, so later steps touch
// only pixels the filters made valid. response_ is scratch for the filters before it holds the
// corner response, which selection turns into marks in mask_ and list_corners into corners_.
// Untiled selection can also write the relative threshold it ended with into params_, where the
// next detect starts from it.
zqp_harris_params::zqp_harris_params() : absolute_threshold(float(0.01 * 0.01 * 0.01 * 0.01)) {}

zqp_harris_params::zqp_harris_params(int32_t corners, float integration) : zqp_harris_params() {
    num_corners = corners;
    sigma_integration = integration;
}

zqp_harris_params::zqp_harris_params(int32_t corners, float integration, float relative, float k)
    : zqp_harris_params(corners, integration) {
    relative_threshold = relative;
    harris_k = k;
}

// per_tile takes effect only while num_corners is 0; otherwise zqp_tile_budget shares num_corners
// among the tiles.
void zqp_harris_params::set_tiles(int32_t per_tile, int32_t size) {
    corners_per_tile = per_tile;
    tile_size = size;
    spread = true;
}

namespace {

// The parameter report of verbose detectors writes nothing.
void ReportParameters(const zqp_harris_params&) {}

} // namespace

zqp_harris_detector::zqp_harris_detector(const zqp_harris_params& params) : params_(params) {}

void zqp_harris_detector::dump(const zqp_float_buffer& buffer, const char* name) const {
    // Dumps go only to a folder the caller names: without one they would land in the caller's
    // working folder (or, joined to a bare separator, at the root of the drive).
    if (!params_.dump_buffers || params_.dump_directory.empty()) return;
    const std::string path = params_.dump_directory + "/" + name;
    zqp_dump(region_, buffer, path.c_str());
}

void zqp_harris_detector::detect(const vil_image& input) {
    corners_.clear();
    if (params_.verbose) ReportParameters(params_);
    const int width = std::max(input.width(), 0), height = std::max(input.height(), 0);
    // The region lists ends before starts and columns before rows.
    region_ = {width, 0, height, 0};
    for (zqp_float_buffer* buffer : {&image_, &gradx_, &grady_, &fxx_, &fxy_, &fyy_, &response_})
        buffer->resize(width, height);
    image8_.resize(width, height);
    mask_.resize(width, height);
    max_response_ = 0;
    if (width == 0 || height == 0) return;

    // An image that cannot be read as 8-bit leaves image8 as it is.
    (void)vil_image_as_byte(input).get_section(image8_.get_buffer(), 0, 0, width, height);
    // Grey 0 to 255 becomes 0 to about 1. The absolute threshold depends on this scale, since det
    // / trace grows with the square of the grey values.
    for (int r = 0; r < height; ++r)
        for (int c = 0; c < width; ++c) image_[r][c] = float(image8_[r][c]) * 0.003921569f;
    dump(image_, "float_buf.pgm");

    region_ = zqp_gaussian_gradient(region_, image_, gradx_, grady_, response_, params_.sigma_gradient);
    dump(gradx_, "gradx_buf.pgm");
    dump(grady_, "grady_buf.pgm");

    for (int r = region_.row_start; r < region_.row_end; ++r)
        for (int c = region_.col_start; c < region_.col_end; ++c) {
            const double gx = gradx_[r][c], gy = grady_[r][c];
            fxx_[r][c] = float(gx * gx);
            fyy_[r][c] = float(gy * gy);
            fxy_[r][c] = float(gx * gy);
        }
    zqp_half_kernel<double> kernel;
    if (zqp_gaussian_half_kernel(double(params_.sigma_integration), kernel, zqp_kernel_smoothing)) {
        // All three products are smoothed over the same region, so it shrinks only once, after the
        // last. Default sigmas give a half length of 3 x 1 + 1 = 4, which takes 3 pixels off each
        // side here and 3 at the gradient: a 13 x 13 image keeps one pixel.
        zqp_smooth_separable(region_, kernel, fxx_, response_);
        zqp_smooth_separable(region_, kernel, fxy_, response_);
        zqp_smooth_separable(region_, kernel, fyy_, response_);
        region_ = region_.shrunk(kernel.count - 1);
    } else {
        // Without a kernel the empty region idles the loops below and makes detect return before
        // selection.
        region_ = {};
    }
    dump(fxx_, "fxx_buf.pgm");
    dump(fxy_, "fxy_buf.pgm");
    dump(fyy_, "fyy_buf.pgm");

    // The filters used response_ as scratch. Clearing it also puts 0 around the region, where
    // list_corners reads neighbours if a marked pixel lies on the region's edge.
    response_.fill(0);
    for (int r = region_.row_start; r < region_.row_end; ++r)
        for (int c = region_.col_start; c < region_.col_end; ++c) {
            response_[r][c] = float(zqp_corner_response(params_, fxx_[r][c], fxy_[r][c], fyy_[r][c]));
            if (response_[r][c] > max_response_) max_response_ = response_[r][c];
        }
    dump(response_, "cornerness_buf.pgm");

    // A region the filters left empty, or tiles of no size, have no corners to offer.
    if (region_.covers_nothing() || (params_.spread && params_.tile_size <= 0)) return;
    double p = zqp_selection_threshold(params_, max_response_);
    if (params_.spread)
        select_by_tiles(p);
    else
        p = select_untiled(p);
    list_corners(p);
}

// A straight edge scores low: fxx = 4 with fyy = fxy = 0 has det 0, giving 0 by det / trace and
// about -0.64 with k = 0.04. For fxx = fyy = 2 and fxy = 0 the ratio is 4 / 4 = 1.
double zqp_corner_response(const zqp_harris_params& params, double fxx, double fxy, double fyy) {
    const double det = fxx * fyy - fxy * fxy, trace = fxx + fyy;
    if (params.use_harris_measure) return det - double(params.harris_k) * trace * trace;
    return trace > 0 ? det / trace : 0;
}

// With the default thresholds a largest response of 0.5 gives 5e-6, while 1e-4 gives only 1e-9 and
// the absolute 1e-8 takes over. With both switched off the result is 0.
double zqp_selection_threshold(const zqp_harris_params& params, float max_response) {
    double p = 0;
    if (params.use_relative_threshold) {
        const double r = double(params.relative_threshold) * max_response;
        if (r >= 0) p = r;
    }
    if (params.use_absolute_threshold && !(p > params.absolute_threshold)) p = params.absolute_threshold;
    return p;
}

namespace {

// Rounds up so that a cut tile at the end counts: 100 pixels in tiles of 32 give 131 / 32 = 4. The
// sum is 64-bit because a large tile size could overflow 32 bits.
int32_t TileCount(int32_t length, int32_t tile) {
    return length <= 0 || tile <= 0 ? 0 : int32_t((int64_t(length) + tile - 1) / tile);
}

} // namespace

zqp_tile_grid zqp_tile_counts(const zqp_region& region, int32_t tile_size, int32_t offset) {
    return {TileCount(region.width() - offset, tile_size), TileCount(region.height() - offset, tile_size)};
}

// 300 corners over 4 x 3 tiles give 25 each. 10 corners over 12 tiles give 0, with which
// zqp_keep_tile_maxima still keeps one maximum per tile.
int32_t zqp_tile_budget(int32_t num_corners, int32_t corners_per_tile, const zqp_tile_grid& grid) {
    if (num_corners == 0) return corners_per_tile;
    const int64_t tiles = int64_t(grid.across) * grid.down;
    return tiles <= 0 ? 0 : int32_t(std::max<int64_t>(num_corners, 0) / tiles);
}

void zqp_keep_tile_maxima(const zqp_region& region, int32_t size, int32_t offset, int32_t budget,
                          const zqp_float_buffer& response, const zqp_byte_buffer& mask,
                          zqp_byte_buffer& kept, std::vector<double>& work) {
    const zqp_region g = zqp_clip(region, std::min({response.width(), mask.width(), kept.width()}),
                                  std::min({response.height(), mask.height(), kept.height()}));
    const zqp_tile_grid grid = zqp_tile_counts(g, size, offset);
    const double tile_area = double(size) * size;
    for (int32_t t = 0; t < grid.down; ++t)
        for (int32_t u = 0; u < grid.across; ++u) {
            const int32_t row0 = g.row_start + offset + t * size;
            const int32_t col0 = g.col_start + offset + u * size;
            const int32_t row1 = int32_t(std::min<int64_t>(int64_t(row0) + size, g.row_end));
            const int32_t col1 = int32_t(std::min<int64_t>(int64_t(col0) + size, g.col_end));
            work.clear();
            for (int32_t r = row0; r < row1; ++r)
                for (int32_t c = col0; c < col1; ++c)
                    if (mask[r][c] != 0) work.push_back(response[r][c]);
            const int64_t count = int64_t(work.size());
            const double area = double(row1 - row0) * double(col1 - col0);
            // A tile cut at the region's end gets a share by area: with budget 25, half a tile
            // gives trunc(12.5) = 12. If it holds 20 maxima, the value at position 20 - 12 - 1 = 7
            // is the limit and 13 stay, barring ties.
            const int64_t quota = std::max<int64_t>(int64_t(area / tile_area * budget), 0);
            // The value at position c - q - 1 of the ascending values: q + 1 of them lie at or above it.
            double lowest = 0;
            if (count > quota) {
                std::sort(work.begin(), work.end());
                lowest = work[std::size_t(count - quota - 1)];
            }
            for (int32_t r = row0; r < row1; ++r)
                for (int32_t c = col0; c < col1; ++c)
                    if (mask[r][c] != 0 && response[r][c] >= lowest) kept[r][c] = 1;
        }
}

void zqp_harris_detector::select_by_tiles(double p) {
    const int marked = zqp_mark_local_maxima(float(p), region_, response_, mask_);
    const int32_t size = params_.tile_size;
    const int32_t budget =
        zqp_tile_budget(params_.num_corners, params_.corners_per_tile, zqp_tile_counts(region_, size, 0));
    zqp_byte_buffer kept(mask_.width(), mask_.height());
    std::vector<double> work;
    work.reserve(std::size_t(marked));
    // Both sweeps read the unchanged mask_ and add to kept, so a maximum crowded out of one tile
    // can survive in the half-shifted one, and the total can exceed num_corners.
    for (const int32_t offset : {0, size / 2})
        zqp_keep_tile_maxima(region_, size, offset, budget, response_, mask_, kept, work);
    mask_ = kept;
}

double zqp_harris_detector::select_untiled(double p) {
    int marked = zqp_mark_local_maxima(float(p), region_, response_, mask_);
    if (params_.adaptive && 0.9 * params_.num_corners > marked)
        for (int halving = 0; halving < 10 && 0.9 * params_.num_corners > marked; ++halving) {
            params_.relative_threshold = float(params_.relative_threshold * 0.5);
            p = double(params_.relative_threshold) * max_response_;
            marked = zqp_mark_local_maxima(float(p), region_, response_, mask_);
        }
    if (marked > params_.num_corners) {
        p = zqp_threshold_for_count(p, max_response_, params_.num_corners, region_, response_, mask_);
        params_.relative_threshold = float(p / max_response_);
    }
    return p;
}

void zqp_harris_detector::list_corners(double p) {
    for (int r = region_.row_start; r < region_.row_end; ++r)
        for (int c = region_.col_start; c < region_.col_end; ++c) {
            // select_untiled can return a higher p than the one the mask was marked with, so the
            // response is tested again.
            if (mask_[r][c] == 0 || !(response_[r][c] > p)) continue;
            double values[9];
            for (int a = -1; a <= 1; ++a)
                for (int b = -1; b <= 1; ++b) values[(a + 1) * 3 + (b + 1)] = response_[r + a][c + b];
            double dx = 0, dy = 0;
            // A peak the fit rejects is dropped, so fewer corners than marks can come out.
            if (zqp_subpixel_peak(values, dx, dy, params_.fit_by_differences))
                corners_.emplace_back(float(c + dx), float(r + dy));
        }
}

void zqp_harris_detector::get_corners(std::vector<vgl_point_2d<float>>& points) const {
    points = corners_;
}

void zqp_harris_detector::get_corners(std::vector<float>& xs, std::vector<float>& ys) const {
    for (const auto& corner : corners_) {
        xs.push_back(corner.x());
        ys.push_back(corner.y());
    }
}

void zqp_harris_detector::append_points(std::vector<vgl_point_2d<float>>& points) const {
    points.insert(points.end(), corners_.begin(), corners_.end());
}

void zqp_harris_detector::get_integer_corners(std::vector<int32_t>& xs, std::vector<int32_t>& ys) const {
    for (const auto& corner : corners_) {
        xs.push_back(int32_t(corner.x() * 100));
        ys.push_back(int32_t(corner.y() * 100));
    }
}

void zqp_harris_detector::get_strengths(std::vector<float>& strengths, bool normalise) const {
    for (const auto& corner : corners_) {
        const float value = response_[int(corner.y())][int(corner.x())];
        strengths.push_back(normalise ? value / max_response_ : value);
    }
}

void zqp_harris_detector::save(const char* file_name) const {
    std::ofstream file(file_name, std::ios::out | std::ios::trunc);
    if (!file) return;
    // Flushing each line keeps the corners written so far in the file if the program stops midway.
    for (const auto& corner : corners_) file << corner.x() << " " << corner.y() << "\n" << std::flush;
}
