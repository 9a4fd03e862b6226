// Mavrel's backdrops: two- and three-colour gradients read from a colour ramp along a direction or a
// radius (with bands and dithering), and the 23 tiled line and relief patterns, drawn into Hesker
// layers.
#pragma once

#include <cstdint>

struct CompositLayer;

namespace mavrel {

// The caller's block (bdgradient_Setup_Size bytes), fields in their documented order.
struct BackdropGradient {
    uint32_t* ramp; // rampLength entries in use (B, G, R, A bytes), owned until cleanup
    int32_t extent;
    int32_t extentHeight;
    int32_t rampLength;
    int32_t waves;
    int32_t radial;
    int32_t centreShift;
    double offset;
    double sinA;
    double cosA;
    double ditherScale;
    int32_t ditherMask;
    int32_t dither;
    int32_t a, b, c; // cursors on the library's one dither state
};
inline constexpr int32_t kBackdropGradientSize = 96;
static_assert(sizeof(BackdropGradient) <= kBackdropGradientSize);

// Builds the ramp for the layer's access size. Null (nothing built) when the block, the first two
// colours or the layer's access are missing, or the ramp cannot be allocated. colour3 may be null;
// dither −1 marks pos1 and pos2 on the ramp instead of dithering. A zero or negative width or height
// gives an empty ramp.
BackdropGradient* SetupBackdropGradient(void* block, CompositLayer* layer, const uint8_t* colour1,
                                        const uint8_t* colour2, const uint8_t* colour3, int32_t pos1,
                                        int32_t pos2, int32_t angle, int32_t width, int32_t height,
                                        int32_t waves, int32_t radial, int32_t dither);
// Writes row pixels start .. start + n − 1, n = min(count − start, extent); the pixel at row index k
// stands at (x + k, y). Dithered blocks step the shared dither state (not for two threads at once).
void RampRow(BackdropGradient* gradient, uint32_t* row, int32_t x, int32_t y, int32_t count, int32_t start);
void CleanupBackdropGradient(BackdropGradient* gradient);
// Every row of the layer's access rectangle; nothing when Setup refuses.
void BackgroundGradient(CompositLayer* layer, const uint8_t* colour1, const uint8_t* colour2,
                        const uint8_t* colour3, int32_t pos1, int32_t pos2, int32_t angle, int32_t width,
                        int32_t height, int32_t waves, int32_t radial, int32_t dither);

// A stroke colour from two 0x00RRGGBB colours: their mean per channel, lightened or darkened by shade
// 1 to 5 (another shade keeps the mean); alpha 255.
uint32_t PatternShade(uint32_t colour1, uint32_t colour2, int32_t shade);
// Draws pattern type 1 to 23 over the layer (other types draw nothing, nor do strokes of a tile that
// comes out empty for the scale and aspect); answers type.
int32_t BackdropPattern(CompositLayer* layer, int32_t type, int32_t scale, uint32_t colour1, uint32_t colour2,
                        double aspect);

} // namespace mavrel
