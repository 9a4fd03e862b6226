// Object queries and placement.
#include "title/document/model/ObjectPlacement.h"

#include <cmath>
#include <string>

#include "title/document/model/ChainObjects.h"
#include "title/document/model/ObjectMap.h"
#include "title/document/model/TextPlacement.h"
#include "title/document/rendering/ChainFlow.h"
#include "title/document/rendering/ObjectBounds.h"

namespace restrel {

namespace {

constexpr size_t kOtherAnonymousCounter = 13;
constexpr uint32_t kFaceUnturned = kBoundLineAlone | kBoundUnrotated;
constexpr uint32_t kCornerFlags = 0x209 | kBoundUnrotated;
constexpr double kSkewTolerance = 9.999999999999999e-6;

TextChain* ChainOfObject(LayoutRecord& layout, const TE_RECORD& line) {
    return FindChainOfTextObject(layout, line.GetId(), nullptr);
}

bool IsFirstOfChain(LayoutRecord& layout, const TE_RECORD& line) {
    TextChain* chain = ChainOfObject(layout, line);
    return chain && !chain->lines.empty() && chain->lines.front() == &line;
}

void RelayoutChainOf(LayoutRecord& layout, const TE_RECORD& line) {
    if (TextChain* chain = ChainOfObject(layout, line)) static_cast<void>(ReflowChain(layout, *chain));
}

// The point a text object is placed by: the chain box for linked chains, its own position otherwise.
Point2 PlacePoint(LayoutRecord& layout, const TE_RECORD& line) {
    if (IsBoxOrBlockLine(line)) return ChainOrigin(layout, line);
    return line.GetOrigin();
}

// The lines after a free line of a chain that locks lines follow its move along the locked axes.
void MoveLockedFollowers(LayoutRecord& layout, TE_RECORD& line, Point2 move) {
    TextChain* chain = ChainOfObject(layout, line);
    if (!chain || (!chain->lockedLinesX && !chain->lockedLinesY)) return;
    const double aspect = layout.pSCREENAR;
    for (size_t i = FindObjectInChain(*chain, line.GetId()) + 1; i < chain->lines.size(); ++i) {
        TE_RECORD& next = *chain->lines[i];
        Point2 v = TurnPoint(move, {}, next.rotation, aspect);
        if (!chain->lockedLinesX) v.x = 0.0;
        if (!chain->lockedLinesY) v.y = 0.0;
        v = TurnPoint(v, {}, -next.rotation, aspect);
        static_cast<void>(SetObjectPosition(layout, next, Added(next.GetOrigin(), v), 0));
    }
    RelayoutChainOf(layout, line);
}

// The middle of a free line's baseline before it is turned.
Point2 BaselineMiddle(LayoutRecord& layout, TE_RECORD& line) {
    const Bounds b = line.GetBounds(layout, kFaceUnturned);
    return {(b.left + b.right) / 2.0, line.txBase};
}

// The effective angle the line would have with this rotation.
double AngleWith(const TE_RECORD& line, double rotation) {
    return line.verticalText ? rotation - 90.0 : rotation;
}

bool SameName(const GenericRenderObject& object, const std::u16string& name) {
    return object.name == name;
}

} // namespace

uint32_t NextAnonymousId(LayoutRecord& layout, const GenericRenderObject& object) {
    std::array<uint32_t, 19>& counters = layout.defaults.anonymousIds;
    size_t counter = kOtherAnonymousCounter;
    if (const auto* graphic = dynamic_cast<const GE_RECORD*>(&object))
        if (graphic->primitive < counters.size()) counter = graphic->primitive;
    return ++counters[counter];
}

bool MoveObjectTo(LayoutRecord& layout, GenericRenderObject& object, Point2 point) {
    if (auto* graphic = dynamic_cast<GE_RECORD*>(&object))
        return SetObjectPosition(layout, *graphic, point, 0);
    auto* line = dynamic_cast<TE_RECORD*>(&object);
    if (!line) return false;
    if (IsBoxOrBlockLine(*line)) {
        if (!IsFirstOfChain(layout, *line)) return false;
        if (SetBoxOrigin(layout, *line, point)) RelayoutChainOf(layout, *line);
        return true;
    }
    const Point2 move = Subtracted(point, line->GetOrigin());
    if (!SetObjectPosition(layout, *line, point, 0)) return false;
    line->contentChanged = 1;
    MoveLockedFollowers(layout, *line, move);
    return true;
}

uint8_t IsGraphicObject(LayoutRecord* layout, uint32_t id) {
    return layout && LookupGraphicObject(*layout, id) ? 1 : 0;
}

uint8_t IsTextObject(LayoutRecord* layout, uint32_t id) {
    TE_RECORD* line = layout ? LookupTextObject(*layout, id) : nullptr;
    if (!line) return 0;
    return !IsBoxOrBlockLine(*line) || ChainOfObject(*layout, *line) ? 1 : 0;
}

uint8_t GetObjectRotation(LayoutRecord* layout, uint32_t id, double* degrees) {
    GenericRenderObject* object = layout && degrees ? LookupObject(*layout, id) : nullptr;
    if (auto* line = dynamic_cast<TE_RECORD*>(object))
        *degrees = line->rotation;
    else if (auto* graphic = dynamic_cast<GE_RECORD*>(object))
        *degrees = graphic->rotation;
    else
        return 0;
    return 1;
}

uint8_t SetObjectRotation(LayoutRecord* layout, uint32_t id, double degrees) {
    GenericRenderObject* object = layout ? LookupObject(*layout, id) : nullptr;
    if (!object) return 0;
    ChangeScopes scopes(*layout);
    const ChangeRecord change = MakeChangeRecord(*object);
    if (auto* graphic = dynamic_cast<GE_RECORD*>(object)) {
        graphic->rotation = degrees;
        RecordObjectChange(*layout, change);
        return 1;
    }
    auto* line = dynamic_cast<TE_RECORD*>(object);
    if (!line) return 0;
    const double aspect = layout->pSCREENAR;
    if (line->enclosingType == kSplineText) {
        line->rotation = degrees;
        line->contentChanged = 1;
        for (CachedBox& box : line->boxes) box.valid = 0;
        RecordObjectChange(*layout, change);
        return 1;
    }
    const double before = EffectiveAngle(*line);
    if (IsBoxOrBlockLine(*line)) {
        if (!IsFirstOfChain(*layout, *line)) {
            line->rotation = degrees;
            RecordObjectChange(*layout, change);
            return 1;
        }
        TextChain& chain = *ChainOfObject(*layout, *line);
        const Point2 position{chain.positionX, chain.positionY};
        const Point2 half{chain.sizeX * aspect / 2.0, chain.sizeY / 2.0};
        const Point2 centre = TurnPoint(Added(position, half), position, -before, aspect);
        const double after = AngleWith(*line, degrees);
        // The box turns about its centre: the position moves so that the centre stays.
        const Point2 moved = Subtracted(
            centre, Subtracted(TurnPoint(Added(position, half), position, -after, aspect), position));
        const Point2 shift = Subtracted(moved, position);
        chain.positionX = moved.x;
        chain.positionY = moved.y;
        const double d = degrees - line->rotation;
        const Point2 reference =
            TurnPoint(Added(Point2{chain.anchorX, chain.anchorY}, shift), moved, -d, aspect);
        chain.anchorX = reference.x;
        chain.anchorY = reference.y;
        for (TE_RECORD* each : chain.lines) {
            const Point2 at =
                TurnPoint(Added(each->GetOrigin(), shift), moved, std::fabs(d) > 1e-6 ? -d : 0.0, aspect);
            each->rotation += d;
            if (!(at == each->GetOrigin())) static_cast<void>(SetObjectPosition(*layout, *each, at, 0));
            each->contentChanged = 1;
        }
        line->rotation = degrees;
        RelayoutChainOf(*layout, *line);
        RecordObjectChange(*layout, change);
        return 1;
    }
    // A free line turns about the middle of its baseline.
    const double after = AngleWith(*line, degrees);
    const Point2 origin = line->GetOrigin();
    const Point2 middle = BaselineMiddle(*layout, *line);
    const Point2 move =
        Subtracted(TurnPoint(middle, origin, -before, aspect), TurnPoint(middle, origin, -after, aspect));
    line->rotation = degrees;
    if (std::fabs(move.x) > 0.0 || std::fabs(move.y) > 0.0) {
        static_cast<void>(SetObjectPosition(*layout, *line, Added(origin, move), 0));
        MoveLockedFollowers(*layout, *line, move);
    }
    for (CachedBox& box : line->boxes) box.valid = 0;
    line->contentChanged = 1;
    RelayoutChainOf(*layout, *line);
    RecordObjectChange(*layout, change);
    return 1;
}

namespace {

// The point an object is placed by: a text object's place point, a graphic's origin; false for neither.
bool ObjectPlace(LayoutRecord& layout, GenericRenderObject* object, Point2& at) {
    if (auto* line = dynamic_cast<TE_RECORD*>(object))
        at = PlacePoint(layout, *line);
    else if (auto* graphic = dynamic_cast<GE_RECORD*>(object))
        at = graphic->cursor;
    else
        return false;
    return true;
}

uint8_t GetObjectCoordinate(LayoutRecord* layout, uint32_t id, double* value, bool isX) {
    Point2 at;
    if (!layout || !value || !ObjectPlace(*layout, LookupObject(*layout, id), at)) return 0;
    *value = isX ? at.x : at.y;
    return 1;
}

uint8_t SetObjectCoordinate(LayoutRecord* layout, uint32_t id, double value, bool isX) {
    GenericRenderObject* object = layout ? LookupObject(*layout, id) : nullptr;
    Point2 at;
    if (!object || !ObjectPlace(*layout, object, at)) return 0;
    (isX ? at.x : at.y) = value;
    ChangeScopes scopes(*layout);
    return MoveObjectTo(*layout, *object, at) ? 1 : 0;
}

} // namespace

uint8_t GetObjectX(LayoutRecord* layout, uint32_t id, double* x) {
    return GetObjectCoordinate(layout, id, x, true);
}

uint8_t GetObjectY(LayoutRecord* layout, uint32_t id, double* y) {
    return GetObjectCoordinate(layout, id, y, false);
}

uint8_t SetObjectX(LayoutRecord* layout, uint32_t id, double x) {
    return SetObjectCoordinate(layout, id, x, true);
}

uint8_t SetObjectY(LayoutRecord* layout, uint32_t id, double y) {
    return SetObjectCoordinate(layout, id, y, false);
}

uint8_t GetObjectCenter(LayoutRecord* layout, uint32_t id, double* point) {
    GenericRenderObject* object = layout && point ? LookupObject(*layout, id) : nullptr;
    if (!object) return 0;
    const double aspect = layout->pSCREENAR;
    Point2 c;
    if (auto* graphic = dynamic_cast<GE_RECORD*>(object)) {
        const Bounds b = graphic->GetBounds(*layout, kBoundUnrotated);
        c = {(b.left + b.right) / 2.0, (b.top + b.bottom) / 2.0};
    } else if (auto* line = dynamic_cast<TE_RECORD*>(object)) {
        if (line->enclosingType == kSplineText) {
            const Bounds b = line->GetBounds(*layout, kBoundUnrotated);
            c = {(b.left + b.right) / 2.0, (b.top + b.bottom) / 2.0};
        } else if (TextChain* chain = IsBoxOrBlockLine(*line) ? ChainOfObject(*layout, *line) : nullptr) {
            const Point2 position{chain->positionX, chain->positionY};
            c = TurnPoint(Added(position, Point2{chain->sizeX * aspect / 2.0, chain->sizeY / 2.0}), position,
                          -EffectiveAngle(*line), aspect);
        } else {
            const Bounds b = line->GetBounds(*layout, kFaceUnturned | kBoundTabs);
            c = TurnPoint(Point2{(b.left + b.right) / 2.0, line->txBase}, line->GetOrigin(),
                          -EffectiveAngle(*line), aspect);
        }
    } else {
        return 0;
    }
    point[0] = c.x;
    point[1] = c.y;
    return 1;
}

uint8_t GetObjectBounds(LayoutRecord* layout, uint32_t id, double* box, uint32_t flags) {
    GenericRenderObject* object = layout && box ? LookupObject(*layout, id) : nullptr;
    if (!object) return 0;
    const Bounds b = object->GetBounds(*layout, flags);
    box[0] = b.left;
    box[1] = b.top;
    box[2] = b.right;
    box[3] = b.bottom;
    return 1;
}

uint8_t GetObjectCorners(LayoutRecord* layout, uint32_t id, double* corners) {
    GenericRenderObject* object = layout && corners ? LookupObject(*layout, id) : nullptr;
    if (!object) return 0;
    const Bounds b = object->GetBounds(*layout, kCornerFlags);
    Point2 centre;
    double angle = 0.0;
    if (auto* line = dynamic_cast<TE_RECORD*>(object)) {
        centre = TextObjectOrigin(*layout, *line, false);
        angle = EffectiveAngle(*line);
    } else {
        centre = {(b.left + b.right) / 2.0, (b.top + b.bottom) / 2.0};
        angle = object->GetRotation();
    }
    const Point2 points[4] = {{b.left, b.top}, {b.right, b.top}, {b.right, b.bottom}, {b.left, b.bottom}};
    for (size_t i = 0; i < 4; ++i) {
        const Point2 p =
            std::fabs(angle) > 1e-6 ? TurnPoint(points[i], centre, -angle, layout->pSCREENAR) : points[i];
        corners[2 * i] = p.x;
        corners[2 * i + 1] = p.y;
    }
    return 1;
}

uint8_t SetSkew(LayoutRecord* layout, uint32_t id, const double* horizontal, const double* vertical) {
    GenericRenderObject* object = layout ? LookupObject(*layout, id) : nullptr;
    if (!object) return 0;
    const bool h = horizontal && std::fabs(*horizontal - object->GetSkewHorizontal()) > kSkewTolerance;
    const bool v = vertical && std::fabs(*vertical - object->GetSkewVertical()) > kSkewTolerance;
    if (!h && !v) return 1;
    ChangeScopes scopes(*layout);
    const ChangeRecord change = MakeChangeRecord(*object);
    if (h) object->SetSkewHorizontal(*horizontal);
    if (v) object->SetSkewVertical(*vertical);
    RecordObjectChange(*layout, change);
    return 1;
}

uint8_t GetSkew(LayoutRecord* layout, uint32_t id, double* horizontal, double* vertical) {
    GenericRenderObject* object = layout ? LookupObject(*layout, id) : nullptr;
    if (!object) return 0;
    if (dynamic_cast<GE_RECORD*>(object)) {
        if (horizontal) *horizontal = object->GetSkewHorizontal();
        if (vertical) *vertical = object->GetSkewVertical();
    }
    return 1;
}

uint8_t SetObjectName(LayoutRecord* layout, uint32_t id, const ObjectNameData* record) {
    GenericRenderObject* object = layout ? LookupObject(*layout, id) : nullptr;
    if (!object) return 0;
    if (!record) return 1;
    const std::u16string name = record->name ? std::u16string(record->name) : std::u16string();
    if (!name.empty()) {
        bool taken = false;
        for (auto& page : layout->pages) {
            for (const TextChain& chain : page->chains)
                for (const TE_RECORD* line : chain.lines) {
                    if (!line) continue;
                    if (IsBoxOrBlockLine(*line) && line != chain.lines.front()) continue;
                    taken = taken || SameName(*line, name);
                }
            for (const GE_RECORD* graphic : page->drawObjects)
                taken = taken || (graphic && SameName(*graphic, name));
        }
        if (taken) {
            if (object->anonymousID == 0) object->anonymousID = NextAnonymousId(*layout, *object);
            return 0;
        }
    }
    ChangeScopes scopes(*layout);
    const ChangeRecord change = MakeChangeRecord(*object);
    object->name = name;
    object->anonymousID = 0;
    RecordObjectChange(*layout, change);
    return 1;
}

} // namespace restrel
