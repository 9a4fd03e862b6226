// Pixel geometry of menu items: the frame mapping, selection handles, hit areas and extents.
#pragma once

#include <cstdint>

#include "dvd/files/RelativeRect.h"
#include "dvd/platform/base/geometry/Rectangles.h"
#include "dvd/vocabulary/MenuCommonKeys.h"

namespace MenuCore {

// The selection handles of an item, by id. Each handle is a MenuHandleSize square inside the
// item's pixel rectangle; 0 means no handle.
enum MenuHandleId : int32_t {
    kHandleNone = 0,
    kHandleTopLeft = 1,
    kHandleTopMiddle = 2,
    kHandleTopRight = 3,
    kHandleRightMiddle = 4,
    kHandleBottomRight = 5,
    kHandleBottomMiddle = 6,
    kHandleBottomLeft = 7,
    kHandleLeftMiddle = 8,
    kHandleCentre = 9,
};

// One selection handle: its pixel square and its id.
struct HitArea {
    PixelRect rect;
    int32_t handle = kHandleNone;

    bool operator==(const HitArea&) const = default;
};

// The mapping between a pixel frame and fractions of it, with the smallest pixel size a mapped
// rectangle may have. Built on RelativeFrame and FitRelative; a frame of width or height 0 gives
// infinite or NaN fractions (the engine never sets one), which the saturating conversions turn
// into defined pixel rectangles.
class MenuFrameMapping {
public:
    MenuFrameMapping(const PixelRect& frame, const PixelSize& minimum);
    // The current menu frame (GetDefaultFrameRect) with the minimum item size.
    static MenuFrameMapping Current();

    // ((x - left) / width, (y - top) / height).
    DoublePoint ToRelativePoint(int32_t x, int32_t y) const;
    // The same formula on a size, each fraction below 0 (or NaN) becoming 0.
    DoublePoint ToRelativeSize(int32_t width, int32_t height) const;
    // Mapped into the frame, raised to the minimum size, edges through single precision truncated
    // toward zero; out-of-range edges saturate and NaN edges give 0.
    PixelRect ToPixelRect(const DoubleRect& relative) const;
    // In fractions of the frame after limiting its size to the frame's and moving it inside (the
    // minimum size is not applied).
    DoubleRect FromPixelRect(const PixelRect& rect) const;
    // Moves `rect` inside the frame, keeping its size: left, top, then right and bottom edges.
    // True when anything changed.
    bool ClampInto(PixelRect& rect) const;

    const DoubleRect& GetFrame() const noexcept { return frame_.rect; }

private:
    RelativeFrame frame_;
};

// The handle square of the id for an item's pixel rectangle; the empty rectangle for an unknown
// id. Halves truncate toward zero; sums that leave 32 bits saturate.
PixelRect GetHandleRect(const PixelRect& item, int32_t handle);

// Whether (x, y) lies in the rectangle: 0 <= x - left < width and 0 <= y - top < height, so the
// right and bottom edges are outside.
bool RectContainsPoint(const PixelRect& rect, int32_t x, int32_t y);

// Widens `extent` to hold `part`: a part of width or height 0 or less is ignored, the first
// non-empty part is taken as it is (`extent` empty), later ones give the smallest rectangle holding
// both. Edges beyond 32 bits saturate.
void AddToExtent(PixelRect& extent, const PixelRect& part);

} // namespace MenuCore
