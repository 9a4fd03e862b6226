// Handle frames, cursors and control-point hits.
#include "title/document/model/GrabHandles.h"

#include <cmath>
#include <cstdlib>

#include "title/document/model/ChainObjects.h"
#include "title/document/model/ObjectMap.h"
#include "title/document/model/ObjectPlacement.h"
#include "title/document/model/TextPlacement.h"
#include "title/document/rendering/GraphicPaths.h"
#include "title/document/rendering/ObjectBounds.h"
#include "title/document/rendering/PathQueries.h"

namespace restrel {

namespace {

// The extended face with tabs, unrotated: the frame whose handles an object shows.
constexpr uint32_t kHandleFrameBounds = 0x20D;

// Handles in the order the frame test tries them.
constexpr int32_t kHandleOrder[8] = {10, 12, 14, 16, 11, 15, 17, 13};

// The outward step of a handle on each axis: -1, 0 or +1.
Point2 OutwardOf(int32_t handle) {
    return {IsLeftHandle(handle)    ? -1.0
            : IsRightHandle(handle) ? 1.0
                                    : 0.0,
            IsTopHandle(handle)      ? -1.0
            : IsBottomHandle(handle) ? 1.0
                                     : 0.0};
}

bool Near(Point2 q, Point2 at, double rx, double ry) {
    return std::fabs(q.x - at.x) < rx && std::fabs(q.y - at.y) < ry;
}

} // namespace

bool IsTopHandle(int32_t code) {
    return code >= 10 && code <= 12;
}
bool IsRightHandle(int32_t code) {
    return code >= 12 && code <= 14;
}
bool IsBottomHandle(int32_t code) {
    return code >= 14 && code <= 16;
}
bool IsLeftHandle(int32_t code) {
    return code == 10 || code == 16 || code == 17;
}
bool AffectsWidth(int32_t code) {
    return IsLeftHandle(code) || IsRightHandle(code);
}
bool AffectsHeight(int32_t code) {
    return IsTopHandle(code) || IsBottomHandle(code);
}
int32_t HandleAxes(int32_t code) {
    if (code == 13 || code == 17) return 0;
    if (code == 11 || code == 15) return 1;
    return 2;
}

int32_t MirrorHandleX(int32_t code) {
    switch (code) {
    case 10:
        return 12;
    case 12:
        return 10;
    case 13:
        return 17;
    case 17:
        return 13;
    case 14:
        return 16;
    case 16:
        return 14;
    default:
        return code;
    }
}

int32_t MirrorHandleY(int32_t code) {
    switch (code) {
    case 10:
        return 16;
    case 16:
        return 10;
    case 11:
        return 15;
    case 15:
        return 11;
    case 12:
        return 14;
    case 14:
        return 12;
    default:
        return code;
    }
}

int32_t MirrorHandle(int32_t code, uint32_t flags) {
    if (flags & 2) code = MirrorHandleX(code);
    if (flags & 4) code = MirrorHandleY(code);
    return code;
}

Point2 HandlePosition(const HandleFrame& f, int32_t code) {
    const double mx = f.x0 + (f.x1 - f.x0) / 2.0, my = f.y0 + (f.y1 - f.y0) / 2.0;
    switch (code) {
    case 1:
        return {mx, my};
    case 10:
        return {f.x0, f.y0};
    case 11:
        return {mx, f.y0};
    case 12:
        return {f.x1, f.y0};
    case 13:
        return {f.x1, my};
    case 14:
        return {f.x1, f.y1};
    case 15:
        return {mx, f.y1};
    case 16:
        return {f.x0, f.y1};
    case 17:
        return {f.x0, my};
    default:
        return {f.x0, f.y0};
    }
}

int32_t HitTestFrame(Point2 p, const HandleFrame& frame, double degrees, Point2 centre, double aspect,
                     Point2 tolerance) {
    const double tx = tolerance.x, ty = tolerance.y;
    Point2 q = p;
    RotatePointAbout(q, centre, degrees * kDegreesToRadians, aspect);
    HandleFrame g = frame;
    if (g.x1 - g.x0 < 12.0 * tx) {
        const double grow = (12.0 * tx - (g.x1 - g.x0)) / 2.0;
        g.x0 -= grow;
        g.x1 += grow;
    }
    if (g.y1 - g.y0 < 12.0 * ty) {
        const double grow = (12.0 * ty - (g.y1 - g.y0)) / 2.0;
        g.y0 -= grow;
        g.y1 += grow;
    }
    for (const int32_t h : kHandleOrder)
        if (Near(q, HandlePosition(g, h), 5.0 * tx, 5.0 * ty)) return h;
    const bool acrossX = g.x0 < q.x && q.x < g.x1, acrossY = g.y0 < q.y && q.y < g.y1;
    if (acrossX && (std::fabs(q.y - g.y0) < 4.0 * ty || std::fabs(q.y - g.y1) < 4.0 * ty))
        return kOnFrameEdge;
    if (acrossY &&
        (std::fabs(q.x - (g.x0 - 2.0 * tx)) < 4.0 * tx || std::fabs(q.x - (g.x1 + 2.0 * tx)) < 4.0 * tx))
        return kOnFrameEdge;
    if (q.x >= g.x0 && q.x <= g.x1 && q.y >= g.y0 && q.y <= g.y1) return kInsideFrame;
    for (const int32_t h : kHandleOrder) {
        const Point2 at = HandlePosition(frame, h), out = OutwardOf(h);
        if (Near(q, {at.x + 2.0 * tx * out.x, at.y + 2.0 * ty * out.y}, 10.0 * tx, 10.0 * ty)) return h + 10;
    }
    return kNoHandle;
}

int32_t CursorForHandle(int32_t code, double degrees, bool selection) {
    if (code == kInsideFrame) return kInsideFrame;
    const double s = degrees < 0.0 ? -1.0 : 1.0;
    int32_t k = int32_t(std::trunc((s * 22.5 + degrees) * -0.022222222222222223));
    k %= 8;
    if (k < 0) k += 8;
    const int32_t c = code <= 17 ? 10 : 20;
    // The remainder takes the sign of the dividend, as C++'s does.
    return c + (selection ? (k + code - c) % 8 : (k + code + c) % 8);
}

Point2 GetRotationCentre(LayoutRecord& layout, GenericRenderObject& object, bool ownPosition) {
    auto* line = dynamic_cast<TE_RECORD*>(&object);
    const bool spline = line && line->enclosingType == kSplineText;
    if (line && !ownPosition && IsBoxOrBlockLine(*line)) {
        const TextChain* chain = FindChainOfTextObject(layout, line->GetId(), nullptr);
        return chain ? Point2{chain->positionX, chain->positionY} : Point2{};
    }
    if (line && !spline) return line->GetOrigin();
    double centre[2] = {};
    static_cast<void>(GetObjectCenter(&layout, object.GetId(), centre));
    return {centre[0], centre[1]};
}

int32_t HitTestObjectHandles(LayoutRecord* layout, uint32_t id, const double* point, int32_t* cursor,
                             const double* tolerance) {
    GenericRenderObject* object = layout ? LookupObject(*layout, id) : nullptr;
    if (!object || !point || !tolerance) return kNoHandle;
    const Bounds b = object->GetBounds(*layout, kHandleFrameBounds);
    const double degrees = object->GetRotation();
    const int32_t code = HitTestFrame({point[0], point[1]}, {b.left, b.top, b.right, b.bottom}, degrees,
                                      GetRotationCentre(*layout, *object, false), layout->pSCREENAR,
                                      {tolerance[0], tolerance[1]});
    if (code != kNoHandle && cursor) *cursor = CursorForHandle(code, degrees, false);
    return code;
}

int32_t GetHandleCursor(LayoutRecord* layout, uint32_t id, int32_t code) {
    GenericRenderObject* object = layout ? LookupObject(*layout, id) : nullptr;
    return object ? CursorForHandle(code, object->GetRotation(), false) : 0;
}

int32_t HitTestControlPoints(LayoutRecord* layout, uint32_t id, const double* point, int32_t* index,
                             const double* tolerance, double* t) {
    GenericRenderObject* object = layout ? LookupObject(*layout, id) : nullptr;
    if (!object || !point || !tolerance || !object->IsPathObject()) return 0;
    const double a = layout->pSCREENAR, tx = tolerance[0], ty = tolerance[1];
    const Point2 cursor = object->GetCursor(), size = object->GetSize();
    Point2 q{point[0], point[1]};
    RotatePointAbout(q, {cursor.x + a * size.x / 2.0, cursor.y + size.y / 2.0},
                     object->GetRotation() * kDegreesToRadians, a);
    const ControlPoints& points = object->GetControlPoints();
    auto answer = [&](int32_t code, size_t i) {
        if (index) *index = int32_t(i);
        return code;
    };
    for (size_t i = 0; i < points.size(); ++i) {
        const ControlPoint& cp = points[i];
        const Point2 anchor{a * cp.point.x + cursor.x, cp.point.y + cursor.y};
        if (Near(q, anchor, 4.0 * tx, 4.0 * ty)) return answer(1, i);
        if (!object->HasControlPoints()) continue;
        // A handle of no length sits on its point; it is reached 6 pixels to the side instead.
        Point2 forward{a * (cp.point.x + cp.out.x) + cursor.x, cp.point.y + cp.out.y + cursor.y};
        if (std::hypot(cp.out.x, cp.out.y) < 0.0001) forward.x += 6.0 * tx;
        if (Near(q, forward, 3.0 * tx, 3.0 * ty)) return answer(2, i);
        Point2 backward{a * (cp.point.x + cp.in.x) + cursor.x, cp.point.y + cp.in.y + cursor.y};
        if (std::hypot(cp.in.x, cp.in.y) < 0.0001) backward.x -= 6.0 * tx;
        if (Near(q, backward, 3.0 * tx, 3.0 * ty)) return answer(3, i);
    }
    // The outline: the object's path at scale 1, x in layout units, from its cursor.
    LineTrace::Pathv path;
    BuildObjectPath(path, *object, false, 1.0, a);
    const LineTrace::Point local{q.x - cursor.x, q.y - cursor.y};
    const LineTrace::CurveHit hit = LineTrace::HitCurve(path, local, 4.2, tx, ty);
    if (hit.hit) {
        if (t) *t = hit.t;
        return answer(4, hit.curve);
    }
    const std::vector<double>& area = object->HasLineParameters() ? path.outline : path.flattened;
    return LineTrace::InsideTest(local, area, path.fillRule != 0) == LineTrace::kInside ? 5 : 0;
}

} // namespace restrel
