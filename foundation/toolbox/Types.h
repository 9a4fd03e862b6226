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

// An event of the Toolbox: kind, message, ticks, where (global), modifier keys, then the platform
// fields the client fills: the Win32 window of the event and a sub-kind (5: a size change whose
// message holds the new size). The whole 36-byte record is copied.
struct EventRecord {
    uint16_t what;
    uint32_t message;
    uint32_t when;
    Point where;
    uint16_t modifiers;
    uint16_t platformReserved;
    uint32_t window; // a win32::Hwnd
    int16_t subKind;
    uint16_t platformSpare;
    uint32_t platformData[2];
};
static_assert(sizeof(EventRecord) == 36 && offsetof(EventRecord, modifiers) == 16 &&
                  offsetof(EventRecord, window) == 20 && offsetof(EventRecord, subKind) == 24,
              "natural alignment");

typedef int32_t Size;
typedef void (*ProcPtr)();
