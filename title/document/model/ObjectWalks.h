// Walks over the objects of a layer, a chain or a render group in the layout's own order, handing each
// id (or its outline corners) to a callback object of the caller's; none changes anything.
#pragma once

#include <cstdint>
#include <vector>

#include "title/document/model/Layout.h"

namespace restrel {

// The caller's callbacks: only the first operation is called; false stops the walk.
class ObjectIdCallback {
public:
    virtual uint8_t Visit(uint16_t id) = 0;

protected:
    ~ObjectIdCallback() = default;
};
class ObjectOutlineCallback {
public:
    // corners: four (x, y) points, left-top, right-top, right-bottom, left-bottom; end just past them.
    virtual uint8_t Visit(uint16_t id, uint32_t chainKey, uint32_t flags, const double* corners,
                          const double* end) = 0;

protected:
    ~ObjectOutlineCallback() = default;
};

// The layer's ids in stack order: each chain's lines (a linked chain by its first line), then its
// graphics.
std::vector<uint16_t> LayerOrder(const Page& layer, bool text, bool graphics);
uint32_t OutlineFlags(const GenericRenderObject& object);

uint16_t GetLayerFirstObject(LayoutRecord* layout, uint32_t layer);
uint8_t GetNextObjectInLayer(LayoutRecord* layout, uint32_t id, uint16_t* result);
uint8_t GetPreviousObjectInLayer(LayoutRecord* layout, uint32_t id, uint16_t* result);
uint8_t ForEachObjectInStackOrder(LayoutRecord* layout, uint32_t layer, ObjectIdCallback* callback);
uint8_t ForEachTextObjectInLayer(LayoutRecord* layout, uint32_t layer, ObjectIdCallback* callback);
uint8_t ForEachGraphicObjectInLayer(LayoutRecord* layout, uint32_t layer, ObjectIdCallback* callback);
uint8_t ForEachGroupedObject(LayoutRecord* layout, uint32_t layer, ObjectIdCallback* callback);
uint8_t ForEachGroupMember(LayoutRecord* layout, uint32_t group, ObjectIdCallback* callback);
uint8_t ForEachChainObject(LayoutRecord* layout, uint32_t chain, ObjectIdCallback* callback);
uint8_t ForEachObjectOutline(LayoutRecord* layout, uint32_t layer, ObjectOutlineCallback* callback);
uint8_t IsEmptyBoxChain(LayoutRecord* layout, uint32_t chain);

} // namespace restrel
