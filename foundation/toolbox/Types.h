// Toolbox types the emulation's managers share beyond the frame's (foundation/frame/Export.h).
#pragma once

#include "foundation/frame/Export.h"

#include <cstddef>

// A point: v, h in memory, so that by value it is one 32-bit word with v in the low half and h in
// the high half (little-endian), as the interface passes it.
struct Point {
    int16_t v;
    int16_t h;
};
static_assert(sizeof(Point) == 4 && alignof(Point) <= 4, "a Point travels as one 32-bit word");

// An event of the Toolbox: kind, message, ticks, where (global), modifier keys.
struct EventRecord {
    uint16_t what;
    uint32_t message;
    uint32_t when;
    Point where;
    uint16_t modifiers;
};
static_assert(sizeof(EventRecord) == 20 && offsetof(EventRecord, modifiers) == 16, "natural alignment");

typedef int32_t Size;
typedef void (*ProcPtr)();
