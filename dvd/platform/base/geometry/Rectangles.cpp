// Rectangle, point and span arithmetic of the platform layer.
#include "dvd/platform/base/geometry/Rectangles.h"

#include <algorithm>
#include <limits>

namespace {

// Rectangles and spans are kept as a start and a size, and the functions here build, join, clip,
// centre and move them. Integer sums are taken in 64 bits and brought back into the 32-bit range,
// so extreme coordinates do not wrap. Reversed edges give a size of zero, and a rectangle without
// a positive width and height counts as empty when rectangles are joined or clipped.
constexpr int64_t kInt32Min = std::numeric_limits<int32_t>::min();
constexpr int64_t kInt32Max = std::numeric_limits<int32_t>::max();

int32_t Saturate(int64_t value) {
    return static_cast<int32_t>(std::clamp(value, kInt32Min, kInt32Max));
}

// The difference of two 32-bit values can need 33 bits: from -2147483648 to 2147483647 it is
// 4294967295, which becomes 2147483647. Reversed edges give 0.
int32_t ClampedDifference(int32_t from, int32_t to) {
    return ClampNonNegative(Saturate(int64_t{to} - from));
}

// Clips one dimension, start and length, to a clip dimension; both lengths are positive.
void ClipDimension(int32_t& start, int32_t& length, int32_t clipStart, int32_t clipLength) {
    // Start 10, length 20 clipped to start 15, length 30 ends at min(30, 45) = 30 and becomes
    // start 15, length 15. Without overlap the end lies before the new start, and the length
    // becomes 0.
    const int64_t end = std::min(int64_t{start} + length, int64_t{clipStart} + clipLength);
    const int64_t newStart = std::max(start, clipStart);
    // The new length is at most the old one, so it fits 32 bits.
    start = static_cast<int32_t>(newStart);
    length = static_cast<int32_t>(std::max<int64_t>(end - newStart, 0));
}

} // namespace

int32_t ClampNonNegative(int32_t value) {
    return value >= 0 ? value : 0;
}

// NaN fails the comparison and so becomes 0, here and in the double version.
float ClampNonNegativeFloat(float value) {
    return value >= 0.0f ? value : 0.0f;
}

double ClampNonNegativeDouble(double value) {
    return value >= 0.0 ? value : 0.0;
}

int32_t TruncateToInt32(double value) {
    // Only NaN differs from itself. It is handled first because it would pass both range tests and
    // reach the cast, which is undefined for it.
    if (value != value) {
        return 0;
    }
    if (value >= 2147483648.0) {
        return std::numeric_limits<int32_t>::max();
    }
    // The bound is one below the smallest int because the cast cuts toward zero: -2147483648.5
    // still becomes -2147483648.
    if (value <= -2147483649.0) {
        return std::numeric_limits<int32_t>::min();
    }
    return static_cast<int32_t>(value);
}

void Span::SetStart(int32_t newStart) {
    // The end stays fixed while the start moves: start 10, length 20 moved to 15 gives length 15.
    // This needs the old start, so it comes before the assignment. A start beyond the end gives
    // length 0.
    const int64_t newLength = int64_t{length} + (int64_t{start} - newStart);
    start = newStart;
    length = ClampNonNegative(Saturate(newLength));
}

PixelRect PixelRect::FromEdges(int32_t left, int32_t top, int32_t right, int32_t bottom) {
    return PixelRect{left, top, ClampedDifference(left, right), ClampedDifference(top, bottom)};
}

PixelPoint PixelRect::GetCentre() const {
    // The halves are cut to whole pixels, so a width of 5 puts the centre 2 pixels from the left.
    return PixelPoint{Saturate(int64_t{left} + width / 2), Saturate(int64_t{top} + height / 2)};
}

void PixelRect::Union(const PixelRect& other) {
    // An empty rectangle adds nothing, wherever it lies; otherwise its position would stretch the
    // result.
    if (other.width <= 0 || other.height <= 0) return;
    if (width <= 0 || height <= 0) {
        *this = other;
        return;
    }
    const int64_t l = std::min(left, other.left), t = std::min(top, other.top);
    // The joined size can exceed 32 bits: from -2000000000 to 2000000000 it is 4000000000. It is
    // then capped while the left and top edges stay exact.
    const int64_t r = std::max(int64_t(left) + width, int64_t(other.left) + other.width);
    const int64_t b = std::max(int64_t(top) + height, int64_t(other.top) + other.height);
    *this = PixelRect{int32_t(l), int32_t(t),
                      int32_t(std::min<int64_t>(r - l, std::numeric_limits<int32_t>::max())),
                      int32_t(std::min<int64_t>(b - t, std::numeric_limits<int32_t>::max()))};
}

void DoubleRect::Union(const DoubleRect& other) {
    if (other.width <= 0 || other.height <= 0) return;
    if (width <= 0 || height <= 0) {
        *this = other;
        return;
    }
    *this = FromEdges(std::min(x, other.x), std::min(y, other.y), std::max(x + width, other.x + other.width),
                      std::max(y + height, other.y + other.height));
}

