#include "title/editing/LayoutStateNavigation.h"

#include <algorithm>

#include "title/framework/ScopedLocks.h"

namespace Lumaret::Implementation {

namespace {

// The read lock on the edited layout and its document handle; Handle() is null when either is missing.
class Reading {
public:
    explicit Reading(Lumaret::Implementation::HasLayoutRec* layout)
        : lock_(layout), handle_(layout != nullptr && lock_.IsLocked() ? layout->GetLayoutRec() : nullptr) {}
    LDLayout Handle() const { return handle_; }

private:
    ReadLock lock_;
    LDLayout handle_;
};

constexpr uint32_t kOpenSpline = 16;
constexpr uint32_t kClosedSpline = 17;

} // namespace

bool RangeVisitor::Accept(uint16_t id) {
    if (id != first_ && id != second_) return inside_;
    if (first_ != second_ && !inside_) {
        inside_ = true;
        return true;
    }
    inside_ = false;
    done_ = true;
    return true;
}

uint8_t OrderingVisitor::Visit(uint16_t id) {
    if (id == first_) {
        result_ = true;
        return 0;
    }
    if (id == second_) {
        result_ = false;
        return 0;
    }
    return 1;
}

bool LayoutStateNavigation::IsTextObject(uint16_t id) {
    const Reading reading(layout_);
    return reading.Handle() != nullptr && LDIsTextObject(reading.Handle(), id) != 0;
}

bool LayoutStateNavigation::IsGraphicObject(uint16_t id) {
    const Reading reading(layout_);
    return reading.Handle() != nullptr && LDIsGraphicObject(reading.Handle(), id) != 0;
}

bool LayoutStateNavigation::IsLogoGraphic(uint16_t id) {
    const Reading reading(layout_);
    return reading.Handle() != nullptr && LDGetGraphicLogo(reading.Handle(), id) != 0;
}

bool LayoutStateNavigation::HasEditablePoints(uint16_t id) {
    const Reading reading(layout_);
    if (reading.Handle() == nullptr) return false;
    uint32_t primitive = 0;
    if (LDIsGraphicObject(reading.Handle(), id) != 0) {
        restrel::GraphicPrimitiveData record{12, 1, 0};
        if (LDGetGraphicPrimitive(reading.Handle(), id, &record) != 0) primitive = record.primitive;
        if (primitive == kClosedSpline) primitive = kOpenSpline;
    }
    if (primitive == 10 || primitive == kOpenSpline || primitive == 18) return true;
    return LDGetControlPointCount(reading.Handle(), id) > 0;
}

int32_t LayoutStateNavigation::GetControlPointCount(uint16_t id) {
    const Reading reading(layout_);
    if (reading.Handle() == nullptr) return 0;
    return std::max(LDGetControlPointCount(reading.Handle(), id), 0);
}

bool LayoutStateNavigation::ForEachTextObjectInLayer(int32_t layer, restrel::ObjectIdCallback* visitor) {
    const Reading reading(layout_);
    return reading.Handle() != nullptr && layer >= 0 &&
           LDForEachTextObjectInLayer(reading.Handle(), uint32_t(layer), visitor) != 0;
}

bool LayoutStateNavigation::ForEachGraphicObjectInLayer(int32_t layer, restrel::ObjectIdCallback* visitor) {
    const Reading reading(layout_);
    return reading.Handle() != nullptr && layer >= 0 &&
           LDForEachGraphicObjectInLayer(reading.Handle(), uint32_t(layer), visitor) != 0;
}

bool LayoutStateNavigation::ForEachObjectInLayer(int32_t layer, restrel::ObjectIdCallback* visitor) {
    return ForEachTextObjectInLayer(layer, visitor) && ForEachGraphicObjectInLayer(layer, visitor);
}

bool LayoutStateNavigation::ForEachChainObject(uint32_t chain, restrel::ObjectIdCallback* visitor) {
    const Reading reading(layout_);
    return reading.Handle() != nullptr && LDForEachChainObject(reading.Handle(), chain, visitor) != 0;
}

bool LayoutStateNavigation::GetObjectsInLayer(int32_t layer, std::vector<uint16_t>* ids) {
    ListVisitor visitor(ids);
    if (!ForEachObjectInLayer(layer, &visitor)) return false;
    std::sort(ids->begin(), ids->end());
    return true;
}

bool LayoutStateNavigation::GetChainObjects(uint32_t chain, std::vector<uint16_t>* ids) {
    ListVisitor visitor(ids);
    return ForEachChainObject(chain, &visitor);
}

bool LayoutStateNavigation::GetChainRange(uint16_t first, uint16_t second, std::vector<uint16_t>* ids) {
    RangeVisitor visitor(ids, first, second);
    if (!ForEachChainObject(GetChainOfObject(first), &visitor)) return false;
    std::sort(ids->begin(), ids->end());
    return true;
}

bool LayoutStateNavigation::IsObjectBefore(uint16_t first, uint16_t second) {
    OrderingVisitor visitor(first, second);
    ForEachChainObject(GetChainOfObject(first), &visitor);
    return visitor.Result();
}

bool LayoutStateNavigation::GetTextPosition(const ObjectTextPosition& position, ChainTextPosition* out) {
    const Reading reading(layout_);
    uint32_t chain = 0;
    int32_t offset = 0;
    if (reading.Handle() == nullptr ||
        LDResolveTextPosition(reading.Handle(), position.id, position.index, &chain, &offset) == 0)
        return false;
    *out = {chain, offset};
    return true;
}

bool LayoutStateNavigation::GetObjectTextPosition(const ChainTextPosition& position,
                                                  ObjectTextPosition* out) {
    const Reading reading(layout_);
    uint16_t id = 0;
    int32_t index = 0;
    if (reading.Handle() == nullptr ||
        LDNormalizeTextPosition(reading.Handle(), position.chain, position.offset, &id, &index) == 0 ||
        id == 0)
        return false;
    *out = {id, index};
    return true;
}

uint32_t LayoutStateNavigation::GetChainOfObject(uint16_t id) {
    ChainTextPosition position;
    return GetTextPosition({id, 0}, &position) ? position.chain : 0;
}

int32_t LayoutStateNavigation::GetTextEnd(uint16_t id) {
    const Reading reading(layout_);
    if (reading.Handle() == nullptr || !IsTextObject(id)) return 0;
    int32_t end = 0;
    return LDGetTextEnd(reading.Handle(), id, &end) != 0 ? end : 0;
}

bool LayoutStateNavigation::MoveTextPosition(const ObjectTextPosition& position, ObjectTextPosition* out,
                                             uint32_t direction, uint32_t unit) {
    const Reading reading(layout_);
    if (reading.Handle() == nullptr) return false;
    restrel::TextCaret caret{position.id, position.index, 0, 0};
    if (LDMoveTextPosition(reading.Handle(), &caret, direction, unit) == 0) return false;
    *out = {caret.resultId, caret.resultOffset};
    return true;
}

int32_t LayoutStateNavigation::GetLayerCount() {
    const Reading reading(layout_);
    return reading.Handle() != nullptr ? int32_t(LDGetLayerCount(reading.Handle())) : 0;
}

uint16_t LayoutStateNavigation::GetLayerFirstObject(int32_t layer) {
    const Reading reading(layout_);
    return reading.Handle() != nullptr && layer >= 0
               ? LDGetLayerFirstObject(reading.Handle(), uint32_t(layer))
               : 0;
}

} // namespace Lumaret::Implementation
