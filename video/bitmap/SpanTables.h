// The span-kernel sets of polygon mapping: for each of the ten sets a plain and an SSE table of 21
// slot routines, and the level table that names one of them per processor level. A slot routine's
// calling contract is its set's (the rasteriser casts a slot back to it before the call); slots whose
// kernels are not in the library yet hold routines that do nothing.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "video/bitmap/ComposeRows.h"

namespace zephrel {

inline constexpr int kSpanSetCount = 10;
inline constexpr int kSpanSlotCount = 21;

using SpanRoutine = void (*)();

struct SpanSlotTable {
    SpanRoutine slots[kSpanSlotCount];
};

// Row `set` of the level table: the set's role in polygon mapping and the slot table of each level.
struct SpanLevelRow {
    const char* role;
    const SpanSlotTable* levels[kLevelCount];
};
const SpanLevelRow& SpanLevels(int set);

// The slots, as (set, slot) pairs over both slot tables of every set, that still hold a routine
// that does nothing.
std::vector<std::pair<int, int>> PendingSpanSlots();

} // namespace zephrel
