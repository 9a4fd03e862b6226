// Handle frames, cursors and control-point hits.
#include "title/document/model/GrabHandles.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "title/document/model/ChainObjects.h"
#include "title/document/model/ModelUtilities.h"
#include "title/document/model/ObjectMap.h"
#include "title/document/model/ObjectPlacement.h"
#include "title/document/model/Outlines.h"
#include "title/document/model/TextPlacement.h"
#include "title/document/rendering/GraphicPaths.h"
#include "title/document/rendering/Measurement.h"
#include "title/document/rendering/ObjectBounds.h"
#include "title/document/rendering/PathQueries.h"
#include "title/document/rendering/Placement.h"

namespace restrel {

namespace {

// The extended face with tabs, unrotated: the frame whose handles an object shows.
constexpr uint32_t kHandleFrameBounds = 0x20D;

// Handles in the order the frame test tries them.
constexpr int32_t kHandleOrder[8] = {10, 12, 14, 16, 11, 15, 17, 13};

// The outward step of a handle on each axis: -1, 0 or +1.
Point2 OutwardOf(int32_t handle) {
    // The axes are taken separately, so a corner gives a diagonal step and an edge handle a zero
    // on the axis it sits in the middle of: 10 gives (-1, -1), 13 gives (1, 0). HitTestFrame
    // scales the step by the tolerance to push its rotation zones outwards.
    return {IsLeftHandle(handle)    ? -1.0
            : IsRightHandle(handle) ? 1.0
                                    : 0.0,
            IsTopHandle(handle)      ? -1.0
            : IsBottomHandle(handle) ? 1.0
                                     : 0.0};
}

// The reach is a rectangle, not a circle, and its border is excluded, so a zero tolerance hits
// nothing, not even the exact point.
bool Near(Point2 q, Point2 at, double rx, double ry) {
    return std::fabs(q.x - at.x) < rx && std::fabs(q.y - at.y) < ry;
}

// Edges count as inside, unlike in Near. The point must already be turned into the same unrotated
// space as the bounds.
bool Contains(const Bounds& b, Point2 p) {
    return b.left <= p.x && p.x <= b.right && b.top <= p.y && p.y <= b.bottom;
}

// The walk's frames: effects with tabs, unrotated, unsnapped; the same with the control points.
constexpr uint32_t kDrawnFrameBounds = 0x1E, kDrawnFrameWithPoints = 0x11E;
// A chain's line under a point: its effects alone, and exactly its face alone.
constexpr uint32_t kLineAreaBounds = 0x96, kLineFaceBounds = 0x85;
// A spline text measured as a line: its ascent and descent about its origin.
constexpr uint32_t kLineAsLineBounds = 0x25;

} // namespace

// Handle codes run clockwise from 10 at the top left, so a side is a run of three neighbouring
// codes and a corner belongs to two sides. The rotation zones 20 to 27 match no side; take 10 off
// before asking.
bool IsTopHandle(int32_t code) {
    return code >= 10 && code <= 12;
}
bool IsRightHandle(int32_t code) {
    return code >= 12 && code <= 14;
}
bool IsBottomHandle(int32_t code) {
    return code >= 14 && code <= 16;
}
// The left side is where the clockwise numbering wraps from 17 back to 10, so it can't be written
// as one range.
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
    // Corners land here, and so does any code that is not a handle, such as 0, 1 or 2. Callers
    // that may hold such a code must sort it out first.
    return 2;
}

// Only the left and right members of a pair swap. The top and bottom middles, 11 and 15, lie on
// the mirror axis and come back unchanged, as do codes outside 10 to 17.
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

// The two mirrors act on different axes, so their order does not matter. With flags 6 a handle
// goes to the opposite one: 10 becomes 12 and then 14, and 11 becomes 15.
int32_t MirrorHandle(int32_t code, uint32_t flags) {
    if (flags & 2) code = MirrorHandleX(code);
    if (flags & 4) code = MirrorHandleY(code);
    return code;
}

