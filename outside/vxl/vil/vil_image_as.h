// The vision library's conversion of an image to 8-bit grey pixels as it is read.
#pragma once

#include "outside/vxl/vil/vil_image.h"

// Reads the image it is made on (which must outlive it) as 8-bit pixels of one component: 8-bit
// pixels as they are, float pixels clamped to 0..255 and truncated (NaN reads 0). Images of more
// components or other depths cannot be converted: their sections are refused.
class vil_image_as_byte : public vil_image {
public:
    explicit vil_image_as_byte(const vil_image& image) : image_(image) {}
    int width() const override { return image_.width(); }
    int height() const override { return image_.height(); }
    int components() const override { return 1; }
    int bits_per_component() const override { return 8; }
    vil_component_format component_format() const override { return VIL_COMPONENT_FORMAT_UNSIGNED_INT; }
    bool get_section(void* buf, int x0, int y0, int w, int h) const override;

private:
    const vil_image& image_;
};