bool DoubleRect::Intersects(const DoubleRect& obstacle, const DoubleRect& area) {
    // The edges are treated differently: for an area from 0 to 10, an obstacle that starts at 10
    // does not count, but one that ends at 0 does. Swapping the arguments can therefore change the
    // answer.
    return obstacle.x < area.x + area.width && obstacle.y < area.y + area.height &&
           obstacle.x + obstacle.width >= area.x && obstacle.y + obstacle.height >= area.y;
}

void PixelRect::Intersect(const PixelRect& clip) {
    // An empty clip hands over its own position too, while an empty rectangle under a real clip
    // keeps its position. ClipDimension runs only when all the lengths are positive, as it
    // requires.
    if (clip.width <= 0 || clip.height <= 0) {
        *this = clip;
    } else if (width > 0 && height > 0) {
        ClipDimension(left, width, clip.left, clip.width);
        ClipDimension(top, height, clip.top, clip.height);
    }
    width = ClampNonNegative(width);
    height = ClampNonNegative(height);
}

DoublePoint DoublePoint::Difference(const DoublePoint& first, const DoublePoint& second) {
    return DoublePoint{first.x - second.x, first.y - second.y};
}

DoublePoint operator+(const DoublePoint& a, const DoublePoint& b) {
    return DoublePoint{a.x + b.x, a.y + b.y};
}

DoublePoint operator*(const DoublePoint& a, const DoublePoint& b) {
    return DoublePoint{a.x * b.x, a.y * b.y};
}

DoubleRect DoubleRect::FromEdges(double left, double top, double right, double bottom) {
    return DoubleRect{left, top, ClampNonNegativeDouble(right - left), ClampNonNegativeDouble(bottom - top)};
}

DoubleRect DoubleRect::FromPixelRect(const PixelRect& rect) {
    return DoubleRect{static_cast<double>(rect.left), static_cast<double>(rect.top),
                      ClampNonNegativeDouble(rect.width), ClampNonNegativeDouble(rect.height)};
}

DoubleRect DoubleRect::FromCorners(const DoublePoint& topLeft, const DoublePoint& bottomRight) {
    return FromEdges(topLeft.x, topLeft.y, bottomRight.x, bottomRight.y);
}

DoublePoint DoubleRect::GetCentre() const {
    return DoublePoint{x + width * 0.5, y + height * 0.5};
}

DoublePoint DoubleRect::BottomRight() const {
    return DoublePoint{x + width, y + height};
}

void DoubleRect::SetSize(const DoublePoint& size) {
    width = ClampNonNegativeDouble(size.x);
    height = ClampNonNegativeDouble(size.y);
}

DoublePoint DoubleRect::NormalisePoint(const PixelPoint& point) const {
    // The result is a fraction of the rectangle, so its size must not be zero: with x 100 and
    // width 200, the point 150 gives 0.25. Points outside give values below 0 or above 1.
    return DoublePoint{(point.x - x) / width, (point.y - y) / height};
}

DoublePoint DoubleRect::NormalisePointClamped(const PixelPoint& point) const {
    const DoublePoint fraction = NormalisePoint(point);
    // Only the lower side is limited; a point beyond the right or bottom edge keeps its fraction
    // above 1.
    return DoublePoint{ClampNonNegativeDouble(fraction.x), ClampNonNegativeDouble(fraction.y)};
}

bool DoubleRect::KeepInside(PixelRect& rect) const {
    bool moved = false;
    int32_t newLeft = rect.left;
    int32_t newTop = rect.top;
    // Integer coordinates are exact in doubles, so the tests compare without rounding.
    if (newLeft < x) {
        newLeft = TruncateToInt32(x);
        moved = true;
    }
    if (newTop < y) {
        newTop = TruncateToInt32(y);
        moved = true;
    }
    // This test uses the already corrected left edge and has the last word. With an area from 0 to
    // 100, a rectangle at -10 of width 120 first moves to 0 and then to -20, so one that is too
    // wide ends flush right. The size is never changed.
    if (static_cast<double>(newLeft) + rect.width > x + width) {
        newLeft = TruncateToInt32(x + width - rect.width);
        moved = true;
    }
    if (static_cast<double>(newTop) + rect.height > y + height) {
        newTop = TruncateToInt32(y + height - rect.height);
        moved = true;
    }
    if (moved) {
        rect.left = newLeft;
        rect.top = newTop;
    }
    return moved;
}

FloatRect& FloatRect::Assign(float left, float top, float right, float bottom) {
    x = left;
    y = top;
    width = ClampNonNegativeFloat(right - left);
    height = ClampNonNegativeFloat(bottom - top);
    return *this;
}

FloatRect FloatRect::FromEdges(float left, float top, float right, float bottom) {
    FloatRect rect;
    return rect.Assign(left, top, right, bottom);
}
