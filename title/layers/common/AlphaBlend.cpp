// The exact straight-alpha blend of neighbouring pixels.
#include "title/layers/common/AlphaBlend.h"

namespace title_layers {

uint32_t AlphaWeightedPixel(uint32_t p0, uint32_t p1, int64_t w0, int64_t w1) {
    const int64_t d = w0 * int64_t(p0 >> 24);
    const int64_t e = w1 * int64_t(p1 >> 24);
    const int64_t s = d + e;
    // Two transparent pixels would otherwise divide by zero below; their colours are dropped.
    if (s == 0) return 0;
    uint32_t result = (uint32_t(s >> 8) & 0xFF) << 24;
    for (int lane = 0; lane < 3; ++lane) {
        const int64_t c0 = (p0 >> (8 * lane)) & 0xFF;
        const int64_t c1 = (p1 >> (8 * lane)) & 0xFF;
        // Weighting by alpha keeps a transparent neighbour's colour out: weights 128 and 128 with
        // alphas 255 and 0 give d = s = 32640, so the colour is c0 and alpha is 127.
        result |= (uint32_t((d * c0 + e * c1) / s) & 0xFF) << (8 * lane);
    }
    return result;
}

int32_t BlendRowsAlpha(uint32_t* destination, const uint32_t* rowA, const uint32_t* rowB, int32_t count,
                       int32_t weightA, int32_t weightB) {
    if (destination == nullptr || count <= 0) return 0;
    for (int32_t i = 0; i < count; ++i) {
        const uint32_t a = rowA[i];
        const uint32_t b = rowB[i];
        // Keeps the colour of identical transparent pixels, which the blend would turn into 0.
        destination[i] = a == b ? a : AlphaWeightedPixel(a, b, weightA, weightB);
    }
    return 1;
}

int32_t ShiftAlpha(uint32_t* destination, const uint32_t* source, int32_t count, int32_t fraction) {
    if (destination == nullptr || count <= 0) return 0;
    const int64_t f = fraction & 0xFF;
    for (int32_t i = 0; i < count; ++i)
        destination[i] = AlphaWeightedPixel(source[i], source[i + 1], 256 - f, f);
    return 1;
}

} // namespace title_layers
