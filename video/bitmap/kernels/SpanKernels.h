// The span kernels of polygon mapping, sets 0 to 9: their slot tables per processor level, and the
// stages a kernel is made of (the walk from destination pixel to source position, with its depth test
// where the set has one, and the filter at a converted position), reachable on their own for tests.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "video/bitmap/SpanTables.h"

namespace zephrel::kernels {

// How a member walks a span: the plain members recompute each position in double precision; the
// members of levels 3 and 4 keep single-precision running sums, with one position a pixel or, for a
// YUY2 pair, one running position for each pixel of the pair.
enum class Member : uint8_t { Plain, OneLane, Pairs };

// One row of the slot table: the footprint's width (0 for the nearest pixel), height class (0 to 3
// for 1, 1.5, 2 and 4 rows), the divisor T of the plain members, and the most rows read below.
struct SlotRow {
    int32_t slot, width, heightClass;
    uint32_t total;
    int32_t rowsBelow;
};
const SlotRow& SlotOf(int slot);

// The slot tables of the ten sets: plain ones for levels 0 to 2, and those of levels 3 and 4. Sets 0
// and 1 map YUY2 sources affinely and in perspective, 2 and 3 32-bit colour, 4 and 5 weight planes;
// 6 (YUY2) and 7 (32-bit colour) map in perspective with a depth row; 8 (into YUY2) and 9 (into 32-bit
// colour) paint a colour through a one-byte mask.
extern const SpanSlotTable kYuy2AffinePlain, kYuy2AffineSse;
extern const SpanSlotTable kYuy2PerspectivePlain, kYuy2PerspectiveSse;
extern const SpanSlotTable kRgbqAffinePlain, kRgbqAffineSse;
extern const SpanSlotTable kRgbqPerspectivePlain, kRgbqPerspectiveSse;
extern const SpanSlotTable kWeightAffinePlain, kWeightAffineSse;
extern const SpanSlotTable kWeightPerspectivePlain, kWeightPerspectiveSse;
extern const SpanSlotTable kYuy2DepthPlain, kYuy2DepthSse;
extern const SpanSlotTable kRgbqDepthPlain, kRgbqDepthSse;
extern const SpanSlotTable kMaskYuy2Plain, kMaskYuy2Sse;
extern const SpanSlotTable kMaskRgbqPlain, kMaskRgbqSse;

// The member of `set` for `slot` walking as `member`; null where the set has no such member.
SpanRoutine SpanMember(int set, int slot, Member member);

// The filter stage of a member of `set`: writes destination pixel x of dstRow (for YUY2 its luma, and
// at an even x the pair's chroma; for a weight plane its sample; for a mask the mix toward `colour`)
// as the member does for the converted source position (ui, vi) in 16.16 units.
void FilterAt(int set, int slot, Member member, const uint8_t* srcBase, intptr_t srcStep, int64_t ui,
              int64_t vi, uint8_t* dstRow, int32_t x, uint32_t colour = 0);

// The converted positions (ui, vi) that the member of `set` walking as `member` samples for pixels
// x_first to x_last of `span`, clamped as the kernels clamp them. In the depth-tested sets 6 and 7 the
// walk tests and updates the depth row at `extra` as the kernel does, and a pixel it turns away is
// (-1, -1).
std::vector<std::pair<int64_t, int64_t>> WalkPositions(int set, Member member, const SpanArgs& span);

// floor((sum + total / 2) / total) as the plain members divide (exact), or as the members of levels
// 3 and 4 do where total is not a power of two (approximate for 49152, 98304 and 196608).
uint32_t DivideSum(uint32_t total, bool simd, uint32_t sum);

// The 1 x 1.5 weight-plane quotient of the members of levels 3 and 4 (by 49152 through a sixth).
uint32_t DivideWeightFine(uint32_t sum);

// A masked byte mixed from `old` toward `colour` by opacity a, as set 8 (YUY2) or 9 (32-bit colour)
// mixes in its plain members (simd false) or those of levels 3 and 4.
uint8_t MixMasked(int set, bool simd, uint32_t old, uint32_t colour, uint32_t a);

} // namespace zephrel::kernels
