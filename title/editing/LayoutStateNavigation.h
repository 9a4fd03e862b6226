// The navigation queries of the editing state that the selection calls: object kinds and control
// points, the object walks of a layer or a text chain turned into id lists, the two text position
// forms and the moves between them, and the layer queries. Each takes the edited layout's read lock
// and answers its failure value when the lock or the document is missing.
#pragma once

#include <cstdint>
#include <vector>

#include "title/document/Restrel.h"
#include "title/framework/document/LayoutInterfaces.h"

namespace Lumaret::Implementation {

// A place in the text by object: 16-bit object id, index within the object's characters.
struct ObjectTextPosition {
    uint16_t id = 0;
    int32_t index = 0;
    bool operator==(const ObjectTextPosition&) const = default;
};

// A place in the text by chain: the document library's chain handle, offset within the chain.
struct ChainTextPosition {
    uint32_t chain = 0;
    int32_t offset = 0;
    bool operator==(const ChainTextPosition&) const = default;
};

// Collects the ids of a walk into an array (appended to).
class ListVisitor : public restrel::ObjectIdCallback {
public:
    explicit ListVisitor(std::vector<uint16_t>* ids) : ids_(ids) {}
    virtual ~ListVisitor() = default;
    uint8_t Visit(uint16_t id) override {
        if (Accept(id)) ids_->push_back(id);
        return Continue() ? 1 : 0;
    }
    virtual bool Accept(uint16_t) { return true; }
    virtual bool Continue() { return true; }

private:
    std::vector<uint16_t>* ids_;
};

// The stretch of a chain between two objects, in whichever order the walk meets them.
class RangeVisitor final : public ListVisitor {
public:
    RangeVisitor(std::vector<uint16_t>* ids, uint16_t first, uint16_t second)
        : ListVisitor(ids), first_(first), second_(second) {}
    bool Accept(uint16_t id) override;
    bool Continue() override { return !done_; }

private:
    uint16_t first_;
    uint16_t second_;
    bool inside_ = false;
    bool done_ = false;
};

// Which of two objects a chain walk meets first.
class OrderingVisitor final : public restrel::ObjectIdCallback {
public:
    OrderingVisitor(uint16_t first, uint16_t second) : first_(first), second_(second) {}
    virtual ~OrderingVisitor() = default;
    uint8_t Visit(uint16_t id) override;
    bool Result() const { return result_; }

private:
    uint16_t first_;
    uint16_t second_;
    bool result_ = false;
};

class LayoutStateNavigation {
public:
    // The edited layout (not owned; null: every query fails).
    void SetNavigationLayout(Lumaret::Implementation::HasLayoutRec* layout) { layout_ = layout; }
    Lumaret::Implementation::HasLayoutRec* GetNavigationLayout() const { return layout_; }

    bool IsTextObject(uint16_t id);
    bool IsGraphicObject(uint16_t id);
    bool IsLogoGraphic(uint16_t id);
    bool HasEditablePoints(uint16_t id);
    int32_t GetControlPointCount(uint16_t id);

    bool ForEachTextObjectInLayer(int32_t layer, restrel::ObjectIdCallback* visitor);
    bool ForEachGraphicObjectInLayer(int32_t layer, restrel::ObjectIdCallback* visitor);
    bool ForEachObjectInLayer(int32_t layer, restrel::ObjectIdCallback* visitor);
    bool ForEachChainObject(uint32_t chain, restrel::ObjectIdCallback* visitor);
    // Appended; on success the whole array sorted ascending.
    bool GetObjectsInLayer(int32_t layer, std::vector<uint16_t>* ids);
    // Appended in chain order.
    bool GetChainObjects(uint32_t chain, std::vector<uint16_t>* ids);
    // The first id's chain from one end to the other, appended, the whole array sorted ascending.
    bool GetChainRange(uint16_t first, uint16_t second, std::vector<uint16_t>* ids);
    // True when the walk of first's chain meets first before second (or they are the same).
    bool IsObjectBefore(uint16_t first, uint16_t second);

    bool GetTextPosition(const ObjectTextPosition& position, ChainTextPosition* out);
    bool GetObjectTextPosition(const ChainTextPosition& position, ObjectTextPosition* out);
    uint32_t GetChainOfObject(uint16_t id);
    int32_t GetTextEnd(uint16_t id);
    bool MoveTextPosition(const ObjectTextPosition& position, ObjectTextPosition* out, uint32_t direction,
                          uint32_t unit);

    int32_t GetLayerCount();
    uint16_t GetLayerFirstObject(int32_t layer);

protected:
    LayoutStateNavigation() = default;
    ~LayoutStateNavigation() = default;

private:
    Lumaret::Implementation::HasLayoutRec* layout_ = nullptr;
};

} // namespace Lumaret::Implementation
