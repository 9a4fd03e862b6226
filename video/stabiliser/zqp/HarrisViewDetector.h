// The corner detector's second form, over 8-bit views and the view filters: the same method as the
// buffer detector, with candidates bucketed into tiles and kept as (strength, x, y) triples. The
// stabiliser uses the buffer detector; this one serves other callers of the library.
#pragma once

#include <vector>

#include "outside/vxl/vgl/vgl_point_2d.h"
#include "outside/vxl/vil/vil_image.h"
#include "video/stabiliser/zqp/HarrisDetector.h"

struct zqp_corner_strength {
    float strength = 0;
    float x = 0; // i, the column
    float y = 0; // j, the row
};

class zqp_harris_view_detector {
public:
    explicit zqp_harris_view_detector(const zqp_harris_params& params);

    // Finds the corners of the image read as 8-bit grey, replacing those of an earlier call. An image
    // too small for the filters, tiles of no size or an image that cannot be read as 8-bit give none.
    void detect(const vil_image& image);

    // Appending accessors.
    void get_corners(std::vector<float>& xs, std::vector<float>& ys) const;
    void append_points(std::vector<vgl_point_2d<float>>& points) const;
    // Resizes the vector to the corner count and overwrites it.
    void get_points(std::vector<vgl_point_2d<float>>& points) const;
    void get_integer_corners(std::vector<int32_t>& xs, std::vector<int32_t>& ys) const;
    void get_strengths(std::vector<float>& strengths, bool normalise) const;

    const std::vector<zqp_corner_strength>& corners() const { return corners_; }
    float max_response() const { return max_response_; }
    const zqp_rectangle& rectangle() const { return rectangle_; }

private:
    zqp_harris_params params_;
    vil2_image_view<float> image_, gradx_, grady_, fxx_, fxy_, fyy_, response_;
    float max_response_ = 0;
    zqp_rectangle rectangle_;
    std::vector<zqp_corner_strength> corners_;
};
