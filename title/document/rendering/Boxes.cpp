// Box arithmetic and the clearing of layer areas.
#include "title/document/rendering/Boxes.h"

#include <algorithm>
#include <cmath>

#include "title/document/model/ChangeScopes.h"
#include "title/document/model/Layout.h"
#include "title/document/rendering/GraphicPaths.h"
#include "title/document/rendering/ObjectBounds.h"

namespace restrel {

// Computes with boxes held as corners, as position and size, or as four points, and clears pixel
// rectangles of Ulvane layers. The functions keep no state between calls. The emptiness tests
// steer much of the rest: a box thinner than kBoxEpsilon, or one turned inside out, counts as
// empty, and growth, union, overlap and subtraction branch on that. Clearing runs from
// ClearLayerOutside through SubtractSizeBox and ClearLayerBox to a clipped view of the layer,
// whose rows ForEachLayerRow hands to the clear routine between the begin and end of a layer
// access.
bool IsEmptyBox(const Bounds& box) {
    return box.right - box.left < kBoxEpsilon || box.bottom - box.top < kBoxEpsilon;
}

bool IsEmptySizeBox(const SizeBox& box) {
    return box.w < kBoxEpsilon || box.h < kBoxEpsilon;
}

void ClearBox(Bounds& box) {
    box = Bounds{};
}

// The tolerance keeps rounding noise from counting as a change when the chain flow compares line
// snapshots taken before and after it.
bool BoxesEqual(const Bounds& a, const Bounds& b) {
    return std::fabs(a.left - b.left) < kBoxEpsilon && std::fabs(a.top - b.top) < kBoxEpsilon &&
           std::fabs(a.right - b.right) < kBoxEpsilon && std::fabs(a.bottom - b.bottom) < kBoxEpsilon;
}

SizeBox SizeBoxFromCorners(const Bounds& box) {
    return SizeBox{box.left, box.top, box.right - box.left, box.bottom - box.top};
}

SizeBox SnapBoxToPixels(const SizeBox& box) {
    if (IsEmptySizeBox(box)) return box;
    const double x = std::floor(box.x);
    const double y = std::floor(box.y);
    // The right and bottom edges are rounded up, not the extents: x 1.6 with w 1.0 ends at 2.6 and
    // becomes x 1, w 2, where rounding the width alone would give 1 and lose the last pixel.
    return SizeBox{x, y, std::ceil(box.x + box.w) - x, std::ceil(box.y + box.h) - y};
}

void GrowBoxBy(Bounds& box, double l, double t, double r, double b) {
    box.left -= l;
    box.top -= t;
    box.right += r;
    box.bottom += b;
}

void GrowBox(Bounds& box, double l, double t, double r, double b) {
    // A cleared box grown by margins would become a real box around (0, 0) and pull later unions
    // towards the origin.
    if (!IsEmptyBox(box)) GrowBoxBy(box, l, t, r, b);
}

void GrowBoxForPixel(Bounds& box, double x) {
    const double side = std::ceil(x);
    GrowBox(box, side, 1.0, side, 1.0);
}

Bounds UnionBoxesPlain(const Bounds& a, const Bounds& b) {
    return Bounds{std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
                  std::max(a.bottom, b.bottom)};
}

Bounds UnionBoxes(const Bounds& a, const Bounds& b) {
    // When both are empty, b comes back as it is, so the result can be an empty box with
    // coordinates other than 0.
    if (IsEmptyBox(a)) return b;
    if (IsEmptyBox(b)) return a;
    return UnionBoxesPlain(a, b);
}

Bounds IntersectBoxes(const Bounds& a, const Bounds& b) {
    if (IsEmptyBox(a) || IsEmptyBox(b)) return Bounds{};
    Bounds r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
             std::min(a.bottom, b.bottom)};
    // Each axis collapses by itself: boxes apart in x but sharing rows give left and right 0 with
    // top and bottom kept, which still tests as empty. Boxes that only touch collapse too, so
    // BoxesMeet is false for them.
    if (r.right <= r.left) r.left = r.right = 0.0;
    if (r.bottom <= r.top) r.top = r.bottom = 0.0;
    return r;
}

