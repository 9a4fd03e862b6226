// The working geometry: levels halved until the working width is at most 512 pixels, the two forward
// matrices from the sizes, their inverses by QR.
#include "video/stabiliser/zkl/WorkingGeometry.h"

#include "video/stabiliser/zkl/FeatureServices.h"

namespace {

zkl_transform IdentityTransform() {
    zkl_transform identity;
    identity.set_identity();
    return identity;
}

} // namespace

zkl_working_geometry::zkl_working_geometry()
    : scale_x(1.0f), scale_y(1.0f), level_x(1), level_y(1), aspect(1.0f), height_ratio(1.0f),
      working_to_normalised(IdentityTransform()), normalised_to_working(IdentityTransform()),
      frame_to_normalised(IdentityTransform()), normalised_to_frame(IdentityTransform()) {}

zkl_working_geometry::zkl_working_geometry(int32_t width, int32_t height, float aspect_, bool fields)
    : scale_x(fields ? 0.5f : 1.0f), scale_y(1.0f), level_x(fields ? 1 : 0), level_y(0), aspect(aspect_),
      height_ratio(float(height) / float(width)) {
    const zkl_trace_scope trace;
    // Halving stops once the working width is 512 or less; a width of at most 0 is never halved.
    while (float(width) * scale_x > 512.0f) {
        scale_x *= 0.5f;
        scale_y *= 0.5f;
        ++level_x;
        ++level_y;
    }
    const float ws = float(width) * scale_x, hs = float(height) * scale_y;
    working_to_normalised.set_identity();
    working_to_normalised(0, 0) = double(aspect) / ws;
    working_to_normalised(1, 1) = 1.0 / ws;
    working_to_normalised(0, 2) = -double(aspect) / 2;
    working_to_normalised(1, 2) = -(double(hs) / 2) / ws;
    frame_to_normalised.set_identity();
    frame_to_normalised(0, 0) = double(aspect) / width;
    frame_to_normalised(1, 1) = 1.0 / width;
    frame_to_normalised(0, 2) = -double(aspect) / 2;
    frame_to_normalised(1, 2) = -(double(height) / 2) / width;
    normalised_to_working = zkl_invert_transform(working_to_normalised);
    normalised_to_frame = zkl_invert_transform(frame_to_normalised);
}
