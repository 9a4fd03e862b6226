// Menu item rectangles placed relative to a frame: mapping to and from fractions of it, and to pixels.
#pragma once

#include "dvd/platform/base/geometry/Rectangles.h"

#include <cstdint>

// A relative rectangle gives position and size as fractions of a reference rectangle, so that one
// layout fits frames of any pixel size. These are plain values and functions without state; any
// thread may use them. A reference of width or height 0 is not guarded: the divisions follow IEEE
// arithmetic and give infinite or NaN fractions, which FromCorners turns into a size of 0.

// `relative` in the coordinates of `frame`: corners (F.x + F.width * R.x, F.y + F.height * R.y)
// and (F.x + F.width * (R.x + R.width), F.y + F.height * (R.y + R.height)).
DoubleRect MapFromRelative(const DoubleRect& frame, const DoubleRect& relative);

// `rect` in fractions of `reference`: corners ((S.x - F.x) / F.width, (S.y - F.y) / F.height) and
// ((S.x + S.width - F.x) / F.width, (S.y + S.height - F.y) / F.height).
DoubleRect MapToRelative(const DoubleRect& rect, const DoubleRect& reference);

// `rect` shrunk to at most the size of `reference` and moved inside it, in fractions of
// `reference`. A rectangle larger than the reference comes back as (0, 0, 1, 1).
DoubleRect FitRelative(const DoubleRect& reference, const PixelRect& rect);

// A pixel frame into which relative rectangles are mapped, with the smallest pixel size a mapped
// rectangle may have.
struct RelativeFrame {
    DoubleRect rect;
    int32_t minimumWidth = 0;
    int32_t minimumHeight = 0;

    RelativeFrame(const PixelRect& frame, int32_t minimumWidth, int32_t minimumHeight);

    // `relative` mapped into the frame, raised to the minimum size, and cut to whole pixels: the
    // edges pass through floats and are truncated toward zero (not rounded down), so -2.5 gives
    // -2. Edges beyond the 32-bit range saturate and NaN edges give 0.
    PixelRect ToPixelRect(const DoubleRect& relative) const;
};
