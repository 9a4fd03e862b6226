// The vectorscope: Cb across, Cr upward, over a graticule of circle, axes, I and Q segments, the six
// targets and their labels; samples as a green heat picture or as dots, and a marker at the last one.
#pragma once

#include <cstdint>

#include "video/scopes/Pruvel.h"
#include "video/scopes/ScopeServices.h"

namespace pruvel {

inline constexpr RGB16 kMarkerMagenta{0xFFFF, 0x0000, 0xFFFF};
inline constexpr RGB16 kTargetOrange{0x7B00, 0x579A, 0x0F00};

// The heat ladder a pixel climbs each time a sample hits it.
inline constexpr uint32_t kHeatLadder[6] = {0x6DFFB9, 0x00FF84, 0x00CC6A, 0x00984E, 0x006635, 0x003219};

// Scale of one call (relative to the scope area; 16.16 where marked).
struct VectorscopeScale {
    int32_t width = 0, height = 0;
    int32_t cx = 0, cy = 0;
    int64_t xs = 0, ys = 0; // 16.16 pixels per Cb and Cr step
    int64_t unit = 0;       // S, 16.16 pixels per graticule unit
    // n graticule units in pixels.
    int32_t K(int32_t n) const { return int32_t((unit * n + 32768) >> 16); }
};

// False, with nothing to draw, for an empty area or one beyond kMaxScopeExtent, or equal levels with
// scale 0.
bool ComputeVectorscopeScale(const VectorscopeParams& params, int32_t width, int32_t height,
                             VectorscopeScale& s);

// The ladder's next value for a pixel whose key (low byte, or top byte with 0x10) is key.
uint32_t NextHeat(uint32_t key);

// The whole call. The heat plot is counted by colour differences and dither pair and each pixel stepped
// once per hit at the end, and a dot of the same word as the one before it is not drawn again: both
// give the same pixels as the plain form, every sample drawn in the order the samples are visited,
// which bySample takes (tests compare the two), as does a heat plot whose counts find no memory.
void DrawVectorscope(VectorscopeParams& params, bool bySample = false);

} // namespace pruvel
