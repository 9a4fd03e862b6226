// The working resolution of feature detection (a grey copy of the frame reduced by powers of two, no
// wider than 512 pixels) and the matrices between working pixels, frame pixels and normalised
// coordinates, in which the frame centre is (0, 0) and one unit is the frame width in pixel heights.
#pragma once

#include <cstdint>

#include "video/stabiliser/zkl/ImageWarp.h"

struct zkl_working_geometry {
    // Scales 1, levels 1, aspect and height ratio 1, every matrix the identity.
    zkl_working_geometry();
    // height is the full frame height (twice the field height when fields are set); with fields the
    // working image starts halved across only.
    zkl_working_geometry(int32_t width, int32_t height, float aspect, bool fields);

    float scale_x;                       // working width / frame width
    float scale_y;                       // working height / frame height
    int32_t level_x;                     // the working image is 2^level_x times narrower
    int32_t level_y;                     // and 2^level_y times lower
    float aspect;                        // pixel aspect
    float height_ratio;                  // frame height / frame width
    zkl_transform working_to_normalised; // working pixel (x, y, 1) to normalised coordinates
    zkl_transform normalised_to_working;
    zkl_transform frame_to_normalised; // frame pixel (x, y, 1) to normalised coordinates
    zkl_transform normalised_to_frame;
};
