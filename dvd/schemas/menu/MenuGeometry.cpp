// Pixel geometry of menu items: the frame mapping, selection handles, hit areas and extents.
#include "dvd/schemas/menu/MenuGeometry.h"

#include <algorithm>
#include <limits>

namespace {

// A 64-bit sum narrowed to 32 bits, saturating at either end.
int32_t SaturateToInt32(int64_t value) {
    // The range is tested before the cast because a plain cast keeps just the low 32 bits:
    // 2147483648 would come out as -2147483648.
    if (value > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
    if (value < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(value);
}

} // namespace

namespace MenuCore {

MenuFrameMapping::MenuFrameMapping(const PixelRect& frame, const PixelSize& minimum)
    : frame_(frame, minimum.width, minimum.height) {}

MenuFrameMapping MenuFrameMapping::Current() {
    return MenuFrameMapping(GetDefaultFrameRect(), MenuItemMinSize);
}

DoublePoint MenuFrameMapping::ToRelativePoint(int32_t x, int32_t y) const {
    return frame_.rect.NormalisePoint(PixelPoint{x, y});
}

DoublePoint MenuFrameMapping::ToRelativeSize(int32_t width, int32_t height) const {
    return frame_.rect.NormalisePointClamped(PixelPoint{width, height});
}

PixelRect MenuFrameMapping::ToPixelRect(const DoubleRect& relative) const {
    return frame_.ToPixelRect(relative);
}

DoubleRect MenuFrameMapping::FromPixelRect(const PixelRect& rect) const {
    return FitRelative(frame_.rect, rect);
}

bool MenuFrameMapping::ClampInto(PixelRect& rect) const {
    return frame_.rect.KeepInside(rect);
}

PixelRect GetHandleRect(const PixelRect& item, int32_t handle) {
    // Everything is widened to 64 bits first, so sums such as 2 * x + w cannot overflow for any
    // 32-bit rectangle. Narrowing happens once, in the return statement.
    const int64_t x = item.left;
    const int64_t y = item.top;
    const int64_t w = item.width;
    const int64_t h = item.height;
    const int64_t side = MenuHandleSize.width;
    const int64_t half = side / 2;
    int64_t left = 0;
    int64_t top = 0;
    switch (handle) {
    case kHandleTopLeft:
        left = x, top = y;
        break;
    case kHandleTopMiddle:
        left = (2 * x + w) / 2 - half, top = y;
        break;
    case kHandleTopRight:
        left = x + w - side, top = y;
        break;
    case kHandleRightMiddle:
        left = x + w - side, top = (2 * y + h) / 2 - half;
        break;
    case kHandleBottomRight:
        left = x + w - side, top = y + h - side;
        break;
    case kHandleBottomMiddle:
        left = (2 * x + w) / 2 - half, top = y + h - side;
        break;
    case kHandleBottomLeft:
        left = x, top = y + h - side;
        break;
    case kHandleLeftMiddle:
        left = x, top = (2 * y + h) / 2 - half;
        break;
    case kHandleCentre:
        // The centre halves the width before adding x, while the edge middles halve 2 * x + w. For
        // x = -10 and w = 5 that gives -8 here and -7 there, before `half` is taken off.
        left = x + w / 2 - half, top = y + h / 2 - half;
        break;
    default:
        // kHandleNone ends here too.
        return PixelRect{};
    }
    return PixelRect{SaturateToInt32(left), SaturateToInt32(top), MenuHandleSize.width,
                     MenuHandleSize.height};
}

bool RectContainsPoint(const PixelRect& rect, int32_t x, int32_t y) {
    // The difference is taken in 64 bits, since x = 2147483647 with left = -1 gives 2147483648. A
    // width or height of 0 or less holds no point, because both comparisons cannot be true at
    // once.
    const int64_t dx = static_cast<int64_t>(x) - rect.left;
    const int64_t dy = static_cast<int64_t>(y) - rect.top;
    return dx >= 0 && dx < rect.width && dy >= 0 && dy < rect.height;
}

void AddToExtent(PixelRect& extent, const PixelRect& part) {
    if (part.width <= 0 || part.height <= 0) return;
    // An empty extent must not join the union, or its corner would count: an empty one at (0, 0)
    // would stretch a part (100, 50, 20, 10) to (0, 0, 120, 60).
    if (extent.width <= 0 || extent.height <= 0) {
        extent = part;
        return;
    }
    // The union is built from edges, not sizes. (10, 10, 20, 20) with (25, 5, 10, 10) gives left
    // 10, top 5, right 35 and bottom 30, so the result is (10, 5, 25, 25).
    const int64_t left = std::min<int64_t>(extent.left, part.left);
    const int64_t top = std::min<int64_t>(extent.top, part.top);
    const int64_t right = std::max<int64_t>(static_cast<int64_t>(extent.left) + extent.width,
                                            static_cast<int64_t>(part.left) + part.width);
    const int64_t bottom = std::max<int64_t>(static_cast<int64_t>(extent.top) + extent.height,
                                             static_cast<int64_t>(part.top) + part.height);
    extent = PixelRect{SaturateToInt32(left), SaturateToInt32(top), SaturateToInt32(right - left),
                       SaturateToInt32(bottom - top)};
}

} // namespace MenuCore
