// Graphic object paths and control-point geometry.
#include "title/document/rendering/GraphicPaths.h"

#include <algorithm>
#include <cmath>

#include "title/document/model/ModelUtilities.h"
#include "title/document/rendering/Measurement.h"

namespace restrel {

namespace {

using LineTrace::Point;

// Maps a point from the object's own units to the path: skew, optional flip, then scale, with the
// aspect on x only. With height 100, flip, scale 2, aspect 1 and no skew, (10, 30) becomes (20,
// 140). It keeps a reference to the frame, which must outlive it.
struct Mapping {
    const ControlPathFrame& frame;
    double t1, t2;
    Point operator()(Point2 p) const {
        // Both skews read the original x and y, so they act together rather than one on the result
        // of the other.
        const double y = p.y - t2 * p.x;
        if (!frame.flip) return {(p.x - t1 * p.y) * frame.scaleX * frame.aspect, y * frame.scaleY};
        // The x skew measures from the flipped side, so without a y skew it is zero where the
        // resulting y is 0, just as in the unflipped case.
        return {(p.x - t1 * (frame.height - p.y)) * frame.scaleX * frame.aspect,
                (frame.height - y) * frame.scaleY};
    }
};

Point2 Plus(Point2 a, Point2 b) {
    return {a.x + b.x, a.y + b.y};
}

GE_RECORD* AsGraphic(GenericRenderObject& object) {
    return dynamic_cast<GE_RECORD*>(&object);
}

} // namespace

void BuildControlPointPath(LineTrace::Pathv& path, const ControlPoints& points,
                           const ControlPathFrame& frame) {
    // A single point makes no segment; the path is left as it was, without even a starting point.
    if (points.size() < 2) return;
    const Mapping map{frame, std::tan(frame.skewX * kDegreesToRadians),
                      std::tan(frame.skewY * kDegreesToRadians)};
    path.MoveTo(map(points[0].point));
    for (size_t i = 1; i < points.size(); ++i) {
        const ControlPoint& from = points[i - 1];
        const ControlPoint& to = points[i];
        // `in` and `out` are offsets from their own point. They are made absolute before mapping
        // because a flip also adds the height, which would be wrong for a bare offset.
        path.CurveTo(map(Plus(from.point, from.out)), map(Plus(to.point, to.in)), map(to.point));
    }
    if (frame.open) return;
    const ControlPoint& last = points.back();
    const ControlPoint& first = points.front();
    // A closed path needs one more curve, from the last point to the first, shaped by the last
    // `out` and the first `in`. With two points this gives one curve out and one back.
    path.CurveTo(map(Plus(last.point, last.out)), map(Plus(first.point, first.in)), map(first.point));
    path.ClosePath();
}

void OutlineControlPointPath(LineTrace::Pathv& path, const ControlPoints& points,
                             const ControlPathFrame& frame) {
    BuildControlPointPath(path, points, frame);
    path.StrokeToPath();
}

void TraceControlPointPath(LineTrace::Pathv& path, const ControlPoints& points,
                           const ControlPathFrame& frame) {
    BuildControlPointPath(path, points, frame);
    path.FlattenOnly();
}

namespace {

ControlPathFrame ObjectFrame(GenericRenderObject& object, bool flip, double scaleX, double scaleY,
                             double aspect) {
    ControlPathFrame frame;
    frame.open = object.IsOpenPath();
    frame.flip = flip;
    // The height stays unscaled because Mapping flips before it scales.
    frame.height = object.GetSize().y;
    frame.scaleX = scaleX;
    frame.scaleY = scaleY;
    frame.aspect = aspect;
    return frame;
}

// The object's path stroked with its line parameters, the line width and miter limit times `widths`,
// or, for objects without them, only traced.
void BuildScaledObjectPath(LineTrace::Pathv& path, GenericRenderObject& object, bool flip, double scaleX,
                           double scaleY, double aspect, double widths) {
    // GetPathBounds makes the same test to choose between the outline and the flattened path, so
    // the two must stay in step.
    if (!object.HasLineParameters()) {
        TraceObjectPath(path, object, flip, scaleX, scaleY, aspect, 0.0, 0.0);
        return;
    }
    if (GE_RECORD* graphic = AsGraphic(object)) {
        // BuildObjectPath passes its scale as `widths`, so lines thicken with the shape;
        // BuildObjectPathXY passes 1.0, so they keep their own width under uneven scales. An
        // object that is not a GE_RECORD leaves the path's line settings alone.
        path.SetLineWidth(widths * graphic->lineWidth);
        path.SetEndCap(graphic->primitive == 16 ? graphic->endCaps : LineTrace::kRoundCap);
        path.SetLineJoin(graphic->joinType);
        path.SetMiterLimit(widths * graphic->miterLimit);
    }
    BuildControlPointPath(path, object.GetControlPoints(), ObjectFrame(object, flip, scaleX, scaleY, aspect));
    path.FlattenAndStroke();
}

} // namespace

void OutlineObjectPath(LineTrace::Pathv& path, GenericRenderObject& object, bool flip, double scaleX,
                       double scaleY, double aspect) {
    OutlineControlPointPath(path, object.GetControlPoints(),
                            ObjectFrame(object, flip, scaleX, scaleY, aspect));
}

void TraceObjectPath(LineTrace::Pathv& path, GenericRenderObject& object, bool flip, double scaleX,
                     double scaleY, double aspect, double skewX, double skewY) {
    ControlPathFrame frame = ObjectFrame(object, flip, scaleX, scaleY, aspect);
    frame.skewX = skewX;
    frame.skewY = skewY;
    TraceControlPointPath(path, object.GetControlPoints(), frame);
}

void BuildObjectPath(LineTrace::Pathv& path, GenericRenderObject& object, bool flip, double scale,
                     double aspect) {
    BuildScaledObjectPath(path, object, flip, scale, scale, aspect, scale);
}

void BuildObjectPathXY(LineTrace::Pathv& path, GenericRenderObject& object, bool flip, double scaleX,
                       double scaleY, double aspect) {
    BuildScaledObjectPath(path, object, flip, scaleX, scaleY, aspect, 1.0);
}

std::array<double, 4> GetPathBounds(const LineTrace::Pathv& path, GenericRenderObject& object,
                                    double divisor) {
    std::array<double, 4> b =
        LineTrace::ListBounds(object.HasLineParameters() ? path.outline : path.flattened);
    // Only the width is divided, with the left edge fixed: x from 10 to 30 with divisor 2 becomes
    // 10 to 20.
    b[2] = b[0] + (b[2] - b[0]) / divisor;
    return b;
}

void RebuildGraphicPath(GenericRenderObject& object, double aspect) {
    // Measured at four times the size so that the flattening tolerance of one unit is a quarter here.
    LineTrace::Pathv measured;
    // Measured with aspect 1, since points and size are kept unstretched; the aspect enters only
    // in the origin's x and the drawn path.
    BuildObjectPath(measured, object, false, 4.0, 1.0);
    std::array<double, 4> b = GetPathBounds(measured, object, 1.0);
    for (double& v : b) v /= 4.0;
    // A flat shape, such as a straight line without thickness, still gets a small extent on each
    // axis.
    if (b[2] - b[0] < 0.0001) b[2] = b[0] + 0.0001;
    if (b[3] - b[1] < 0.0001) b[3] = b[1] + 0.0001;
    if (std::fabs(b[0]) > 0.0001 || std::fabs(b[1]) > 0.0001) {
        // The points move back by the box's corner and the origin moves forward by as much, so the
        // object stays in place. With b[0] = 5 and aspect 2, points lose 5 in x and the origin
        // gains 10.
        for (ControlPoint& p : object.GetControlPoints()) p.point = {p.point.x - b[0], p.point.y - b[1]};
        Point2* origin = object.CursorRef();
        *origin = {origin->x + b[0] * aspect, origin->y + b[1]};
    }
    *object.SizeRef() = {std::max(b[2] - b[0], 0.0002), std::max(b[3] - b[1], 0.0002)};
    if (GE_RECORD* graphic = AsGraphic(object)) {
        // Built after the points have moved, so the stored path matches the new origin.
        LineTrace::Pathv drawn;
        BuildObjectPath(drawn, object, false, 1.0, aspect);
        graphic->path = drawn;
    } else if (auto* text = dynamic_cast<TE_RECORD*>(&object)) {
        // Text on the points was measured against the old curve, so its measurements and cached
        // boxes no longer hold.
        text->remeasure |= 3;
        for (CachedBox& box : text->boxes) box.valid = 0;
    }
}

// Boxes the points with their handles. A Bezier curve stays within its control points, so the box
// holds the curve without flattening it, but can be larger, and it leaves out the line width.
// `position` moves to the box's corner; with no points it is untouched and the size is zero.
Point2 GetControlPointBox(GenericRenderObject& object, Point2& position, double aspect) {
    const ControlPoints& points = object.GetControlPoints();
    if (points.empty()) return {};
    double x0 = points[0].point.x, y0 = points[0].point.y, x1 = x0, y1 = y0;
    for (const ControlPoint& p : points)
        for (const Point2 q : {p.point, Plus(p.point, p.in), Plus(p.point, p.out)}) {
            x0 = std::min(x0, q.x);
            y0 = std::min(y0, q.y);
            x1 = std::max(x1, q.x);
            y1 = std::max(y1, q.y);
        }
    if (x1 - x0 < 0.0001) x1 = x0 + 0.0001;
    if (y1 - y0 < 0.0001) y1 = y0 + 0.0001;
    if (std::fabs(x0) > 0.0001 || std::fabs(y0) > 0.0001)
        position = {position.x + x0 * aspect, position.y + y0};
    return {std::max((x1 - x0) * aspect, 0.0002), std::max(y1 - y0, 0.0002)};
}

std::array<double, 4> GetControlPointBounds(GenericRenderObject& object, Point2 position, double aspect) {
    // `position` is this function's own copy; the call shifts it to the box's corner, which the
    // return line relies on.
    const Point2 size = GetControlPointBox(object, position, aspect);
    return {position.x, position.y, position.x + size.x, position.y + size.y};
}

void ScaleControlPoints(GenericRenderObject& object, double sx, double sy) {
    // Skipped only when both factors are about 1, so a mirror by -1 on one axis still runs.
    if (std::fabs(sx - 1.0) <= 0.00001 && std::fabs(sy - 1.0) <= 0.00001) return;
    for (ControlPoint& p : object.GetControlPoints()) {
        p.point = {p.point.x * sx, p.point.y * sy};
        p.in = {p.in.x * sx, p.in.y * sy};
        p.out = {p.out.x * sx, p.out.y * sy};
    }
}

void MoveControlPoints(GenericRenderObject& object, double dx, double dy) {
    // The handles are relative to their points, so a move leaves them alone.
    for (ControlPoint& p : object.GetControlPoints()) p.point = {p.point.x + dx, p.point.y + dy};
}

void RotateControlPoints(ControlPoints& points, Point2 size, double degrees) {
    const double radians = degrees * kDegreesToRadians;
    const Point2 centre{size.x / 2.0, size.y / 2.0};
    for (ControlPoint& p : points) {
        // The points turn about the middle of the size, so they must be relative to the object's
        // corner. The handles are offsets and turn about zero; turning them about the centre would
        // shift them as well.
        RotatePointAbout(p.point, centre, radians, 1.0);
        RotatePointAbout(p.in, {}, radians, 1.0);
        RotatePointAbout(p.out, {}, radians, 1.0);
    }
}

void MirrorGraphicObject(GenericRenderObject& object, bool mirrorX, bool mirrorY, double aspect) {
    // Scaling by -1 throws the points to the negative side, and moving by the size brings them
    // back: with width 100, x = 30 goes to -30 and then 70.
    const Point2 size = object.GetSize();
    ScaleControlPoints(object, mirrorX ? -1.0 : 1.0, mirrorY ? -1.0 : 1.0);
    MoveControlPoints(object, mirrorX ? size.x : 0.0, mirrorY ? size.y : 0.0);
    RebuildGraphicPath(object, aspect);
}

void RotateGraphicObject(GenericRenderObject& object, double degrees, double aspect) {
    // Turns the points themselves and leaves the object's rotation value alone; the rebuild then
    // fits origin and size to the turned shape.
    RotateControlPoints(object.GetControlPoints(), object.GetSize(), degrees);
    // The rebuild also marks a text object on the points for measuring and drops its boxes.
    RebuildGraphicPath(object, aspect);
}

Point2 OffsetPoint(Point2 p, double dx, double dy) {
    return {p.x + dx, p.y + dy};
}

void RotatePointAbout(Point2& p, Point2 centre, double radians, double aspect) {
    if (std::fabs(radians) <= 1e-6) return;
    // x is stretched by the aspect, so it is divided out before turning and put back after;
    // otherwise the turn would distort the shape. With aspect 2 about (0, 0), (20, 0) turned by 90
    // degrees becomes (0, 10). The aspect must not be 0.
    const double u = (p.x - centre.x) / aspect, v = p.y - centre.y;
    const double c = std::cos(radians), s = std::sin(radians);
    p = {aspect * (u * c - v * s) + centre.x, u * s + v * c + centre.y};
}

void RotateByObject(const GenericRenderObject& object, Point2& p, double aspect) {
    RotatePointAbout(p, GetObjectCenter(object, aspect), object.GetRotation() * kDegreesToRadians, aspect);
}

void UnrotateByObject(const GenericRenderObject& object, Point2& p, double aspect) {
    // The same centre with the opposite angle, so it undoes RotateByObject while the object and
    // aspect are unchanged.
    RotatePointAbout(p, GetObjectCenter(object, aspect), -object.GetRotation() * kDegreesToRadians, aspect);
}

Point2 SideOffset(Point2 direction, double width) {
    const double length = std::hypot(direction.x, direction.y);
    // Written so that a NaN length, as well as a zero one, gives no offset instead of a division.
    if (!(length > 0.0)) return {};
    // Half the width at right angles to the direction: (3, 4) with width 10 gives (4, -3).
    return {width / 2.0 * direction.y / length, -width / 2.0 * direction.x / length};
}

bool PointAtLength(const LineTrace::Pathv& path, double length, double width, Point2& point, double* angle) {
    LineTrace::Point at, direction;
    if (!LineTrace::PointAtLength(path.flattened, length, at, direction)) return false;
    const Point2 side = SideOffset({direction.x, direction.y}, width);
    // The offset is subtracted: along direction (1, 0) with width 10, the point lands at y + 5.
    // When the length is not found, `point` and `angle` keep their values.
    point = {at.x - side.x, at.y - side.y};
    if (angle) *angle = std::atan2(direction.y, direction.x) - kQuarterTurn;
    return true;
}

uint8_t GetCharacterPlacementOnSpline(LayoutRecord& layout, TE_RECORD& line, uint32_t index, Point2& point,
                                      double& angle) {
    if (index >= line.characters.size()) return 0;
    const TextCharacter& c = line.characters[index];
    ControlPathFrame frame;
    frame.open = line.IsOpenPath();
    frame.height = line.GetSize().y;
    frame.aspect = layout.pSCREENAR;
    LineTrace::Pathv path;
    TraceControlPointPath(path, line.controlPoints, frame);
    // The character is placed by its middle: starting at 40 with advance 10, it is looked up at
    // length 45. The advance also serves as the width, so the point lies half an advance to the
    // side of the curve.
    return PointAtLength(path, CharacterX(layout, line, index, false) + c.advance / 2.0, c.advance, point,
                         &angle)
               ? 1
               : 0;
}

} // namespace restrel
