// What the layout file reader and writer reach of a layout.
#include "title/document/model/LayoutAccess.h"

#include <algorithm>
#include <cmath>
#include <iterator>

#include "title/document/model/ChainObjects.h"
#include "title/document/model/ChangeScopes.h"
#include "title/document/model/ObjectMap.h"
#include "title/document/model/Objects.h"
#include "title/document/model/TextChains.h"
#include "title/document/rendering/GraphicPaths.h"
#include "title/document/rendering/Measurement.h"

namespace restrel {

bool GetLayoutDimension(const LayoutRecord* layout, LayoutDimension* record) {
    if (!layout || !record) return false;
    record->pXPIXELS = layout->pXPIXELS;
    record->pYLINES = layout->pYLINES;
    record->pSCREENAR = layout->pSCREENAR;
    record->growthDirection = uint32_t(layout->growthDirection);
    return true;
}

bool SetLayoutDimension(LayoutRecord* layout, const LayoutDimension* record) {
    if (!layout || !record) return false;
    layout->pXPIXELS = record->pXPIXELS;
    layout->pYLINES = record->pYLINES;
    layout->pSCREENAR = record->pSCREENAR;
    layout->growthDirection = int32_t(record->growthDirection);
    return true;
}

std::unique_ptr<ChainIterator> BeginLayerChains(LayoutRecord& layout, uint32_t layer) {
    if (layer >= layout.pages.size() || !layout.pages[layer] || layout.pages[layer]->chains.empty())
        return nullptr;
    std::list<TextChain>& chains = layout.pages[layer]->chains;
    return std::make_unique<ChainIterator>(ChainIterator{chains.begin(), chains.end()});
}

int32_t CurrentChainKey(const ChainIterator* iterator) {
    if (!iterator || iterator->at == iterator->end) return 0;
    return iterator->at->key;
}

void NextChain(ChainIterator* iterator) {
    if (iterator && iterator->at != iterator->end) ++iterator->at;
}

std::vector<GE_RECORD*>* GetLayerDrawList(LayoutRecord& layout, uint32_t layer) {
    if (layer >= layout.pages.size() || !layout.pages[layer]) return nullptr;
    return &layout.pages[layer]->drawObjects;
}

std::unique_ptr<DrawIterator> BeginDrawList(std::vector<GE_RECORD*>* list) {
    if (!list || list->empty()) return nullptr;
    return std::make_unique<DrawIterator>(DrawIterator{list->begin(), list->end()});
}

std::unique_ptr<DrawIterator> NextDraw(std::unique_ptr<DrawIterator> iterator) {
    if (!iterator || iterator->at == iterator->end || ++iterator->at == iterator->end) return nullptr;
    return iterator;
}

uint16_t CurrentDrawId(const DrawIterator* iterator) {
    if (!iterator || iterator->at == iterator->end || !*iterator->at) return 0;
    return (*iterator->at)->GetId();
}

bool GetGraphicGeometry(LayoutRecord* layout, uint16_t id, GraphicGeometry* record) {
    GE_RECORD* g = layout && record ? LookupGraphicObject(*layout, id) : nullptr;
    if (!g) return false;
    record->rotation = g->rotation;
    std::copy(std::begin(g->fillets), std::end(g->fillets), record->fillets);
    record->x = g->cursor.x;
    record->y = g->cursor.y;
    record->width = g->size.x;
    record->height = g->size.y;
    record->attributes = g->attributes;
    if (record->version >= 3) {
        record->skewHorizontal = g->skewHorizontal;
        record->skewVertical = g->skewVertical;
    }
    return true;
}

bool GetControlPointWords(LayoutRecord* layout, uint16_t id, uint32_t index, ControlPointWords* record) {
    GE_RECORD* g = layout && record ? LookupGraphicObject(*layout, id) : nullptr;
    if (!g || index >= g->controlPoints.size()) return false;
    const ControlPoint& p = g->controlPoints[index];
    *record = ControlPointWords{p.point.x, p.point.y, p.out.x, p.out.y, p.in.x, p.in.y, p.kind};
    return true;
}

void AppendControlPoints(LayoutRecord& layout, uint16_t id, const ControlPoints& points) {
    GE_RECORD* g = LookupGraphicObject(layout, id);
    if (!g || points.empty()) return;
    ObjectBatchScope batch(layout);
    g->controlPoints.insert(g->controlPoints.end(), points.begin(), points.end());
    RebuildGraphicPath(*g, layout.pSCREENAR);
    RecordObjectChange(layout, MakeChangeRecord(*g));
}

bool GetTextBaseProperties(LayoutRecord* layout, uint16_t id, BaseProperties* record) {
    if (!layout || !record) return false;
    if (TE_RECORD* line = LookupTextObject(*layout, id)) {
        record->txBase = line->txBase;
        record->XPos = line->XPos;
        record->angle = line->rotation;
        record->verticalText = line->verticalText;
        record->directionCode = line->directionCode;
        if (record->version >= 5) record->objectLeading = line->objectLeading;
    }
    return true;
}

bool SetTextBaseProperties(LayoutRecord* layout, uint16_t id, const BaseProperties* record) {
    TE_RECORD* line = layout && record && id != 0 ? LookupTextObject(*layout, id) : nullptr;
    if (!line) return false;
    static_cast<void>(SetObjectPosition(*layout, *line, Point2{record->XPos, record->txBase}, 0));
    line->rotation = record->angle;
    return true;
}

bool SetEnclosingObjectType(LayoutRecord& layout, uint16_t id, uint32_t type) {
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

void UnrotateTextX(LayoutRecord& layout, uint16_t id) {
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

void SwapChangeListeners(LayoutRecord& layout, std::vector<ChangeListener*>& listeners) {
    layout.listeners.swap(listeners);
}

} // namespace restrel
