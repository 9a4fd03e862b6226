// Cursors of the user-interface stand-in: cursors made from AND and XOR planes, read from a module's
// cursor resources or from animated cursor files (RIFF "ACON"), whose planes and frames tests can
// read, and the cursor display counter.
#pragma once

#include "outside/win32-ui/Windows.h"
#include "outside/win32/LastError.h"

#include <cstdint>
#include <vector>

namespace win32 {

// A cursor of width x height pixels from two planes of 1-bit rows, each row a whole number of 16-bit
// words, leftmost pixel in the most significant bit. Null for a size of 0 or below or null planes.
HCursor CreateCursor(HInstance instance, int32_t xHotSpot, int32_t yHotSpot, int32_t width, int32_t height,
                     const void* andPlane, const void* xorPlane);
// Destroys a cursor made by CreateCursor, LoadCursorFromFileA or CreateIconFromResourceEx; false for
// system cursors, module cursors and handles that are no cursor.
bool DestroyCursor(HCursor cursor);
// An animated cursor file: "RIFF", its size, "ACON", then chunks of an id, a size and the data
// padded to even; an "anih" chunk of 36 bytes (size, frames, steps, width, height, bits, planes,
// rate, flags) and a "LIST" of type "fram" with one "icon" chunk per frame. Null with the last
// error for a missing file, and with kErrorInvalidData for a chunk or count that runs past the data
// or a missing header or frame.
HCursor LoadCursorFromFileA(const char* path);
// A cursor or icon from resource bytes: here the animated cursor form above (version 0x30000);
// null for other bytes.
inline constexpr uint32_t kLrDefaultColor = 0;
HCursor CreateIconFromResourceEx(const uint8_t* bytes, uint32_t size, bool icon, uint32_t version,
                                 int32_t width, int32_t height, uint32_t flags);
// The cursor resource (numeric type 1) of a module: the hot spot (x, y as u16) and a 1-bit DIB of
// twice the cursor's height, its XOR rows and then its AND rows, bottom row first. The same handle
// on every call; null when the module has none or its data is cut short. LoadCursorA calls it for an
// instance other than 0.
HCursor LoadModuleCursor(HInstance instance, uintptr_t name);

// What a made cursor holds: planes top row first with rows of whole 16-bit words.
struct CursorImage {
    int32_t xHotSpot = 0;
    int32_t yHotSpot = 0;
    int32_t width = 0;
    int32_t height = 0;
    std::vector<uint8_t> andPlane;
    std::vector<uint8_t> xorPlane;
    uint32_t frames = 0; // animated cursors: the frames of the file
};
bool CursorImageForTesting(HCursor cursor, CursorImage* image);
// Cursors made and not destroyed, for tests of ownership.
size_t LiveCursorsForTesting();

// Adds one (show) or takes one away from the display counter (0 at start; the cursor shows while it
// is 0 or above) and answers the new count.
int32_t ShowCursor(bool show);

} // namespace win32
