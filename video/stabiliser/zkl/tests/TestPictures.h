// Pictures of the image handle's tests: a handle over a buffer of its own, addressed by picture
// position whatever its row order, and seeded random fillings.
#pragma once

#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

#include "video/stabiliser/zkl/ImageHandle.h"

namespace zkl_test {

struct Picture {
    Picture(int32_t width, int32_t height, int32_t packing, int32_t origin = zkl_origin_top_left,
            uint8_t fill = 0) {
        zkl_image_init_for_packing(handle, width, height, packing);
        handle.origin = origin;
        bytes.assign(size_t(handle.stride) * size_t(std::max(height, 0)), fill);
        handle.data = bytes.data();
    }
    // The bytes of pixel (x, y), y from the top.
    uint8_t* At(int32_t x, int32_t y) {
        const int32_t stored = handle.origin == zkl_origin_top_left ? y : handle.height - 1 - y;
        return bytes.data() + size_t(stored) * handle.stride + size_t(x) * (handle.bpp / 8);
    }
    int32_t Channels() const { return handle.bpp / 8; }
    zkl_image_handle handle;
    std::vector<uint8_t> bytes;
};

inline void Fill(Picture& picture, uint32_t seed) {
    std::mt19937 random(seed);
    for (uint8_t& byte : picture.bytes) byte = uint8_t(random());
}

} // namespace zkl_test
