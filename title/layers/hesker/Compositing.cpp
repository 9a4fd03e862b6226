// Hesker's compositing tables and the over operation in its table and vector formulations.
#include "title/layers/hesker/Compositing.h"

#include "title/layers/common/VectorOver.h"

namespace hesker {

namespace {

// Entries are 8.8 fixed point, so callers take the high byte or add two entries before shifting. A
// factor of 255 gives exactly 256 × the other: j = 255, k = 128 stores 32768, whose high byte is
// 128.
constexpr std::array<uint16_t, 65536> MakeProduct() {
    std::array<uint16_t, 65536> table{};
    for (uint32_t j = 0; j < 256; ++j)
        for (uint32_t k = 0; k < 256; ++k) table[j * 256 + k] = uint16_t((j * k * 256 + 127) / 255);
    return table;
}

constexpr std::array<uint8_t, 65536> MakeUnderAlpha() {
    std::array<uint8_t, 65536> table{};
    for (uint32_t a = 0; a < 256; ++a)
        for (uint32_t b = 0; b < 256; ++b) table[a * 256 + b] = uint8_t((255 - a) * b / 255);
    return table;
}

// q is the top's share of the combined alpha in 255ths, rounded: a = 128, b = 127 gives 32767 /
// 255 = 128, with 127 left for the bottom. OverPixel passes b <= 255 − a, so its lookups don't
// reach the first branch.
constexpr std::array<uint16_t, 65536> MakeWeight() {
    std::array<uint16_t, 65536> table{};
    for (uint32_t a = 0; a < 256; ++a) {
        for (uint32_t b = 0; b < 256; ++b) {
            uint32_t q = 0;
            if (a + b >= 256)
                q = a;
            else if (a + b == 0)
                continue; // 0
            else
                q = (255 * a + (a + b) / 2) / (a + b);
            table[a * 256 + b] = uint16_t(q << 8 | (255 - q));
        }
    }
    return table;
}

} // namespace

constexpr std::array<uint16_t, 65536> kProductTable = MakeProduct();
constexpr std::array<uint8_t, 65536> kUnderAlphaTable = MakeUnderAlpha();
constexpr std::array<uint16_t, 65536> kWeightTable = MakeWeight();

uint32_t OverPixel(uint32_t top, uint32_t bottom) {
    const uint32_t ab = bottom >> 24;
    // Tested first, so two transparent pixels give the top with its colour bits intact.
    if (ab == 0) return top;
    const uint32_t at = top >> 24;
    if (at == 255) return top;
    if (at == 0) return bottom;
    const uint32_t shown = kUnderAlphaTable[at * 256 + ab];
    const uint32_t weight = kWeightTable[at * 256 + shown];
    const uint32_t q = weight >> 8;
    const uint32_t r = weight & 0xFF;
    uint32_t result = (at + shown) << 24;
    for (int shift = 0; shift < 24; shift += 8) {
        const uint32_t ct = (top >> shift) & 0xFF;
        const uint32_t cb = (bottom >> shift) & 0xFF;
        // Both products are added before the shift so that their fractions count together: equal
        // channels of 1 at weights 128 and 127 give 129 + 127 = 256, hence 1, while shifting each
        // alone would give 0.
        result |= ((uint32_t(kProductTable[ct * 256 + q]) + kProductTable[cb * 256 + r]) >> 8) << shift;
    }
    return result;
}

uint32_t ScaleAlpha(uint32_t pixel, uint32_t opacity) {
    const uint32_t alpha = kProductTable[(opacity & 0xFF) * 256 + (pixel >> 24)] >> 8;
    return (pixel & 0x00FFFFFFu) | alpha << 24;
}

void CompositeRuns(uint32_t* destination, const uint32_t* top, const uint32_t* bottom, int32_t count) {
    for (int32_t i = 0; i < count; ++i) destination[i] = OverPixel(top[i], bottom[i]);
}

void CompositeRunsVector(uint32_t* destination, const uint32_t* top, const uint32_t* bottom, int32_t count) {
    title_layers::VectorOverRun(destination, top, bottom, count);
}

// Where the bottom is transparent the scaled top stays, so opacity 0 leaves alpha 0 with the old
// colour bits there.
void CompositeOnTopScaled(uint32_t* top, const uint32_t* bottom, int32_t count, uint32_t opacity) {
    for (int32_t i = 0; i < count; ++i) top[i] = OverPixel(ScaleAlpha(top[i], opacity), bottom[i]);
}

void CompositeAgainstColour(uint32_t* run, uint32_t colour, int32_t count) {
    for (int32_t i = 0; i < count; ++i) run[i] = OverPixel(run[i], colour);
}

} // namespace hesker
