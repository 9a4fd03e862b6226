// The stabiliser's corner detector: Gaussian gradients of a grey image, smoothed gradient products,
// a corner response, local maxima picked by threshold and by tiles, and sub-pixel corner positions;
// each working buffer can be written out as a grey image.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "outside/vxl/vgl/vgl_point_2d.h"
#include "outside/vxl/vil/vil_image.h"
#include "video/stabiliser/zqp/ImagePrimitives.h"

struct zqp_harris_params {
    bool verbose = true;            // hand the parameters to the (silent) parameter report
    bool fit_by_differences = true; // sub-pixel fit by differences, else by least squares
    int32_t num_corners = 300;      // wanted number of corners
    bool adaptive = true;           // untiled: lower the relative threshold while too few maxima are found
    float sigma_gradient = 1.0f;
    float sigma_integration = 1.0f;   // smoothing of the gradient products
    float relative_threshold = 1e-5f; // fraction of the largest response
    bool use_relative_threshold = true;
    float absolute_threshold; // lowest accepted response, 0.01^4
    bool use_absolute_threshold = true;
    bool use_harris_measure = false; // det - k trace^2 instead of det / trace
    float harris_k = 0.04f;
    bool spread = true;            // select by tiles
    int32_t tile_size = 32;        // tile edge in pixels
    int32_t corners_per_tile = 40; // tile budget when num_corners is 0
    bool dump_buffers = false;     // write the working buffers as grey images
    std::string dump_directory;    // where they go; empty: nowhere, nothing is dumped

    zqp_harris_params();
    zqp_harris_params(int32_t num_corners, float sigma_integration);
    zqp_harris_params(int32_t num_corners, float sigma_integration, float relative_threshold, float harris_k);
    // Selects by tiles of this edge with this budget.
    void set_tiles(int32_t corners_per_tile, int32_t tile_size);
};

// The corner response of smoothed gradient products: det - k trace^2 with the Harris measure, else
// det / trace (0 where the trace is not positive).
double zqp_corner_response(const zqp_harris_params& params, double fxx, double fxy, double fyy);
// The selection threshold: the relative threshold times the largest response (when used and not
// negative), raised to the absolute threshold (when used).
double zqp_selection_threshold(const zqp_harris_params& params, float max_response);

// Selection by tiles. Tiles of tile_size x tile_size start `offset` pixels inside the region's start
// edges and are cut at its end edges.
struct zqp_tile_grid {
    int32_t across = 0;
    int32_t down = 0;
};
zqp_tile_grid zqp_tile_counts(const zqp_region& region, int32_t tile_size, int32_t offset);
// The wanted corners shared among the tiles (integer division), or corners_per_tile when none are
// named; a negative wanted count shares nothing.
int32_t zqp_tile_budget(int32_t num_corners, int32_t corners_per_tile, const zqp_tile_grid& grid);
// One sweep of tiles: in each, of the c marked maxima the q = trunc(area / tile_size^2 x budget) + 1
// largest (all when c <= q; more on ties) are set in `kept`. `work` is reused between tiles.
void zqp_keep_tile_maxima(const zqp_region& region, int32_t tile_size, int32_t offset, int32_t budget,
                          const zqp_float_buffer& response, const zqp_byte_buffer& mask,
                          zqp_byte_buffer& kept, std::vector<double>& work);

class zqp_harris_detector {
public:
    explicit zqp_harris_detector(const zqp_harris_params& params);

    // Finds the corners of the image (read as 8-bit grey), replacing those of an earlier call. An image
    // too small for the filters (under 13 pixels either way with the default sigmas), a tile size below
    // 1 or an image that cannot be read as 8-bit gives no corners.
    void detect(const vil_image& image);

    // The corners, x the column and y the row, in the raster order of their pixels.
    void get_corners(std::vector<vgl_point_2d<float>>& points) const;
    // Appending accessors.
    void get_corners(std::vector<float>& xs, std::vector<float>& ys) const;
    void append_points(std::vector<vgl_point_2d<float>>& points) const;
    // x and y in hundredths of a pixel, truncated toward zero.
    void get_integer_corners(std::vector<int32_t>& xs, std::vector<int32_t>& ys) const;
    // The response at each corner's pixel, divided by the largest response when normalise is set.
    void get_strengths(std::vector<float>& strengths, bool normalise) const;
    // One corner a line, "x y"; nothing when the file cannot be opened.
    void save(const char* file_name) const;

    // The latest call's results.
    const zqp_harris_params& params() const { return params_; }
    float max_response() const { return max_response_; }
    const zqp_region& region() const { return region_; }
    const zqp_float_buffer& gradx() const { return gradx_; }
    const zqp_float_buffer& grady() const { return grady_; }
    const zqp_float_buffer& fxx() const { return fxx_; }
    const zqp_float_buffer& fxy() const { return fxy_; }
    const zqp_float_buffer& fyy() const { return fyy_; }
    const zqp_float_buffer& response() const { return response_; }
    const zqp_byte_buffer& mask() const { return mask_; }

private:
    void dump(const zqp_float_buffer& buffer, const char* name) const;
    void select_by_tiles(double p);
    double select_untiled(double p);
    void list_corners(double p);

    zqp_byte_buffer image8_;
    zqp_float_buffer image_, gradx_, grady_, fxx_, fxy_, fyy_, response_;
    float max_response_ = 0;
    zqp_byte_buffer mask_;
    zqp_region region_;
    zqp_harris_params params_;
    std::vector<vgl_point_2d<float>> corners_;
};
