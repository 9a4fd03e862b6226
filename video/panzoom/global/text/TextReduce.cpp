// Reduction of the rich-text renderer's double-size picture.
#include "video/panzoom/global/text/TextReduce.h"

namespace morvith {

bool RenderScale(int32_t width, uint16_t layoutWidth, int32_t* scale) {
    if (layoutWidth == 0 || scale == nullptr) return false;
    // A scale beyond 32 bits cannot be a viewport extent (and would not convert).
    const double exact = 2.0 * width / layoutWidth * 1000.0;
    if (exact >= 2147483648.0 || exact <= -2147483649.0) return false;
    *scale = static_cast<int32_t>(exact);
    return true;
}

void ReduceWorkPicture(const uint8_t* work, uint8_t* result, int32_t width, int32_t height,
                       uint32_t background, uint32_t alphaMode) {
    const uint8_t back[3] = {static_cast<uint8_t>(background >> 16), static_cast<uint8_t>(background >> 8),
                             static_cast<uint8_t>(background)}; // blue, green, red
    const size_t workRow = static_cast<size_t>(width) * 8;
    for (int32_t r = 0; r < height; ++r) {
        const uint8_t* upper = work + workRow * (2 * static_cast<size_t>(r));
        const uint8_t* lower = upper + workRow;
        uint8_t* out = result + static_cast<size_t>(width) * 4 * r;
        for (int32_t c = 0; c < width; ++c, out += 4) {
            const uint8_t* block[4] = {upper + 8 * c, upper + 8 * c + 4, lower + 8 * c, lower + 8 * c + 4};
            if (alphaMode == 0) {
                for (int channel = 0; channel < 3; ++channel)
                    out[channel] = static_cast<uint8_t>(
                        (block[0][channel] + block[1][channel] + block[2][channel] + block[3][channel] + 2) /
                        4);
                out[3] = 0;
                continue;
            }
            const uint8_t* colour = back;
            int differing = 0;
            for (const uint8_t* pixel : block)
                if (pixel[0] != back[0] || pixel[1] != back[1] || pixel[2] != back[2]) {
                    colour = pixel;
                    ++differing;
                }
            out[0] = colour[0];
            out[1] = colour[1];
            out[2] = colour[2];
            out[3] = static_cast<uint8_t>((255 * differing + 2) / 4);
        }
    }
}

} // namespace morvith
