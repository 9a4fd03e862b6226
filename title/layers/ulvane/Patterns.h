// Ulvane's own layers and the backdrop composition over them: the checkerboard, the pattern registry,
// the built-in picture, and pattern cursors that lay rows and spans over a repeating opaque pattern.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "title/layers/ulvane/LayerRecords.h"

// A run of a row as callers describe it: the address of its first pixel, its first column (columns of
// a destination and a source span are numbered alike), its width and the column up to which the
// pattern fills in.
struct PixelSpan {
    uint32_t* first;
    int32_t column;
    int32_t width;
    int32_t extent;
};

namespace ulvane {

// The checkerboard's greys: the top-left and bottom-right 8 × 8 quadrants, then the other two.
inline constexpr uint32_t kCheckerLight = 0xFF7C7C7Cu;
inline constexpr uint32_t kCheckerDark = 0xFF6C6C6Cu;
inline constexpr int32_t kPictureWidth = 768;
inline constexpr int32_t kPictureHeight = 512;

// Makes the library-wide layers (the checkerboard, the registry keys 1 and 3 to 8, and a layer over the
// built-in picture when the module's resource table holds it as resource 1 of type 10 with 768 × 512 ×
// 4 bytes; the table must outlive the layers), and releases them in the reverse order. Load after
// unload makes them again.
void LoadPatterns(const uint8_t* resourceTable);
void UnloadPatterns();

// No reference is added to the layers these answer; null before LoadPatterns.
Lumaret::StubLayer* CheckerboardLayer();
// The registry's layer for key, failing that key 0's, failing that the checkerboard.
Lumaret::StubLayer* PatternLayer(int32_t key);
// A new layer holding a copy of the built-in picture (the caller's), or null.
Lumaret::StubLayer* CopyBuiltInPicture();

// An open whole access on its pattern (one reference), the widths and the pattern origin.
struct PatternCursor {
    LayerAccess access;
    int32_t fullWidth = 0;
    int32_t runWidth = 0;
    int32_t x = 0; // pattern column of the run's first pixel
    int32_t y = 0; // next pattern row
    std::vector<uint32_t> row;
};

// Null for a width <= 0, no pattern (null: the default pattern) or a refused access.
PatternCursor* CreatePatternCursor(int32_t width, Lumaret::StubLayer* pattern);
void DestroyPatternCursor(PatternCursor* cursor);
// Sets x and y; the run width becomes width (the full width for 0), at most the full width.
PatternCursor* SetPatternCursorOrigin(int32_t x, int32_t y, int32_t width, PatternCursor* cursor);
// The source row (null: the destination's) over the pattern into the destination for the run
// width; the next pattern row follows.
void CompositeRowOverPattern(uint32_t* destination, const uint32_t* source, PatternCursor* cursor);
void CompositeSpanOverPattern(const PixelSpan* destination, const PixelSpan* source, PatternCursor* cursor);
// The source (null: the destination) laid over the pattern (null: the default) into the destination,
// phase-locked to the destination's coordinates; 1 once a cursor was made.
int32_t CompositeOverPattern(Lumaret::StubLayer* destination, Lumaret::StubLayer* source,
                             Lumaret::StubLayer* pattern, bool notify);

} // namespace ulvane