bool BoxesMeet(const Bounds& a, const Bounds& b) {
    return !IsEmptyBox(a) && !IsEmptyBox(b) && !IsEmptyBox(IntersectBoxes(a, b));
}

SizeBox IntersectSizeBoxes(const SizeBox& a, const SizeBox& b) {
    if (IsEmptySizeBox(a) || IsEmptySizeBox(b)) return SizeBox{};
    const double x0 = std::max(a.x, b.x);
    const double y0 = std::max(a.y, b.y);
    const double x1 = std::min(a.x + a.w, b.x + b.w);
    const double y1 = std::min(a.y + a.h, b.y + b.h);
    const SizeBox r{x0, y0, x1 - x0, y1 - y0};
    return IsEmptySizeBox(r) ? SizeBox{} : r;
}

bool SizeBoxesOverlap(const SizeBox& a, const SizeBox& b) {
    return !IsEmptySizeBox(IntersectSizeBoxes(a, b));
}

bool SubtractSizeBox(const SizeBox& a, const SizeBox& b, std::array<SizeBox, 4>& parts) {
    parts = {};
    if (!SizeBoxesOverlap(a, b)) return false;
    const double aRight = a.x + a.w, aBottom = a.y + a.h;
    const double bRight = b.x + b.w, bBottom = b.y + b.h;
    // For a = (0, 0, 10, 10) and b = (4, 4, 2, 2) the bands are (0, 0, 10, 4), (0, 6, 10, 4), (0,
    // 4, 4, 2) and (6, 4, 4, 2): 96 units of area, the 100 of a less the 4 of b, with no overlap
    // among them.
    const std::array<SizeBox, 4> bands = {
        SizeBox{a.x, a.y, a.w, b.y - a.y}, SizeBox{a.x, bBottom, a.w, aBottom - bBottom},
        SizeBox{a.x, b.y, b.x - a.x, b.h}, SizeBox{bRight, b.y, aRight - bRight, b.h}};
    // Where b reaches past an edge of a, that band has a negative extent and the intersection
    // zeroes it. If b covers a, four empty boxes come back with true, unlike the false for no
    // overlap.
    for (size_t i = 0; i < bands.size(); ++i) parts[i] = IntersectSizeBoxes(bands[i], a);
    return true;
}

Quad BoxToQuad(const Bounds& box) {
    return Quad{Point2{box.left, box.top}, Point2{box.right, box.top}, Point2{box.right, box.bottom},
                Point2{box.left, box.bottom}};
}

// Exact only while the corners still stand in their unturned places. After a half turn the first
// corner lies at the bottom right and the result is inside out, which is why RotatedBoxBounds goes
// through the corners instead.
Bounds QuadToBox(const Quad& q) {
    return Bounds{std::min(q[0].x, q[3].x), std::min(q[0].y, q[1].y), std::max(q[1].x, q[2].x),
                  std::max(q[3].y, q[2].y)};
}

void RotatedBoxBounds(Point2 centre, double degrees, double aspect, Bounds& box) {
    if (std::fabs(degrees) <= kBoxEpsilon) return;
    Quad quad = BoxToQuad(box);
    for (Point2& p : quad) RotatePointAbout(p, centre, -degrees * kDegreesToRadians, aspect);
    // Starts from a corner, not from zeros, which would draw the origin into the result. The plain
    // union is needed because a single point is an empty box, which UnionBoxes would pass over.
    box = Bounds{quad[0].x, quad[0].y, quad[0].x, quad[0].y};
    for (const Point2& p : quad) box = UnionBoxesPlain(box, Bounds{p.x, p.y, p.x, p.y});
}

// The angle is applied with the sign given, whereas RotatedBoxBounds takes degrees and negates
// them.
void RotatePoints(std::vector<Point2>& points, Point2 centre, double radians, double aspect) {
    if (std::fabs(radians) <= kBoxEpsilon) return;
    for (Point2& p : points) RotatePointAbout(p, centre, radians, aspect);
}

