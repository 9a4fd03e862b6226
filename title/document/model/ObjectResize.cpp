// The geometry snapshot, the resize transform and the width and height setters of draw objects.
#include "title/document/model/ObjectResize.h"

#include <algorithm>
#include <cmath>

#include "title/document/model/ChainObjects.h"
#include "title/document/model/ChangeScopes.h"
#include "title/document/model/DrawAttributes.h"
#include "title/document/model/GrabHandles.h"
#include "title/document/model/GraphicKinds.h"
#include "title/document/model/ObjectMap.h"
#include "title/document/rendering/GraphicPaths.h"
#include "title/document/rendering/LogoImages.h"
#include "title/document/rendering/ObjectBounds.h"

namespace restrel {

namespace {

// The unrotated bounds with tabs: the frame a resize works on.
constexpr uint32_t kResizeFrameBounds = 0xD;
constexpr uint32_t kWidthBounds = 0x20D, kHeightBounds = 0x5;

ResizeFrame CurrentFrame(LayoutRecord& layout, GenericRenderObject& object) {
    const Bounds b = object.GetBounds(layout, kResizeFrameBounds);
    return {{b.left, b.top}, {b.right - b.left, b.bottom - b.top}};
}

// Moves the object so that the anchor found now sits at the one given.
void MoveAnchorTo(LayoutRecord& layout, GenericRenderObject& object, Point2 wanted, int32_t handle,
                  bool scaleText) {
    const Point2 now =
        GetResizeAnchor(CurrentFrame(layout, object), handle, object.GetRotation(),
                        GetRotationCentre(layout, object, false), 0.0, scaleText, layout.pSCREENAR);
    const Point2 origin = object.GetOrigin();
    static_cast<void>(
        SetObjectPosition(layout, object, {origin.x + wanted.x - now.x, origin.y + wanted.y - now.y}, 1));
}

// Resizes a path to a target box, the stroke taken off both sizes so that it keeps its width.
void ResizePathObject(GE_RECORD& graphic, double aspect, double width, double height) {
    RebuildGraphicPath(graphic, aspect);
    double cw = graphic.size.x, ch = graphic.size.y;
    const double lw = graphic.HasLineParameters() ? graphic.lineWidth : 0.0;
    if (lw != 0.0) {
        cw = std::max(cw - lw, 0.0);
        ch = std::max(ch - lw, 0.0);
        width = std::max(width - lw, 0.0002);
        height = std::max(height - lw, 0.0002);
        MoveControlPoints(graphic, -lw / 2.0, -lw / 2.0);
    }
    ScaleControlPoints(graphic, cw > 0.0001 ? width / cw : 0.0, ch > 0.0001 ? height / ch : 0.0);
    if (lw != 0.0) MoveControlPoints(graphic, lw / 2.0, lw / 2.0);
    RebuildGraphicPath(graphic, aspect);
}

uint8_t SetGraphicDimension(LayoutRecord* layout, uint32_t id, double value, bool width) {
    GE_RECORD* graphic = layout ? LookupGraphicObject(*layout, id) : nullptr;
    if (!graphic) return 0;
    value = std::max(value, 0.00015);
    const double aspect = layout->pSCREENAR;
    const double d = width ? value / aspect : value;
    const double current = width ? graphic->size.x : graphic->size.y;
    if (std::fabs(current / d - 1.0) <= 0.00001) return 1;
    ChangeScopes scopes(*layout);
    const ChangeRecord change = MakeChangeRecord(*graphic);
    const Point2 corner =
        GetResizeAnchor(CurrentFrame(*layout, *graphic), kBottomRightHandle, graphic->rotation,
                        GetRotationCentre(*layout, *graphic, false), 0.0, false, aspect);
    if (!graphic->controlPoints.empty())
        ResizePathObject(*graphic, aspect, width ? d : graphic->size.x, width ? graphic->size.y : value);
    else
        (width ? graphic->size.x : graphic->size.y) = d;
    MoveAnchorTo(*layout, *graphic, corner, kBottomRightHandle, false);
    RecordObjectChange(*layout, change);
    return 1;
}

// Width from the handle frame's bounds, height from the face's; a vertical line not on a spline swaps them.
uint8_t ObjectDimension(LayoutRecord* layout, uint32_t id, double* out, bool width) {
    GenericRenderObject* object = layout && out ? LookupObject(*layout, id) : nullptr;
    if (!object) return 0;
    auto* line = dynamic_cast<TE_RECORD*>(object);
    const bool swapped = line && line->verticalText && line->enclosingType != kSplineText;
    const Bounds b = object->GetBounds(*layout, width ? kWidthBounds : kHeightBounds);
    *out = (width != swapped) ? b.right - b.left : b.bottom - b.top;
    return 1;
}

GE_RECORD* LogoGraphic(LayoutRecord* layout, uint32_t id) {
    GE_RECORD* graphic = layout ? LookupGraphicObject(*layout, id) : nullptr;
    return graphic && graphic->primitive == kLogoPrimitive ? graphic : nullptr;
}

} // namespace

// The opposite handle's position on the frame (the centre for code 1), turned about the centre by -R;
// a top handle of a line without scaled text keeps the baseline instead of the bottom.
Point2 GetResizeAnchor(const ResizeFrame& frame, int32_t handle, double degrees, Point2 centre,
                       double baseline, bool scaleText, double aspect) {
    const int32_t opposite = handle == kInsideFrame ? kInsideFrame : MirrorHandle(handle, 6);
    double height = frame.size.y;
    if (!scaleText && IsTopHandle(handle) && baseline > 0.0001) height = baseline;
    Point2 p = HandlePosition(
        {frame.origin.x, frame.origin.y, frame.origin.x + frame.size.x, frame.origin.y + height}, opposite);
    RotatePointAbout(p, centre, -degrees * kDegreesToRadians, aspect);
    return p;
}

Point2 KeepProportion(Point2 w, double q, int32_t handle) {
    if (!(q > 0.0001)) return w;
    const int32_t axes = HandleAxes(handle);
    if (axes == 0) return {w.x, w.x / q};
    if (axes == 1) return {w.y * q, w.y};
    const Point2 fromWidth{w.x, w.x / q}, fromHeight{w.y * q, w.y};
    auto distance = [&](Point2 c) { return (c.x - w.x) * (c.x - w.x) + (c.y - w.y) * (c.y - w.y); };
    return distance(fromHeight) < distance(fromWidth) ? fromHeight : fromWidth;
}

uint8_t SizeGraphicToLogo(LayoutRecord* layout, uint32_t id) {
    GE_RECORD* graphic = LogoGraphic(layout, id);
    if (!graphic) return 0;
    const LogoSizeRecord size = LogoSizeForGraphic(*layout, graphic->logo);
    ChangeScopes scopes(*layout);
    return SetObjectWidth(layout, id, size.width) & SetObjectHeight(layout, id, size.height);
}

uint8_t FitGraphicToLogoAspect(LayoutRecord* layout, uint32_t id) {
    GE_RECORD* graphic = LogoGraphic(layout, id);
    if (!graphic) return 0;
    const LogoSizeRecord size = LogoSizeForGraphic(*layout, graphic->logo);
    if (size.width <= 0 || size.height <= 0) return 0;
    const double w = size.width, h = size.height;
    const Bounds face = graphic->GetBounds(*layout, kBoundUnrotated);
    double width = face.right - face.left, height = face.bottom - face.top;
    // The side further from the image's own size follows the other.
    if (std::fabs(1.0 - height / h) > std::fabs(1.0 - width / w))
        height = width * h / w;
    else
        width = height * w / h;
    ChangeScopes scopes(*layout);
    return SetObjectWidth(layout, id, width) & SetObjectHeight(layout, id, height);
}

ObjectGeometry* CreateObjectGeometry(LayoutRecord* layout, uint32_t id, bool screenAspect) {
    GenericRenderObject* object = layout ? LookupObject(*layout, id) : nullptr;
    if (!object) return nullptr;
    auto* g = new ObjectGeometry;
    const ResizeFrame frame = CurrentFrame(*layout, *object);
    g->origin = frame.origin;
    g->size = frame.size;
    g->centre = GetRotationCentre(*layout, *object, false);
    const double own = frame.size.y > 0.0001 ? frame.size.x / frame.size.y : 0.0;
    g->aspect = screenAspect || own < 0.0001 ? layout->pSCREENAR : own;
    g->mirroredX = IsMirroredX(*object);
    g->mirroredY = IsMirroredY(*object);
    if (auto* line = dynamic_cast<TE_RECORD*>(object); line && line->enclosingType == kNormalText)
        g->baselineOffset = line->GetOrigin().y - frame.origin.y;
    return g;
}

void FreeObjectGeometry(ObjectGeometry* geometry) {
    delete geometry;
}

int32_t TransformObject(LayoutRecord* layout, uint32_t id, int32_t handle, double x, double y,
                        uint8_t keepAspect, uint8_t fromCentre, uint8_t scaleText,
                        const ObjectGeometry* geometry) {
    GenericRenderObject* found = layout && geometry ? LookupObject(*layout, id) : nullptr;
    auto* graphic = dynamic_cast<GE_RECORD*>(found);
    if (!graphic) return 0;
    const ObjectGeometry& s = *geometry;
    const double a = layout->pSCREENAR, degrees = graphic->rotation;
    ChangeScopes scopes(*layout);
    Point2 z = CurrentFrame(*layout, *graphic).size;
    z.x /= a;
    const int32_t anchorHandle = fromCentre ? kInsideFrame : handle;
    const bool anchorOnText = scaleText && !fromCentre;
    const ResizeFrame snapshot{s.origin, s.size};
    const Point2 anchor =
        GetResizeAnchor(snapshot, anchorHandle, degrees, s.centre, s.baselineOffset, anchorOnText, a);
    Point2 q{x, y};
    RotatePointAbout(q, s.centre, degrees * kDegreesToRadians, a);
    const Point2 at =
        HandlePosition({s.origin.x, s.origin.y, s.origin.x + s.size.x, s.origin.y + s.size.y}, handle);
    Point2 d{AffectsWidth(handle) ? q.x - at.x : 0.0, AffectsHeight(handle) ? q.y - at.y : 0.0};
    if (IsLeftHandle(handle)) d.x = -d.x;
    if (IsTopHandle(handle)) d.y = -d.y;
    if (fromCentre) {
        d = {2.0 * d.x, 2.0 * d.y};
    } else if (!scaleText && IsTopHandle(handle) && s.baselineOffset > 0.0001) {
        d.y *= 2.0 - s.baselineOffset / s.size.y;
    }
    Point2 w{s.size.x + d.x, s.size.y + d.y};
    int32_t result = kResizeDone;
    if (w.x < 0.0) {
        w.x = -w.x;
        result |= kResizeFlippedX;
    }
    if (w.y < 0.0) {
        w.y = -w.y;
        result |= kResizeFlippedY;
    }
    if (keepAspect) w = KeepProportion(w, s.aspect, handle);
    w = {std::max(w.x, 1.0), std::max(w.y, 1.0)};
    const bool wantX = (s.mirroredX != 0) != ((result & kResizeFlippedX) != 0);
    const bool wantY = (s.mirroredY != 0) != ((result & kResizeFlippedY) != 0);
    ToggleMirror(*graphic, IsMirroredX(*graphic) != wantX, IsMirroredY(*graphic) != wantY, a);
    w.x /= a;
    if (graphic->IsPathObject()) {
        ScaleControlPoints(*graphic, z.x > 0.0 ? w.x / z.x : 1.0, z.y > 0.0 ? w.y / z.y : 1.0);
        RebuildGraphicPath(*graphic, a);
    } else {
        graphic->size = w;
    }
    MoveAnchorTo(*layout, *graphic, anchor, MirrorHandle(anchorHandle, uint32_t(result & 6)), anchorOnText);
    RecordObjectChange(*layout, MakeChangeRecord(*graphic));
    return result;
}

uint8_t GetObjectWidth(LayoutRecord* layout, uint32_t id, double* width) {
    return ObjectDimension(layout, id, width, true);
}

uint8_t GetObjectHeight(LayoutRecord* layout, uint32_t id, double* height) {
    return ObjectDimension(layout, id, height, false);
}

uint8_t SetObjectWidth(LayoutRecord* layout, uint32_t id, double width) {
    return SetGraphicDimension(layout, id, width, true);
}

uint8_t SetObjectHeight(LayoutRecord* layout, uint32_t id, double height) {
    return SetGraphicDimension(layout, id, height, false);
}

} // namespace restrel
