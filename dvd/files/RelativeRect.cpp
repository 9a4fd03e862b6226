// Mapping of menu item rectangles between frame coordinates, fractions of a frame and pixels.
#include "dvd/files/RelativeRect.h"

#include <cmath>
#include <limits>

namespace {

// A double narrowed to a float. A finite value beyond the float range becomes an infinity of its
// sign and a NaN stays NaN, where C++ leaves the out-of-range conversion undefined.
float NarrowToFloat(double value) {
    constexpr double kMax = std::numeric_limits<float>::max();
    if (std::isnan(value)) {
        return std::numeric_limits<float>::quiet_NaN();
    }
    if (value > kMax) {
        return std::numeric_limits<float>::infinity();
    }
    if (value < -kMax) {
        return -std::numeric_limits<float>::infinity();
    }
    return static_cast<float>(value);
}

} // namespace

DoubleRect MapFromRelative(const DoubleRect& frame, const DoubleRect& relative) {
    const DoublePoint topLeft{frame.x + frame.width * relative.x, frame.y + frame.height * relative.y};
    const DoublePoint bottomRight{frame.x + frame.width * (relative.x + relative.width),
                                  frame.y + frame.height * (relative.y + relative.height)};
    return DoubleRect::FromCorners(topLeft, bottomRight);
}

DoubleRect MapToRelative(const DoubleRect& rect, const DoubleRect& reference) {
    const DoublePoint topLeft{(rect.x - reference.x) / reference.width,
                              (rect.y - reference.y) / reference.height};
    const DoublePoint bottomRight{(rect.x + rect.width - reference.x) / reference.width,
                                  (rect.y + rect.height - reference.y) / reference.height};
    return DoubleRect::FromCorners(topLeft, bottomRight);
}

DoubleRect FitRelative(const DoubleRect& reference, const PixelRect& rect) {
    DoubleRect fitted = DoubleRect::FromPixelRect(rect);

    DoublePoint size{fitted.width, fitted.height};
    bool resized = false;
    if (size.x > reference.width) {
        size.x = reference.width;
        resized = true;
    }
    if (size.y > reference.height) {
        size.y = reference.height;
        resized = true;
    }
    if (resized) {
        fitted.SetSize(size);
    }

    DoublePoint position{fitted.x, fitted.y};
    bool moved = false;
    if (position.x < reference.x) {
        position.x = reference.x;
        moved = true;
    }
    if (position.y < reference.y) {
        position.y = reference.y;
        moved = true;
    }
    if (position.x + size.x > reference.x + reference.width) {
        position.x = reference.x + reference.width - size.x;
        moved = true;
    }
    if (position.y + size.y > reference.y + reference.height) {
        position.y = reference.y + reference.height - size.y;
        moved = true;
    }
    if (moved) {
        fitted.x = position.x;
        fitted.y = position.y;
    }
    return MapToRelative(fitted, reference);
}

RelativeFrame::RelativeFrame(const PixelRect& frame, int32_t minimumWidth, int32_t minimumHeight)
    : rect(DoubleRect::FromPixelRect(frame)), minimumWidth(minimumWidth), minimumHeight(minimumHeight) {}

PixelRect RelativeFrame::ToPixelRect(const DoubleRect& relative) const {
    DoubleRect mapped = MapFromRelative(rect, relative);
    if (mapped.width < minimumWidth) {
        mapped.width = minimumWidth;
    }
    if (mapped.height < minimumHeight) {
        mapped.height = minimumHeight;
    }
    const FloatRect edges =
        FloatRect::FromEdges(NarrowToFloat(mapped.x), NarrowToFloat(mapped.y),
                             NarrowToFloat(mapped.x + mapped.width), NarrowToFloat(mapped.y + mapped.height));
    return PixelRect::FromEdges(TruncateToInt32(edges.x), TruncateToInt32(edges.y),
                                TruncateToInt32(edges.x + edges.width),
                                TruncateToInt32(edges.y + edges.height));
}