void TurnFrameOrigin(Bounds& box, Point2 pivot, double radians, double aspect) {
    Point2 origin{box.left, box.top};
    RotatePointAbout(origin, pivot, radians, aspect);
    box = Bounds{origin.x, origin.y, origin.x + (box.right - box.left), origin.y + (box.bottom - box.top)};
}

void TurnVerticalFrameOrigin(Bounds& box, Point2 pivot, double radians, double aspect) {
    Point2 origin{box.left, box.top};
    RotatePointAbout(origin, pivot, radians, aspect);
    const double width = box.right - box.left, height = box.bottom - box.top;
    // With aspect 0.5, a box 10 wide and 40 high becomes 20 wide and 20 high. An aspect of 0 gives
    // height 0 instead of a division by zero.
    box = Bounds{origin.x, origin.y, origin.x + aspect * height,
                 origin.y + (aspect != 0.0 ? width / aspect : 0.0)};
}

void ShadowMargins(const Fragment& fragment, const StyleRecord& style, double size, double objectAngle,
                   BoxMargins& margins) {
    if (fragment.fragmentOff) return;
    const bool absolute = style.positionDominance != 0;
    const double s = absolute ? fragment.size : fragment.size * size * 0.0015625;
    const double d = absolute ? fragment.offset : fragment.offset * size * 0.003125;
    const double a = (fragment.angle - objectAngle) * kDegreesToRadians;
    // Margins only widen, so calls for several fragments leave the largest reach on each side. A
    // relative fragment of size 10 and offset 10 on text of size 64 has s = 1 and d = 2: at a
    // relative angle of 0 the right margin is at least 3 and the others at least 1; at 90 degrees
    // the top gets the 3.
    margins.top = std::max(margins.top, s + std::max(d * std::sin(a), 0.0));
    margins.left = std::max(margins.left, s + std::max(-d * std::cos(a), 0.0));
    margins.bottom = std::max(margins.bottom, s + std::max(-d * std::sin(a), 0.0));
    margins.right = std::max(margins.right, s + std::max(d * std::cos(a), 0.0));
}

bool IsSplineText(const TE_RECORD* line) {
    return line && line->enclosingType == kSplineText;
}

double SplineStartOffset(const LayoutRecord& layout, const TE_RECORD* line) {
    if (!IsSplineText(line)) return 0.0;
    return line->verticalText ? layout.pSCREENAR * line->extra[0] : line->extra[1];
}

Quad GetObjectQuad(LayoutRecord& layout, GenericRenderObject& object, uint32_t flags) {
    // The added bit asks for the unturned box, because the rotation is applied to the corners
    // below and must not come in twice.
    const Bounds box = object.GetBounds(layout, flags | 0x4u);
    Quad quad = BoxToQuad(box);
    const double rotation = object.GetRotation();
    if (std::fabs(rotation) > kBoxEpsilon) {
        // A graphic turns about its centre; a text line about its position, or a line on a spline
        // measured by its path about the middle of the path, as their bounds turn them.
        Point2 centre{(box.left + box.right) / 2.0, (box.top + box.bottom) / 2.0};
        if (auto* line = dynamic_cast<TE_RECORD*>(&object))
            centre = IsSplineText(line) && !(flags & kBoundPathAsLine) ? PathLinePivot(layout, *line)
                                                                       : line->GetOrigin();
        for (Point2& p : quad) RotatePointAbout(p, centre, -rotation * kDegreesToRadians, layout.pSCREENAR);
    }
    return quad;
}

Bounds GetTextObjectBox(LayoutRecord& layout, TE_RECORD& line, Point2 point, uint32_t flags) {
    Quad quad = GetObjectQuad(layout, line, flags);
    const double angle = IsSplineText(&line) ? 0.0 : line.GetRotation();
    // Turning back by the same angle about another point leaves an upright box that is merely
    // shifted, so QuadToBox can read its corners in order.
    for (Point2& p : quad) RotatePointAbout(p, point, angle * kDegreesToRadians, layout.pSCREENAR);
    return QuadToBox(quad);
}