// Expects the unrotated frame; a caller that needs the place on the layout must turn the result
// itself, as GetHandleRect does. Code 1 gives the middle of the frame.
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

// The tests run from the most specific to the least: handles, edges, interior, then rotation
// zones. Their areas overlap, so changing the order changes which code a point gets.
int32_t HitTestFrame(Point2 p, const HandleFrame& frame, double degrees, Point2 centre, double aspect,
                     Point2 tolerance) {
    const double tx = tolerance.x, ty = tolerance.y;
    // The point is turned back into the frame's unrotated space instead of turning the frame, so
    // the comparisons below can stay parallel to the axes. GetHandleRect turns by the negative
    // angle for the opposite direction.
    Point2 q = p;
    RotatePointAbout(q, centre, degrees * kDegreesToRadians, aspect);
    HandleFrame g = frame;
    // A small frame is widened evenly about its middle to 12 tolerances so its handles stay apart:
    // a width of 4 grows by 4 on both sides. Handles then sit at 0, 6 and 12 with a reach of 5,
    // which still leaves the middle one the stretch from 5 to 7.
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
    // The first match wins. Corners come first in the order, so where a corner and a middle handle
    // overlap on a small frame, the corner is taken.
    for (const int32_t h : kHandleOrder)
        if (Near(q, HandlePosition(g, h), 5.0 * tx, 5.0 * ty)) return h;
    const bool acrossX = g.x0 < q.x && q.x < g.x1, acrossY = g.y0 < q.y && q.y < g.y1;
    if (acrossX && (std::fabs(q.y - g.y0) < 4.0 * ty || std::fabs(q.y - g.y1) < 4.0 * ty))
        return kOnFrameEdge;
    if (acrossY &&
        (std::fabs(q.x - (g.x0 - 2.0 * tx)) < 4.0 * tx || std::fabs(q.x - (g.x1 + 2.0 * tx)) < 4.0 * tx))
        return kOnFrameEdge;
    // This must precede the rotation zones, whose boxes also reach into the frame; otherwise
    // points near a corner inside the object would start a rotation.
    if (q.x >= g.x0 && q.x <= g.x1 && q.y >= g.y0 && q.y <= g.y1) return kInsideFrame;
    // The zones use the frame as passed, not the widened copy. Each box is centred 2 tolerances
    // outwards with a reach of 10, so at a corner it extends 12 outwards. Adding 10 to the handle
    // code gives the zone, 10 becoming 20 and 17 becoming 27.
    for (const int32_t h : kHandleOrder) {
        const Point2 at = HandlePosition(frame, h), out = OutwardOf(h);
        if (Near(q, {at.x + 2.0 * tx * out.x, at.y + 2.0 * ty * out.y}, 10.0 * tx, 10.0 * ty)) return h + 10;
    }
    return kNoHandle;
}

int32_t CursorForHandle(int32_t code, double degrees, bool selection) {
    if (code == kInsideFrame) return kInsideFrame;
    const double s = degrees < 0.0 ? -1.0 : 1.0;
    // Adding 22.5 degrees away from zero before truncating rounds the angle to the nearest eighth
    // of a turn, and the negative factor makes k count against the angle. For 90 degrees, 112.5
    // gives -2.5, cut to -2 and wrapped to 6; in the selection form handle 10 then shows cursor
    // 16.
    int32_t k = int32_t(std::trunc((s * 22.5 + degrees) * -0.022222222222222223));
    k %= 8;
    if (k < 0) k += 8;
    // Resize and rotation cursors are separate rings of eight, starting at 10 and 20. For handles
    // the single-object form lies half a ring from the selection form: unrotated, code 10 gives 14
    // against 10. For rotation zones the two forms agree, since 20 + 20 is a multiple of 8.
    const int32_t c = code <= 17 ? 10 : 20;
    // The remainder takes the sign of the dividend, as C++'s does.
    return c + (selection ? (k + code - c) % 8 : (k + code + c) % 8);
}

