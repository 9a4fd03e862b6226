// Frames of three one-pixel lines with an optional fill, and squares centred on a layout point.
#include "title/editing/tools/RectangleAdornments.h"

#include <algorithm>
#include <cmath>

#include "title/editing/tools/AdornmentManager.h"

namespace Lumaret::Implementation {

namespace {

// Keeps one rectangle in layout units and in display pixels, with state bits telling which of the
// two is current, and paints the frame row by row from the display one. A rectangle set in layout
// units is converted at once. The centred square only clears the bits when its centre, size or
// scale changes and is rebuilt in Update, so until Update runs the old display rectangle is still
// the one drawn. Extents and painting read the same display rectangle and must cover the same
// pixels.
const char* const kRectangleColourNames[] = {"inner colour", "colour", "outer colour"};
constexpr int32_t kFrameDepth = 3;

// Display coordinates beyond this are not drawn: their rows and columns would not fit in 32 bits.
constexpr double kPixelLimit = 1 << 30;

// Both corners are tested because DrawSpan converts both to int32_t, and converting a double that
// does not fit is undefined.
bool Drawable(const Rect& r) {
    return IsFinite(r) && std::fabs(r.x) < kPixelLimit && std::fabs(r.y) < kPixelLimit &&
           std::fabs(r.x + r.width) < kPixelLimit && std::fabs(r.y + r.height) < kPixelLimit;
}

} // namespace

BasicRectangle::BasicRectangle(const char* const* pathFirst, const char* const* pathLast)
    : MultiColourPreferenceAdornment(pathFirst, pathLast, std::begin(kRectangleColourNames),
                                     std::end(kRectangleColourNames)) {}

void BasicRectangle::SetLayoutRect(const Rect& rect) {
    layoutRect_ = rect;
    geometryState_ = kLayoutValid;
    Synchronise();
}

// With exactly one bit set the other rectangle is derived; with both set only the redraw is
// requested, and with none nothing happens. Without an owner the two coordinate systems are taken
// as equal.
void BasicRectangle::Synchronise() {
    AdornmentDrawingManager* const owner = GetOwner();
    if (geometryState_ == kLayoutValid) {
        displayRect_ = SnapRectOutward(owner != nullptr ? owner->ToDisplayRect(layoutRect_) : layoutRect_);
        geometryState_ |= kDisplayValid;
    } else if (geometryState_ == kDisplayValid) {
        layoutRect_ = owner != nullptr ? owner->ToLayoutRect(displayRect_) : displayRect_;
        geometryState_ |= kLayoutValid;
    }
    if ((geometryState_ & kDisplayValid) != 0) RequestRedraw();
}

void BasicRectangle::SetScale(double, double) {
    if (geometryState_ != (kLayoutValid | kDisplayValid)) return;
    // Dropping the display bit makes Synchronise derive the pixels again from the layout
    // rectangle. The owner does the conversion, so it must already work with the new scale.
    geometryState_ = kLayoutValid;
    Synchronise();
}

bool BasicRectangle::AddDisplayExtent(std::vector<Rect>& rects) {
    if (!IsVisible() || IsDegenerateSize(displayRect_) || !Drawable(displayRect_)) return true;
    // Both edge lines are painted, hence the extra pixel: x 10 and width 20 cover columns 10 to
    // 30, which is 21.
    const Rect e{displayRect_.x, displayRect_.y, displayRect_.width + 1, displayRect_.height + 1};
    if ((GetColour("colour") >> 24) != 0) {
        rects.push_back(e);
        return true;
    }
    // Without a fill only the frame is reported. A 21 by 11 extent at y 20 gives strips for rows
    // 20 to 22 and 28 to 30, and side strips of height 5 from row 23, so no pixel is reported
    // twice.
    const double d = kFrameDepth;
    rects.push_back({e.x, e.y, e.width, d});
    rects.push_back({e.x, e.y + e.height - d, e.width, d});
    rects.push_back({e.x, e.y + d, d, e.height - 2 * d});
    rects.push_back({e.x + e.width - d, e.y + d, d, e.height - 2 * d});
    return true;
}

void BasicRectangle::DrawSpan(uint32_t* pixels, int32_t x, int32_t count, int32_t y) {
    if (count <= 0 || !Drawable(displayRect_)) return;
    const int32_t top = static_cast<int32_t>(displayRect_.y);
    const int32_t bottom = static_cast<int32_t>(displayRect_.y + displayRect_.height);
    const int32_t left = static_cast<int32_t>(displayRect_.x);
    const int32_t right = static_cast<int32_t>(displayRect_.x + displayRect_.width);
    const uint32_t outer = GetColour("outer colour");
    const uint32_t inner = GetColour("inner colour");
    const uint32_t fill = GetColour("colour");
    const int64_t spanLast = int64_t{x} + count - 1;
    // Paints columns from to to (inclusive) of the frame, where they fall inside the span.
    const auto paint = [&](int64_t from, int64_t to, uint32_t colour) {
        // Clipping to the span keeps the index c - x inside the buffer; a range with from above to
        // paints nothing.
        const int64_t first = std::max<int64_t>(from, x);
        const int64_t last = std::min<int64_t>(to, spanLast);
        for (int64_t c = first; c <= last; ++c) pixels[c - x] = colour;
    };
    const int64_t row = y;
    // Rows are matched from the edge inwards, so in a low rectangle the outer line wins. The extra
    // top and bottom comparisons below stop rows outside a very low rectangle from matching.
    if (row == top || row == bottom) {
        paint(left, right, outer);
    } else if ((row == top + 1 || row == bottom - 1) && top + 1 <= bottom - 1) {
        paint(left, left, outer);
        paint(int64_t{left} + 1, int64_t{right} - 1, inner);
        paint(right, right, outer);
    } else if ((row == top + 2 || row == bottom - 2) && top + 2 <= bottom - 2) {
        paint(left, left, outer);
        paint(int64_t{left} + 1, int64_t{left} + 1, inner);
        paint(int64_t{left} + 2, int64_t{right} - 2, outer);
        paint(int64_t{right} - 1, int64_t{right} - 1, inner);
        paint(right, right, outer);
    } else if (row > top + 2 && row < bottom - 2) {
        paint(left, left, outer);
        paint(int64_t{left} + 1, int64_t{left} + 1, inner);
        paint(int64_t{left} + 2, int64_t{left} + 2, outer);
        if ((fill >> 24) != 0) paint(int64_t{left} + 3, int64_t{right} - 3, fill);
        paint(int64_t{right} - 2, int64_t{right} - 2, outer);
        paint(int64_t{right} - 1, int64_t{right} - 1, inner);
        paint(right, right, outer);
    }
}

PrettyCenteredRectangle::PrettyCenteredRectangle(const char* const* pathFirst, const char* const* pathLast)
    : BasicRectangle(pathFirst, pathLast) {}

void PrettyCenteredRectangle::Invalidated() {
    SetGeometryState(0);
    RequestRedraw();
}

void PrettyCenteredRectangle::SetCentre(const Point& centre) {
    if (NearlyEqual(centre, centre_)) return;
    centre_ = centre;
    Invalidated();
}

void PrettyCenteredRectangle::SetHalfSize(int32_t halfSize) {
    if (halfSize == halfSize_) return;
    halfSize_ = halfSize;
    Invalidated();
}

void PrettyCenteredRectangle::SetScale(double, double) {
    Invalidated();
}

void PrettyCenteredRectangle::Update() {
    if ((GeometryState() & kDisplayValid) == 0) {
        AdornmentDrawingManager* const owner = GetOwner();
        const Point c = owner != nullptr ? owner->ToDisplayPoint(centre_.x, centre_.y) : centre_;
        const double h = halfSize_;
        // A centre at 100 with half size 4 gives 96 to 104, nine painted columns with 100 in the
        // middle.
        SetDisplayRect(SnapRectOutward({c.x - h, c.y - h, 2 * h, 2 * h}));
        // Only the display bit may be set here, or Synchronise would leave the old layout
        // rectangle in place.
        SetGeometryState(kDisplayValid);
        Synchronise();
    }
    BasicRectangle::Update();
}

} // namespace Lumaret::Implementation
