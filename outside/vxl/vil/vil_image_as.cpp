// Conversion of float and 8-bit grey images to 8-bit pixels.
#include "outside/vxl/vil/vil_image_as.h"

#include <cstdint>
#include <vector>

// Hands 8-bit sources straight through to the caller's buffer, and reads float sources into a
// temporary vector first, so a failed float read returns before buf is written.
bool vil_image_as_byte::get_section(void* buf, int x0, int y0, int w, int h) const {
    if (image_.components() != 1 || !section_inside(*this, x0, y0, w, h)) return false;
    const bool bytes =
        image_.component_format() == VIL_COMPONENT_FORMAT_UNSIGNED_INT && image_.bits_per_component() == 8;
    const bool floats =
        image_.component_format() == VIL_COMPONENT_FORMAT_IEEE_FLOAT && image_.bits_per_component() == 32;
    if (bytes) return image_.get_section(buf, x0, y0, w, h);
    if (!floats) return false;
    std::vector<float> values(std::size_t(w) * std::size_t(h));
    if (!image_.get_section(values.data(), x0, y0, w, h)) return false;
    auto* out = static_cast<uint8_t*>(buf);
    for (std::size_t k = 0; k < values.size(); ++k) {
        const float v = values[k];
        // Both bounds are tested before the cast, since converting an out-of-range float to
        // uint8_t is undefined: 254.9 gives 254, 300 gives 255.
        out[k] = v >= 255.0f ? 255 : v > 0.0f ? uint8_t(v) : 0;
    }
    return true;
}