Point2 GetRotationCentre(LayoutRecord& layout, GenericRenderObject& object, bool ownPosition) {
    // Text not on a spline turns about its origin (a chained line, unless asked for its own, about its
    // chain's position); everything else about the middle of its box.
    const auto* line = dynamic_cast<const TE_RECORD*>(&object);
    if (line && line->enclosingType != kSplineText)
        return GetObjectOrigin(layout, object, ownPosition ? 0 : 1);
    return GetObjectCenter(object, layout.pSCREENAR);
}

int32_t HitTestObjectHandles(LayoutRecord* layout, uint32_t id, const double* point, int32_t* cursor,
                             const double* tolerance) {
    GenericRenderObject* object = layout ? LookupObject(*layout, id) : nullptr;
    if (!object || !point || !tolerance) return kNoHandle;
    // The bounds are taken unrotated and the rotation is passed on separately, because
    // HitTestFrame undoes the turn itself.
    const Bounds b = object->GetBounds(*layout, kHandleFrameBounds);
    const double degrees = object->GetRotation();
    const int32_t code = HitTestFrame({point[0], point[1]}, {b.left, b.top, b.right, b.bottom}, degrees,
                                      GetRotationCentre(*layout, *object, false), layout->pSCREENAR,
                                      {tolerance[0], tolerance[1]});
    // The returned code names the handle in the unrotated frame; only the cursor follows the
    // rotation. On a miss the cursor output keeps its old value.
    if (code != kNoHandle && cursor) *cursor = CursorForHandle(code, degrees, false);
    return code;
}

int32_t GetHandleCursor(LayoutRecord* layout, uint32_t id, int32_t code) {
    GenericRenderObject* object = layout ? LookupObject(*layout, id) : nullptr;
    return object ? CursorForHandle(code, object->GetRotation(), false) : 0;
}

// Checks the pointers and looks up the id, then leaves the work to HitTestObjectControlPoints.
// Both index and t may be null.
int32_t HitTestControlPoints(LayoutRecord* layout, uint32_t id, const double* point, int32_t* index,
                             const double* tolerance, double* t) {
    GenericRenderObject* object = layout ? LookupObject(*layout, id) : nullptr;
    if (!object || !point || !tolerance) return 0;
    return HitTestObjectControlPoints(*layout, *object, {point[0], point[1]}, {tolerance[0], tolerance[1]},
                                      index, t);
}

// Points are tried in index order, each with its own handles, before the outline, so an earlier
// point's handle wins over a later point that lies under it.
int32_t HitTestObjectControlPoints(LayoutRecord& layout, GenericRenderObject& object, Point2 point,
                                   Point2 tolerance, int32_t* index, double* t) {
    if (!object.IsPathObject()) return 0;
    const double a = layout.pSCREENAR, tx = tolerance.x, ty = tolerance.y;
    Point2 q = point;
    RotateByObject(object, q, a);
    const Point2 cursor = object.GetCursor();
    const ControlPoints& points = object.GetControlPoints();
    // Points and handles are answered with an index from 0, the outline with a curve number from
    // 1. Codes 5 and 0 bypass this helper and leave index untouched.
    auto answer = [&](int32_t code, size_t i) {
        if (index) *index = int32_t(i);
        return code;
    };
    for (size_t i = 0; i < points.size(); ++i) {
        const ControlPoint& cp = points[i];
        // Stored x values are multiplied by the aspect before the cursor is added, while y is used
        // as it is: with an aspect of 1.5, a stored x of 10 and a cursor at 100 give 115.
        const Point2 anchor{a * cp.point.x + cursor.x, cp.point.y + cursor.y};
        if (Near(q, anchor, 4.0 * tx, 4.0 * ty)) return answer(1, i);
        if (!object.HasControlPoints()) continue;
        // A handle of no length sits on its point; it is reached 6 pixels to the side instead.
        Point2 forward{a * (cp.point.x + cp.out.x) + cursor.x, cp.point.y + cp.out.y + cursor.y};
        // The shift keeps a collapsed handle reachable beside its point: the point claims less
        // than 4 tolerances, leaving the handle the stretch from 4 to 9. The outgoing handle moves
        // right and the incoming one left, so the two can be told apart.
        if (std::hypot(cp.out.x, cp.out.y) < 0.0001) forward.x += 6.0 * tx;
        if (Near(q, forward, 3.0 * tx, 3.0 * ty)) return answer(2, i);
        Point2 backward{a * (cp.point.x + cp.in.x) + cursor.x, cp.point.y + cp.in.y + cursor.y};
        if (std::hypot(cp.in.x, cp.in.y) < 0.0001) backward.x -= 6.0 * tx;
        if (Near(q, backward, 3.0 * tx, 3.0 * ty)) return answer(3, i);
    }
    uint32_t curve = 0;
    const int32_t code =
        HitTestPathOutline(layout, object, {q.x - cursor.x, q.y - cursor.y}, tolerance, curve, t);
    return code == 4 ? answer(4, curve) : code;
}

