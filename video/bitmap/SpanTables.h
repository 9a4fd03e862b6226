// The span-kernel sets of polygon mapping: for each of the ten sets a plain and an SSE table of 21
// slot routines, and the level table that names one of them per processor level. Every slot routine
// takes one span-argument record, which carries the arguments of all three contracts; a kernel reads
// those of its set's contract.
#pragma once

#include <cstdint>

#include "video/bitmap/ComposeRows.h"

namespace zephrel {

inline constexpr int kSpanSetCount = 10;
inline constexpr int kSpanSlotCount = 21;

// One span of polygon mapping. Contract A (affine): u = u_start + x du, v = v_start + x dv, the
// offsets already in the starts. Contract B (perspective): W = w_start + x dw, u = (u_start + x du) / W
// + u_off, v likewise. Contract C: as B, with `extra`, the address of the depth plane's row or the
// entry's colour value, pointer-sized so that neither is cut. Positions are 16.16 source units as
// floats, clamped by the kernel to [0, u_max] and [0, v_max]; the kernel writes pixels x_first to
// x_last (inclusive) of dst_row and reads source row r at src_base + r x src_step.
struct SpanArgs {
    uint8_t* dst_row = nullptr;
    int32_t x_first = 0;
    int32_t x_last = 0;
    const uint8_t* src_base = nullptr;
    intptr_t src_step = 0;
    float du = 0, dv = 0, u_start = 0, v_start = 0;
    float dw = 0, w_start = 0, u_off = 0, v_off = 0;
    float u_max = 0, v_max = 0;
    uintptr_t extra = 0;
};

using SpanRoutine = void (*)(const SpanArgs& span);

struct SpanSlotTable {
    SpanRoutine slots[kSpanSlotCount];
};

// Row `set` of the level table: the set's role in polygon mapping and the slot table of each level.
struct SpanLevelRow {
    const char* role;
    const SpanSlotTable* levels[kLevelCount];
};
const SpanLevelRow& SpanLevels(int set);

} // namespace zephrel