bool IsRollOrCrawl(const LayoutRecord& layout) {
    return layout.EffectType == 1 || layout.EffectType == 2;
}

bool RollOrCrawlWithoutRange(const LayoutRecord& layout) {
    // Accepts every effect type except 0, which is wider than the 1 and 2 that IsRollOrCrawl
    // accepts.
    return layout.EffectType != 0 && layout.tables.paintingRange == 0;
}

bool ByGroup(const GenericRenderObject* a, const GenericRenderObject* b) {
    return a->GetGroup() < b->GetGroup();
}

bool ByY(const Point2& a, const Point2& b) {
    return a.y < b.y;
}

bool ByValueThenKey(const KeyedValue& a, const KeyedValue& b) {
    // Compared exactly, without the box tolerance: near-equality is not transitive and would break
    // the ordering a sort depends on.
    if (a.value != b.value) return a.value < b.value;
    return a.key < b.key;
}

double RangeWidth(const std::vector<std::pair<double, double>>& extents, size_t i, size_t j) {
    // The first test also keeps j - 1 from wrapping when j is 0; j may equal the number of
    // extents, since it is one past the last character.
    if (i >= j || j > extents.size()) return 0.0;
    return extents[j - 1].second - extents[i].first;
}

void MarkObjectChanged(LayoutRecord& layout, const GenericRenderObject& object) {
    ObjectBatchScope scope(layout);
    RecordObjectChange(layout, MakeChangeRecord(object));
}

void SnapSpanToGrid(double& a, double& b, double grid) {
    // Written as a negation so that a NaN grid also leaves the span alone. With grid 10, the span
    // 13.7 to 21.2 becomes 10 to 30, and a start of -3.5 goes down to -10.
    if (!(grid > 0.0)) return;
    a = grid * std::floor(std::trunc(a) / grid);
    b = grid * std::ceil(std::trunc(b) / grid);
}

uint32_t CachedBoxForFlags(uint32_t boundFlags) {
    // Bits outside the mask have no say: kDrawingBounds, 0x82, leaves 0x2 and picks box 1.
    // Combinations without a case, such as 0x202, fall to box 0.
    switch (boundFlags & 0x20Au) {
    case 0x2u:
        return 1;
    case 0x8u:
        return 3;
    case 0xAu:
        return 2;
    case 0x208u:
        return 4;
    default:
        return 0;
    }
}

bool IsDrawableBox(uint32_t primitive, Point2 size, const Bounds& visible, const Bounds& object) {
    // A box that just touches the visible edge stays drawable, and so does one without extent; the
    // emptiness tests are not applied here.
    if (object.right < visible.left || object.bottom < visible.top || object.left > visible.right ||
        object.top > visible.bottom)
        return false;
    return primitive != 0 && size.x != 0.0 && size.y != 0.0;
}

bool IsDrawablePrimitive(uint32_t kind) {
    return kind != 0 && kind != 13 && kind != 14;
}

void ForEachLayerRow(const LayerAccess& access, LayerRowRoutine routine, bool notify) {
    if (routine != nullptr && access.address != nullptr)
        for (int32_t row = 0; row < access.height; ++row)
            routine(reinterpret_cast<uint32_t*>(access.address + static_cast<ptrdiff_t>(row) * access.stride),
                    access.width);
    // Observers are told after the rows are written, and also when a missing routine or address
    // meant that no row was visited.
    if (notify) {
        const LayerRect changed{access.x, access.y, access.width, access.height};
        static_cast<void>(PLNotifyLayerChanged(access.layer, &changed));
    }
}

void ClearLayerRows(PLLayer layer, LayerRowRoutine routine, bool notify) {
    LayerAccess access;
    // A failed begin leaves nothing to end, so the function returns without clearing or notifying;
    // after a successful one the end call must follow.
    if (PLBeginLayerAccess(&access, layer) == 0) return;
    ForEachLayerRow(access, routine, notify);
    static_cast<void>(PLEndLayerAccess(&access));
}