int32_t HitTestPathOutline(LayoutRecord& layout, GenericRenderObject& object, Point2 local, Point2 tolerance,
                           uint32_t& curve, double* t) {
    // A graphic's stored path; a path text's path built at scale 1, x in layout units.
    LineTrace::Pathv built;
    const auto* graphic = dynamic_cast<const GE_RECORD*>(&object);
    if (!graphic) BuildObjectPathXY(built, object, false, 1.0, 1.0, layout.pSCREENAR);
    const LineTrace::Pathv& path = graphic ? graphic->path : built;
    // The curve is tried before the area, so a point on the edge of a filled shape reports 4 and
    // not 5. The outputs curve and t are written only on such a hit.
    const LineTrace::CurveHit hit =
        LineTrace::HitTestPathCurve(path, {local.x, local.y}, 4.2, tolerance.x, tolerance.y);
    if (hit.hit) {
        curve = hit.curve;
        if (t) *t = hit.t;
        return 4;
    }
    // Objects with line parameters are tested against the stroked outline, others against the
    // flattened path itself.
    const std::vector<double>& area = object.HasLineParameters() ? path.outline : path.flattened;
    return LineTrace::InsideTest({local.x, local.y}, area, path.fillRule != 0) == LineTrace::kInside ? 5 : 0;
}

} // namespace restrel

