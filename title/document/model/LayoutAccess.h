// What the layout file reader and writer reach of a layout besides the flat interface: its frame as
// one record, walks over a layer's chains and draw objects, and the exchange of its change listeners
// while a file loads.
#pragma once

#include <cstddef>
#include <cstdint>
#include <list>
#include <memory>
#include <vector>

#include "title/document/model/Layout.h"

namespace restrel {

// The caller's frame record (version 1): version, width in pixels, height in lines, 4 bytes kept,
// screen aspect, growth direction.
struct LayoutDimension {
    uint32_t version = 1;
    uint32_t pXPIXELS = 0;
    uint32_t pYLINES = 0;
    uint32_t reserved = 0;
    double pSCREENAR = 0.0;
    uint32_t growthDirection = 0;
};
static_assert(offsetof(LayoutDimension, pSCREENAR) == 16 && offsetof(LayoutDimension, growthDirection) == 24);

// Fills the four values; false for a null layout or record.
bool GetLayoutDimension(const LayoutRecord* layout, LayoutDimension* record);
// Stores the four values (no re-layout, no notification); false for a null layout or record.
bool SetLayoutDimension(LayoutRecord* layout, const LayoutDimension* record);

// A walk over the chains of one layer.
struct ChainIterator {
    std::list<TextChain>::iterator at, end;
};
// Null when the layer does not exist or has no chains.
std::unique_ptr<ChainIterator> BeginLayerChains(LayoutRecord& layout, uint32_t layer);
// The key of the current chain, 0 at the end.
int32_t CurrentChainKey(const ChainIterator* iterator);
void NextChain(ChainIterator* iterator);

// The draw objects of a layer; null for a layer index out of range.
std::vector<GE_RECORD*>* GetLayerDrawList(LayoutRecord& layout, uint32_t layer);
// A walk over a draw list.
struct DrawIterator {
    std::vector<GE_RECORD*>::iterator at, end;
};
// Null when the list is null or empty.
std::unique_ptr<DrawIterator> BeginDrawList(std::vector<GE_RECORD*>* list);
// The iterator stepped on, null at the end (the iterator is then freed).
std::unique_ptr<DrawIterator> NextDraw(std::unique_ptr<DrawIterator> iterator);
// The id of the current draw object, 0 for none.
uint16_t CurrentDrawId(const DrawIterator* iterator);

// Exchanges the layout's change listeners with the given list.
void SwapChangeListeners(LayoutRecord& layout, std::vector<ChangeListener*>& listeners);

} // namespace restrel
