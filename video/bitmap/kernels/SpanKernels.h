// The box-filter span kernels of polygon mapping for 32-bit colour (affine and perspective) and YUY2
// (perspective) sources: their slot tables per processor level, and the stages a kernel is made of
// (the walk from destination pixel to source position, and the filter at a converted position),
// reachable on their own for tests.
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

// The slot tables of sets 1 (YUY2, perspective), 2 (32-bit colour, affine) and 3 (32-bit colour,
// perspective): plain ones for levels 0 to 2, and those of levels 3 and 4.
extern const SpanSlotTable kYuy2PerspectivePlain, kYuy2PerspectiveSse;
extern const SpanSlotTable kRgbqAffinePlain, kRgbqAffineSse;
extern const SpanSlotTable kRgbqPerspectivePlain, kRgbqPerspectiveSse;

// The member of `set` for `slot` walking as `member`; null where the set has no such member.
SpanRoutine SpanMember(int set, int slot, Member member);

// The filter stage of a member of set 1, 2 or 3: writes destination pixel x of dstRow (for YUY2 its
// luma, and at an even x the pair's chroma) as the member does for the converted source position
// (ui, vi) in 16.16 units.
void FilterAt(int set, int slot, Member member, const uint8_t* srcBase, intptr_t srcStep, int64_t ui,
              int64_t vi, uint8_t* dstRow, int32_t x);

// The converted positions (ui, vi) that the member of `set` walking as `member` samples for pixels
// x_first to x_last of `span`, clamped as the kernels clamp them.
std::vector<std::pair<int64_t, int64_t>> WalkPositions(int set, Member member, const SpanArgs& span);

// floor((sum + total / 2) / total) as the plain members divide (exact), or as the members of levels
// 3 and 4 do where total is not a power of two (approximate for 49152, 98304 and 196608).
uint32_t DivideSum(uint32_t total, bool simd, uint32_t sum);

} // namespace zephrel::kernels