namespace restrel {

uint8_t GetHandleRect(LayoutRecord* layout, uint32_t id, int32_t code, double* point) {
    GenericRenderObject* object = layout && point ? LookupObject(*layout, id) : nullptr;
    if (!object) return 0;
    const Bounds b = GetObjectBounds(*layout, *object, true);
    const Point2 size = GetObjectExtent(*layout, *object);
    // The frame takes its top left corner from the bounds but its size from the object's extent. A
    // code without a position yields that corner, turned, and still returns 1.
    Point2 p = HandlePosition({b.left, b.top, b.left + size.x, b.top + size.y}, code);
    RotatePointAbout(p, GetRotationCentre(*layout, *object, false),
                     -object->GetRotation() * kDegreesToRadians, layout->pSCREENAR);
    point[0] = p.x;
    point[1] = p.y;
    return 1;
}

bool HitTestSplineBand(LayoutRecord& layout, TE_RECORD& line, Point2 point, bool upperOnly) {
    if (line.enclosingType != kSplineText || line.controlPoints.size() < 2) return false;
    const double a = layout.pSCREENAR;
    Point2 q = point;
    RotateByObject(line, q, a);
    const LineTrace::Point local{q.x - line.cursor.x, q.y - line.cursor.y};
    LineTrace::Pathv path;
    BuildObjectPath(path, line, false, 1.0, a);
    const Bounds b = line.GetBounds(layout, kLineAsLineBounds);
    // The bounds are those of the text laid out straight, so their distances from the origin serve
    // as the band's widths. With an origin at 100, a top at 80 and a bottom at 106, the band is 20
    // wide on the upper side and 6 on the lower.
    const double origin = line.GetOrigin().y;
    const double distance = LineTrace::NearestPoint(path, local, 1.0, 1.0).distance;
    // On the screen y grows downwards: the upper side of the path's direction is its right-hand side.
    const int32_t side = LineTrace::SideOfPath(path.flattened, local);
    if (side == LineTrace::kOnPath) return true;
    if (side == LineTrace::kRightSide) return distance <= origin - b.top;
    return !upperOnly && distance <= b.bottom - origin;
}

namespace {

// The line of the object's chain under a point: one whose face alone holds it wins over one whose
// drawn area alone does.
TE_RECORD* ChainLineAt(LayoutRecord& layout, TE_RECORD& line, Point2 point) {
    // A line without a chain is returned untested, leaving the decision to the character test. For
    // a chain the result can be a different line from the one passed in, or null when no line
    // holds the point.
    TextChain* chain =
        IsBoxOrBlockLine(line) ? FindChainOfTextObject(layout, line.GetId(), nullptr) : nullptr;
    if (!chain) return &line;
    TE_RECORD* fallback = nullptr;
    for (TE_RECORD* each : chain->lines) {
        if (!each) continue;
        // The point is turned anew for each line, about that line's own origin and by its own
        // angle.
        const Point2 p = TurnPoint(point, each->GetOrigin(), EffectiveAngle(*each), layout.pSCREENAR);
        if (!Contains(each->GetBounds(layout, kLineAreaBounds), p)) continue;
        if (Contains(each->GetBounds(layout, kLineFaceBounds), p)) return each;
        if (!fallback) fallback = each;
    }
    return fallback;
}

bool HitTestLineCharacters(LayoutRecord& layout, TE_RECORD& line, Point2 point) {
    const uint32_t count = MeasuredCharacterCount(line);
    // Without this exit, count - 1 below would wrap around to a huge index.
    if (count == 0) return false;
    const Point2 p = TurnPoint(point, line.GetOrigin(), EffectiveAngle(line), layout.pSCREENAR);
    // The index is capped at the last character, and the neighbours on both sides are tried too. A
    // gap between cells therefore stays a miss even though some character was picked.
    const uint32_t at = std::min(CharacterAtPoint(layout, line, point), count - 1);
    for (uint32_t i = at > 0 ? at - 1 : 0; i <= at + 1 && i < count; ++i)
        if (Contains(UnturnedCharacterCell(layout, line, i), p)) return true;
    return false;
}

bool HitTestPathCharacters(LayoutRecord& layout, TE_RECORD& line, Point2 point) {
    LineTrace::Pathv path;
    TracePathOfLine(layout, line, path);
    // The character corners are relative to the line's origin, so it is added to each corner while
    // the point is used as given.
    const Point2 origin = line.GetOrigin();
    for (uint32_t i = 0; i < MeasuredCharacterCount(line); ++i) {
        CharacterQuad quad;
        if (!PathCharacterQuad(layout, line, path, i, quad)) continue;
        // The four corners and the first again: the inside test walks only the segments it is given.
        std::vector<double> record{12.0, 1.0};
        for (size_t k = 0; k <= quad.size(); ++k) {
            record.push_back(quad[k % quad.size()].x + origin.x);
            record.push_back(quad[k % quad.size()].y + origin.y);
        }
        // A point on the border of a cell counts as a hit here, whereas HitTestPathOutline accepts
        // only the interior.
        if (LineTrace::InsideTest({point.x, point.y}, record, false) != LineTrace::kOutside) return true;
    }
    return false;
}

} // namespace

bool HitTestObjectShape(LayoutRecord& layout, GenericRenderObject& object, Point2 point, Point2 tolerance) {
    if (auto* graphic = dynamic_cast<GE_RECORD*>(&object)) {
        if (graphic->IsPathObject())
            return HitTestObjectControlPoints(layout, *graphic, point, tolerance, nullptr, nullptr) != 0;
        // The conversion works on a copy so that the hit test leaves the object as it was. The
        // path must be rebuilt after converting, since the outline test reads the copy's stored
        // path.
        GE_RECORD copy(*graphic);
        ConvertPrimitiveToPath(18, copy);
        RebuildGraphicPath(copy, layout.pSCREENAR);
        return HitTestObjectControlPoints(layout, copy, point, tolerance, nullptr, nullptr) != 0;
    }
    auto* line = dynamic_cast<TE_RECORD*>(&object);
    if (!line) return false;
    if (line->enclosingType == kSplineText)
        return HitTestObjectControlPoints(layout, *line, point, tolerance, nullptr, nullptr) != 0 ||
               HitTestPathCharacters(layout, *line, point);
    TE_RECORD* under = ChainLineAt(layout, *line, point);
    return under && HitTestLineCharacters(layout, *under, point);
}

// A wide frame test rejects distant objects first, then the handle frame, and the object's shape
// where needed, refine the report.
int32_t HitTestObject(LayoutRecord& layout, GenericRenderObject& object, Point2 point, Point2 tolerance) {
    const double a = layout.pSCREENAR, degrees = object.GetRotation();
    const Point2 centre = GetRotationCentre(layout, object, false);
    auto frameHit = [&](uint32_t flags) {
        const Bounds b = object.GetBounds(layout, flags);
        return HitTestFrame(point, {b.left, b.top, b.right, b.bottom}, degrees, centre, a, tolerance);
    };
    const bool inDrawn = frameHit(kDrawnFrameBounds) != kNoHandle;
    // The control points of a path can lie well outside what is drawn, so a path object gets a
    // second chance with bounds that include them.
    if (!inDrawn && !(object.IsPathObject() && frameHit(kDrawnFrameWithPoints) != kNoHandle))
        return kNotReported;
    int32_t report = inDrawn ? kInDrawnBounds : kNotReported;
    const double at[2] = {point.x, point.y}, tol[2] = {tolerance.x, tolerance.y};
    // This call looks the object up again by its id, so the object has to be in the layout's map
    // for its handles to be found.
    const int32_t code = HitTestObjectHandles(&layout, object.GetId(), at, nullptr, tol);
    // Handles and rotation zones count as precise without testing the shape, so they can be
    // grabbed over empty space.
    if ((code >= kTopLeftHandle && code <= kLeftHandle) ||
        (code >= kRotationZone && code <= kRotationZone + 7))
        return kPreciseHit;
    if (code == kInsideFrame || code == kOnFrameEdge)
        return HitTestObjectShape(layout, object, point, tolerance) ? kPreciseHit : kInHandleFrame;
    // Outside the handle frame only path objects are tested further. Otherwise the report stays at
    // 3 when the drawn frame was hit, and at 4 when only the frame with control points was.
    if (object.IsPathObject() && HitTestObjectShape(layout, object, point, tolerance)) report = kPreciseHit;
    return report;
}

uint8_t ForEachObjectPoint(LayoutRecord* layout, const double* point, ObjectPointCallback callback,
                           ObjectPointFilter filter, void* user, const double* tolerance) {
    if (!layout || !point || !callback || !tolerance) return 0;
    const Point2 p{point[0], point[1]}, tol{tolerance[0], tolerance[1]};
    // The index is unsigned, so it is compared before it is lowered; the loop ends cleanly after
    // layer 0 and handles a layout without pages.
    for (size_t layer = layout->pages.size(); layer-- > 0;) {
        // A copy: a callback may change the layout under the walk.
        const std::vector<RenderGroup> groups = layout->pages[layer]->groups;
        for (auto group = groups.rbegin(); group != groups.rend(); ++group)
            for (auto id = group->members.rbegin(); id != group->members.rend(); ++id) {
                if (filter && !filter(int32_t(*id), user)) continue;
                // The ids come from the copied groups, so each is looked up afresh, and one that a
                // callback has removed in the meantime is skipped.
                GenericRenderObject* object = LookupObject(*layout, *id);
                if (!object) continue;
                const int32_t report = HitTestObject(*layout, *object, p, tol);
                // The filter was given the member's id, but the callback receives the object's
                // base id; the two need not be interchangeable for the caller.
                if (report != kNotReported) callback(report, int32_t(object->GetBaseId()), user);
            }
    }
    return 1;
}

} // namespace restrel
