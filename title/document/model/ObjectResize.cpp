// The geometry snapshot, the resize transform, the width and height setters and the box of six points.
#include "title/document/model/ObjectResize.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "title/document/model/ChainObjects.h"
#include "title/document/model/ChangeScopes.h"
#include "title/document/model/DrawAttributes.h"
#include "title/document/model/GrabHandles.h"
#include "title/document/model/GraphicKinds.h"
#include "title/document/model/ModelUtilities.h"
#include "title/document/model/ObjectMap.h"
#include "title/document/model/ObjectPlacement.h"
#include "title/document/model/Propagation.h"
#include "title/document/model/TextPlacement.h"
#include "title/document/rendering/ChainFlow.h"
#include "title/document/rendering/GraphicPaths.h"
#include "title/document/rendering/LogoImages.h"
#include "title/document/rendering/Measurement.h"
#include "title/document/rendering/ObjectBounds.h"

namespace restrel {

namespace {

constexpr uint32_t kWidthBounds = 0x20D, kHeightBounds = 0x5;
constexpr double kLeastDimension = 0.00015;

TE_RECORD* AsLine(GenericRenderObject& object) {
    return dynamic_cast<TE_RECORD*>(&object);
}

ResizeFrame CurrentFrame(LayoutRecord& layout, GenericRenderObject& object) {
    const Bounds b = GetObjectBounds(layout, object, true);
    return {{b.left, b.top}, GetObjectExtent(layout, object)};
}

// How far a free line's baseline sits below the frame's top; 0 for every other object.
double BaselineOffset(GenericRenderObject& object, const ResizeFrame& frame) {
    const TE_RECORD* line = AsLine(object);
    return line && line->enclosingType == kNormalText ? line->GetOrigin().y - frame.origin.y : 0.0;
}

TextChain* ChainOf(LayoutRecord& layout, const TE_RECORD& line) {
    return FindChainOfTextObject(layout, line.GetId(), nullptr);
}

// Moves the object's placing point (a chained line's: its chain box, through the chain's first line).
void MoveOrigin(LayoutRecord& layout, GenericRenderObject& object, Point2 move) {
    const Point2 to = Added(GetObjectOrigin(layout, object, 1), move);
    TE_RECORD* line = AsLine(object);
    if (line && IsBoxOrBlockLine(*line)) {
        TextChain* chain = ChainOf(layout, *line);
        if (chain && !chain->lines.empty() && chain->lines.front())
            static_cast<void>(MoveObjectTo(layout, *chain->lines.front(), to));
        return;
    }
    static_cast<void>(SetObjectPosition(layout, object, to, 1));
}

// Moves the object so that the anchor found now sits at the one given.
void MoveAnchorTo(LayoutRecord& layout, GenericRenderObject& object, Point2 wanted, int32_t handle,
                  bool scaleText) {
    const ResizeFrame frame = CurrentFrame(layout, object);
    const Point2 now =
        GetResizeAnchor(frame, handle, object.GetRotation(), GetRotationCentre(layout, object, false),
                        BaselineOffset(object, frame), scaleText, layout.pSCREENAR);
    const Point2 move = Subtracted(wanted, now);
    if (move.x != 0.0 || move.y != 0.0) MoveOrigin(layout, object, move);
}

// The top-left corner before a change (the anchor of handle 14), where the object is put back after it.
Point2 KeepCorner(LayoutRecord& layout, GenericRenderObject& object) {
    const ResizeFrame frame = CurrentFrame(layout, object);
    return GetResizeAnchor(frame, kBottomRightHandle, object.GetRotation(),
                           GetRotationCentre(layout, object, false), BaselineOffset(object, frame), false,
                           layout.pSCREENAR);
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

bool SetGraphicDimension(LayoutRecord& layout, GE_RECORD& graphic, double value, bool width) {
    const double aspect = layout.pSCREENAR;
    const double d = width ? value / aspect : value;
    const double current = width ? graphic.size.x : graphic.size.y;
    if (std::fabs(current / d - 1.0) <= 0.00001) return true;
    ChangeScopes scopes(layout);
    const ChangeRecord change = MakeChangeRecord(graphic);
    const Point2 corner = KeepCorner(layout, graphic);
    if (!graphic.controlPoints.empty())
        ResizePathObject(graphic, aspect, width ? d : graphic.size.x, width ? graphic.size.y : value);
    else
        (width ? graphic.size.x : graphic.size.y) = d;
    MoveAnchorTo(layout, graphic, corner, kBottomRightHandle, false);
    RecordObjectChange(layout, change);
    return true;
}

bool SetLineDimension(LayoutRecord& layout, TE_RECORD& line, double value, bool width, bool swap) {
    const double aspect = layout.pSCREENAR;
    ChangeScopes scopes(layout);
    const ChangeRecord change = MakeChangeRecord(line);
    const Point2 corner = KeepCorner(layout, line);
    if (line.enclosingType == kSplineText) {
        const Point2 size = line.size;
        const double sx = width && size.x > 0.0 ? value / (aspect * size.x) : 1.0;
        const double sy = !width && size.y > 0.0 ? value / size.y : 1.0;
        ScaleControlPoints(line, sx, sy);
        RebuildGraphicPath(line, aspect);
        line.contentChanged = 1;
        (width ? line.size.x : line.size.y) = width ? value / aspect : value;
        for (CachedBox& box : line.boxes) box.valid = 0;
    } else {
        if (swap && line.verticalText) width = !width;
        TextChain* chain = IsBoxOrBlockLine(line) ? ChainOf(layout, line) : nullptr;
        if (chain && line.enclosingType == kBoxText) {
            ResizeChainBox(layout, line,
                           width ? Point2{value, chain->sizeY}
                                 : Point2{ChainBoxSize(layout, *chain, false).x, value});
        } else if (chain) {
            const Point2 current = ChainBoxSize(layout, *chain, true);
            ResizeTextChain(layout, *chain, width ? Point2{value, current.y} : Point2{current.x, value},
                            current);
        } else {
            const Bounds w = line.GetBounds(layout, kWidthBounds), h = line.GetBounds(layout, kHeightBounds);
            const Point2 current{w.right - w.left, h.bottom - h.top};
            ScaleTextDescriptions(layout, {&line},
                                  width ? Point2{value, current.y} : Point2{current.x, value}, current);
            line.remeasure |= 3;
            static_cast<void>(RemeasureTextObject(layout, line));
        }
    }
    MoveAnchorTo(layout, line, corner, kBottomRightHandle, false);
    if (!IsBoxOrBlockLine(line)) RecordObjectChange(layout, change);
    return true;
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

// Both factors of a new size over a current one; false when they change nothing or either is 0.0001 or
// less (an axis of no size keeps its scale).
bool ScaleFactors(Point2 size, Point2 current, double& fx, double& fy) {
    if (size == current) return false;
    fx = std::fabs(current.x) <= 0.0001 ? 1.0 : size.x / current.x;
    fy = std::fabs(current.y) <= 0.0001 ? 1.0 : size.y / current.y;
    return fx > 0.0001 && fy > 0.0001;
}

// One description takes sizes scaled from the ones given, announced before and after; the chains laid
// out again are collected.
void ScaleDescription(LayoutRecord& layout, uint32_t id, double height, double width, double fx, double fy,
                      std::vector<int32_t>& chains) {
    if (!layout.tables.textDescriptions.Find(id)) return;
    PropagateTextDescriptionChange(layout, id, false, nullptr);
    TextDescriptionRecord& td = *layout.tables.textDescriptions.Find(id);
    td.txHeight = std::max(fy * height, 1.0);
    td.txWidth = std::max(fx * width, 1.0);
    PropagateTextDescriptionChange(layout, id, true, &chains);
    NoteTextDescriptionChange(layout, id, kContentChanged);
}

void ReflowChains(LayoutRecord& layout, const std::vector<int32_t>& chains) {
    if (!layout.state || layout.state->batchNesting != 0) return;
    for (const int32_t key : chains)
        if (TextChain* chain = FindChainOfObject(layout, key)) static_cast<void>(ReflowChain(layout, *chain));
}

// The lines whose descriptions a snapshot of the line keeps: a box or block line's whole chain.
std::vector<TE_RECORD*> SnapshotLines(LayoutRecord& layout, TE_RECORD& line) {
    if (IsBoxOrBlockLine(line))
        if (TextChain* chain = ChainOf(layout, line)) return chain->lines;
    return {&line};
}

} // namespace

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

void ScaleTextDescriptions(LayoutRecord& layout, const std::vector<TE_RECORD*>& lines, Point2 size,
                           Point2 current) {
    double fx = 1.0, fy = 1.0;
    if (!ScaleFactors(size, current, fx, fy)) return;
    std::vector<uint32_t> ids;
    for (TE_RECORD* line : lines)
        if (line)
            for (const uint32_t id : GetUsedTextDescriptions(*line))
                if (std::find(ids.begin(), ids.end(), id) == ids.end()) ids.push_back(id);
    std::vector<int32_t> chains;
    for (const uint32_t id : ids)
        if (const TextDescriptionRecord* td = layout.tables.textDescriptions.Find(id))
            ScaleDescription(layout, id, td->txHeight, td->txWidth, fx, fy, chains);
    ReflowChains(layout, chains);
}

void ScaleTextDescriptionsFromSnapshot(LayoutRecord& layout, Point2 size, const ObjectGeometry& geometry) {
    double fx = 1.0, fy = 1.0;
    if (!ScaleFactors(size, geometry.size, fx, fy)) return;
    std::vector<int32_t> chains;
    for (const auto& [id, kept] : geometry.textDescriptions)
        ScaleDescription(layout, kept.textDescription, kept.txHeight, kept.txWidth, fx, fy, chains);
    ReflowChains(layout, chains);
}

void RescaleChainFromSnapshot(LayoutRecord& layout, TextChain& chain, Point2 w, Point2 z,
                              const ObjectGeometry& geometry) {
    if (w == z) return;
    ScaleTextDescriptionsFromSnapshot(layout, {w.x * layout.pSCREENAR, w.y}, geometry);
    StackLines(layout, chain);
}

void ResizeTextChain(LayoutRecord& layout, TextChain& chain, Point2 size, Point2 current) {
    if (size == current) return;
    ScaleTextDescriptions(layout, chain.lines, size, current);
    StackLines(layout, chain);
}

namespace {

bool SetObjectDimension(LayoutRecord& layout, GenericRenderObject& object, double value, bool width,
                        bool swap) {
    value = std::max(value, kLeastDimension);
    if (auto* graphic = dynamic_cast<GE_RECORD*>(&object))
        return SetGraphicDimension(layout, *graphic, value, width);
    if (TE_RECORD* line = AsLine(object)) return SetLineDimension(layout, *line, value, width, swap);
    return false;
}

} // namespace

bool SetObjectWidth(LayoutRecord& layout, GenericRenderObject& object, double width, bool swap) {
    return SetObjectDimension(layout, object, width, true, swap);
}

bool SetObjectHeight(LayoutRecord& layout, GenericRenderObject& object, double height, bool swap) {
    return SetObjectDimension(layout, object, height, false, swap);
}

bool ApplyTransformedBox(LayoutRecord& layout, uint32_t id, const Point2* six) {
    GenericRenderObject* object = six ? LookupObject(layout, id) : nullptr;
    if (!object) return false;
    const double a = layout.pSCREENAR;
    TE_RECORD* line = AsLine(*object);
    ChangeScopes scopes(layout);
    const ChangeRecord change = MakeChangeRecord(*object);
    // The corners were turned by the angle the object's corners show, the origin point by its rotation.
    const double cornerAngle = line ? EffectiveAngle(*line) : object->GetRotation();
    const Point2 pivot = six[0], leftTop = six[1], rightTop = six[2], leftBottom = six[3];
    Point2 across = Subtracted(rightTop, leftTop), down = Subtracted(leftBottom, leftTop);
    RotatePointAbout(across, {}, cornerAngle * kDegreesToRadians, a);
    RotatePointAbout(down, {}, cornerAngle * kDegreesToRadians, a);
    static_cast<void>(SetObjectWidth(layout, *object, across.x, false));
    static_cast<void>(SetObjectHeight(layout, *object, down.y, false));
    Point2 origin = six[5];
    if (!line || line->enclosingType == kSplineText)
        RotatePointAbout(origin, pivot, object->GetRotation() * kDegreesToRadians, a);
    GenericRenderObject* placed = object;
    if (line && IsBoxOrBlockLine(*line))
        if (TextChain* chain = ChainOf(layout, *line); chain && !chain->lines.empty() && chain->lines.front())
            placed = chain->lines.front();
    static_cast<void>(MoveObjectTo(layout, *placed, origin));
    RecordObjectChange(layout, change);
    return true;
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
    auto g = std::make_unique<ObjectGeometry>();
    const ResizeFrame frame = CurrentFrame(*layout, *object);
    g->origin = frame.origin;
    g->size = frame.size;
    g->centre = GetRotationCentre(*layout, *object, false);
    const double own = frame.size.y > 0.0001 ? frame.size.x / frame.size.y : 0.0;
    g->aspect = screenAspect || own < 0.0001 ? layout->pSCREENAR : own;
    g->mirroredX = IsMirroredX(*object);
    g->mirroredY = IsMirroredY(*object);
    g->baselineOffset = BaselineOffset(*object, frame);
    if (TE_RECORD* line = AsLine(*object))
        for (TE_RECORD* each : SnapshotLines(*layout, *line))
            if (each)
                for (const uint32_t td : GetUsedTextDescriptions(*each))
                    if (const TextDescriptionRecord* record = layout->tables.textDescriptions.Find(td))
                        g->textDescriptions.try_emplace(
                            td, SnapshotTextSizes{record->txHeight, record->txWidth, td});
    return g.release();
}

void FreeObjectGeometry(ObjectGeometry* geometry) {
    delete geometry;
}

int32_t TransformObject(LayoutRecord* layout, uint32_t id, int32_t handle, double x, double y,
                        uint8_t keepAspect, uint8_t fromCentre, uint8_t scaleText,
                        const ObjectGeometry* geometry) {
    GenericRenderObject* object = layout && geometry ? LookupObject(*layout, id) : nullptr;
    auto* graphic = dynamic_cast<GE_RECORD*>(object);
    TE_RECORD* line = object ? AsLine(*object) : nullptr;
    if (!graphic && !line) return 0;
    const ObjectGeometry& s = *geometry;
    const double a = layout->pSCREENAR, degrees = object->GetRotation();
    ChangeScopes scopes(*layout);
    Point2 z = CurrentFrame(*layout, *object).size;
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
    // Draw objects and box lines turn over past their anchor; other text keeps its sign and is clamped.
    if (graphic || line->enclosingType == kBoxText) {
        if (w.x < 0.0) {
            w.x = -w.x;
            result |= kResizeFlippedX;
        }
        if (w.y < 0.0) {
            w.y = -w.y;
            result |= kResizeFlippedY;
        }
    }
    if (keepAspect) w = KeepProportion(w, s.aspect, handle);
    w = {std::max(w.x, 1.0), std::max(w.y, 1.0)};
    const bool wantX = (s.mirroredX != 0) != ((result & kResizeFlippedX) != 0);
    const bool wantY = (s.mirroredY != 0) != ((result & kResizeFlippedY) != 0);
    ToggleMirror(*object, IsMirroredX(*object) != wantX, IsMirroredY(*object) != wantY, a);
    w.x /= a;
    const Point2 shown{w.x * a, w.y};
    TextChain* chain = line && IsBoxOrBlockLine(*line) ? ChainOf(*layout, *line) : nullptr;
    if (object->IsPathObject()) {
        ScaleControlPoints(*object, z.x > 0.0 ? w.x / z.x : 1.0, z.y > 0.0 ? w.y / z.y : 1.0);
        RebuildGraphicPath(*object, a);
    } else if (line && !chain) {
        ScaleTextDescriptionsFromSnapshot(*layout, shown, s);
    } else if (chain && line->enclosingType == kBoxText) {
        if (scaleText) RescaleChainFromSnapshot(*layout, *chain, w, z, s);
        ResizeChainBox(*layout, *line, shown);
    } else if (chain) {
        RescaleChainFromSnapshot(*layout, *chain, w, z, s);
    } else if (graphic) {
        graphic->size = w;
    }
    MoveAnchorTo(*layout, *object, anchor, MirrorHandle(anchorHandle, uint32_t(result & 6)), anchorOnText);
    if (chain && layout->state)
        layout->state->changeSets[kChangedObjectKeys][line->GetBaseId()] |= 1;
    else
        RecordObjectChange(*layout, MakeChangeRecord(*object));
    return result;
}

uint8_t GetObjectWidth(LayoutRecord* layout, uint32_t id, double* width) {
    return ObjectDimension(layout, id, width, true);
}

uint8_t GetObjectHeight(LayoutRecord* layout, uint32_t id, double* height) {
    return ObjectDimension(layout, id, height, false);
}

uint8_t SetObjectWidth(LayoutRecord* layout, uint32_t id, double width) {
    GenericRenderObject* object = layout ? LookupObject(*layout, id) : nullptr;
    return object && SetObjectWidth(*layout, *object, width, true) ? 1 : 0;
}

uint8_t SetObjectHeight(LayoutRecord* layout, uint32_t id, double height) {
    GenericRenderObject* object = layout ? LookupObject(*layout, id) : nullptr;
    return object && SetObjectHeight(*layout, *object, height, true) ? 1 : 0;
}

} // namespace restrel
