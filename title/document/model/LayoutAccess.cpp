// What the layout file reader changes in a layout.
#include "title/document/model/LayoutAccess.h"

#include <cmath>

#include "title/document/model/ChainObjects.h"
#include "title/document/model/ChangeScopes.h"
#include "title/document/model/ObjectMap.h"
#include "title/document/model/Objects.h"
#include "title/document/rendering/GraphicPaths.h"
#include "title/document/rendering/Measurement.h"

namespace restrel {

bool SetLayoutDimension(LayoutRecord* layout, const LayoutDimensionData* record) {
    if (!layout || !record || record->pXPIXELS > kMaxFrameSide || record->pYLINES > kMaxFrameSide)
        return false;
    layout->pXPIXELS = record->pXPIXELS;
    layout->pYLINES = record->pYLINES;
    layout->pSCREENAR = record->pSCREENAR;
    layout->growthDirection = record->growthDirection;
    return true;
}

void AddGraphicPoints(LayoutRecord& layout, uint16_t id, const ControlPoints& points) {
    GE_RECORD* g = LookupGraphicObject(layout, id);
    if (!g || points.empty()) return;
    ObjectBatchScope batch(layout);
    g->controlPoints.insert(g->controlPoints.end(), points.begin(), points.end());
    RebuildGraphicPath(*g, layout.pSCREENAR);
    RecordObjectChange(layout, MakeChangeRecord(*g));
}

bool SetTextBaseProperties(LayoutRecord* layout, uint16_t id, const BasePropertiesData* record) {
    TE_RECORD* line = layout && record && id != 0 ? LookupTextObject(*layout, id) : nullptr;
    if (!line) return false;
    static_cast<void>(SetObjectPosition(*layout, *line, Point2{record->XPos, record->txBase}, 0));
    line->rotation = record->angle;
    return true;
}

bool SetTextEnclosure(LayoutRecord& layout, uint16_t id, uint32_t type) {
    TE_RECORD* line = LookupTextObject(layout, id);
    if (!line || type > kSplineText) return false;
    line->enclosingType = type;
    if (type == kSplineText) {
        line->controlPoints.clear();
        MarkLineLayoutStale(*line);
        line->remeasure |= 1;
    }
    return true;
}

void ConvertRotatedTextPosition(LayoutRecord& layout, uint16_t id) {
    TE_RECORD* line = LookupTextObject(layout, id);
    if (!line || line->enclosingType == kSplineText || line->verticalText ||
        !(std::fabs(line->rotation) > 1e-6))
        return;
    const Bounds face = line->GetBounds(layout, 0x5);
    Point2 base{line->XPos, line->txBase};
    RotatePointAbout(base, Point2{(face.left + face.right) / 2.0, line->txBase},
                     line->rotation * -kDegreesToRadians, layout.pSCREENAR);
    static_cast<void>(SetObjectPosition(layout, *line, base, 0));
}

void SwapLayoutNotifyList(LayoutRecord& layout, std::vector<ChangeListener*>& listeners) {
    layout.listeners.swap(listeners);
}

} // namespace restrel