void ClearLayerPixels(PLLayer layer, bool notify) {
    ClearLayerRows(layer, PLGetClearPixelsRoutine(), notify);
}

namespace {

// A coordinate truncated towards zero to a pixel; values from a file may be huge or NaN, which land
// on a clamp (NaN on 0) instead of an undefined conversion.
int32_t ToPixel(double v) {
    // NaN has to go first: std::clamp would hand it through, and converting it to an integer is
    // undefined.
    if (!(v == v)) return 0;
    return static_cast<int32_t>(std::clamp(v, -1073741824.0, 1073741824.0));
}

// Clears the rectangle of the layer through a clipped view of it. Ulvane takes a clip rectangle
// unchecked, so the part outside the layer is cut off here first.
void ClearLayerRect(PLLayer layer, LayerRect rect) {
    int32_t width = 0, height = 0;
    if (PLGetLayerSize(layer, &width, &height) == 0) return;
    // The sums need 64 bits: ToPixel allows a position and a width of 2^30 each, and their sum,
    // 2^31, is one more than int32_t holds.
    const int64_t x0 = std::max<int64_t>(rect.x, 0), y0 = std::max<int64_t>(rect.y, 0);
    const int64_t x1 = std::min<int64_t>(int64_t{rect.x} + rect.width, width);
    const int64_t y1 = std::min<int64_t>(int64_t{rect.y} + rect.height, height);
    // Also drops rectangles whose width or height is zero or negative.
    if (x1 <= x0 || y1 <= y0) return;
    // The size is taken from the cut edges: x -5 with width 20 on a layer 100 wide becomes x 0,
    // width 15, so the right edge stays at 15.
    rect = LayerRect{static_cast<int32_t>(x0), static_cast<int32_t>(y0), static_cast<int32_t>(x1 - x0),
                     static_cast<int32_t>(y1 - y0)};
    PLLayer clipped = PLCreateClippedLayer(layer);
    if (clipped == nullptr) return;
    // The clear covers whatever the clip is, so it runs only once the rectangle has been accepted;
    // the clipped layer is released either way.
    if (PLSetClipRect(clipped, &rect) != 0) ClearLayerPixels(clipped, true);
    PLReleaseLayer(clipped);
}

} // namespace

void ClearLayerBox(PLLayer layer, const SizeBox& box, Point2 origin) {
    if (IsEmptySizeBox(box)) return;
    // Snapped before the origin comes off, so with a whole-number origin the truncation in ToPixel
    // changes nothing.
    const SizeBox snapped = SnapBoxToPixels(box);
    ClearLayerRect(layer, LayerRect{ToPixel(snapped.x - origin.x), ToPixel(snapped.y - origin.y),
                                    ToPixel(snapped.w), ToPixel(snapped.h)});
}

void ClearLayerOutside(PLLayer layer, const Bounds& a, const Bounds& b, Point2 origin) {
    std::array<SizeBox, 4> parts;
    // An empty a or b counts as no overlap too, and so clears the whole layer. If b covers a, the
    // four parts are empty and nothing is cleared.
    if (!SubtractSizeBox(SizeBoxFromCorners(a), SizeBoxFromCorners(b), parts)) {
        ClearLayerPixels(layer, true);
        return;
    }
    for (const SizeBox& part : parts) ClearLayerBox(layer, SnapBoxToPixels(part), origin);
}

// Takes the boxes without snapping them outward, so their edges are kept exactly when boxes and
// origin are whole pixels; empty ones drop out in ClearLayerRect.
void ClearLayerBoxes(PLLayer layer, const std::vector<Bounds>& boxes, Point2 origin) {
    for (const Bounds& box : boxes)
        ClearLayerRect(layer, LayerRect{ToPixel(box.left - origin.x), ToPixel(box.top - origin.y),
                                        ToPixel(box.right - box.left), ToPixel(box.bottom - box.top)});
}

} // namespace restrel
