// Text objects within their chains and layers: finding a line's chain and layer and its place in the
// chain (through a per-chain cache of positions), turning chain offsets into line offsets and back,
// adding lines to chains, sorting a chain's lines by position, and moving objects.
#pragma once

#include <cstdint>
#include <list>

#include "title/document/model/Layout.h"

namespace restrel {

// The chain of a text object and its layer; null when the object is no text object or has no chain.
TextChain* FindChainOfTextObject(LayoutRecord& layout, uint32_t object, uint32_t* layer);
// The index of the object among the chain's lines (the line count when absent). The chain's cache is a
// hint: an entry counts only when the line at its index carries the id.
size_t FindObjectInChain(TextChain& chain, uint32_t object);
// The first chain of the list holding the object.
TextChain* FindChainHolding(std::list<TextChain>& chains, uint32_t object);
// The first chain of the list the object names: the head line of a box or block chain, any line of
// another chain.
TextChain* FindChainByMember(std::list<TextChain>& chains, uint32_t object);
// The key of the chain that holds the object, layers in order; 0 when none.
int32_t GetChainKey(LayoutRecord* layout, uint32_t object);
// 0 for a layout of one layer; else the first layer holding the object, -1 when none does.
int32_t GetObjectLayerIndex(LayoutRecord& layout, uint32_t object);
int32_t GetChainLayerIndex(LayoutRecord& layout, int32_t chain);
// A layer of one chain of one line holding nothing but its end (or a tab), and no draw objects.
bool IsLayerTrivial(const Page& layer);
std::vector<GE_RECORD*>& GetDrawListOf(LayoutRecord& layout, const GE_RECORD& graphic);

struct ChainOffset {
    int32_t chain = 0;
    int32_t offset = 0;
};
struct ObjectOffset {
    uint16_t object = 0;
    int32_t offset = 0;
    bool operator==(const ObjectOffset&) const = default;
};
ChainOffset ChainOffsetOf(TextChain& chain, uint32_t object, int32_t offset);
// The line and offset of a chain offset: the end of a line is reported at the start of the next, an
// empty line after a soft end at the end of the line before; (0, 0) past the chain.
ObjectOffset ObjectOffsetOf(TextChain& chain, int32_t offset);

// A new line before the insertion point of the chain, a copy of the template's text properties or a
// fresh line of the layout's default style and text description; in the chain's render group.
TE_RECORD* AddTextObjectToChain(TextChain& chain, LayoutRecord& layout, size_t insertAt,
                                const TE_RECORD* model, uint32_t requested);
TE_RECORD* AddTextObjectAfter(TextChain& chain, LayoutRecord& layout, const TE_RECORD* after,
                              uint32_t requested);

// Reorders the chain's lines top to bottom (vertical lines right to left), equal rows by the tab stop
// their leading tabs reach; false when no chain has the key.
uint8_t SortChainLines(LayoutRecord* layout, int32_t key);
// Moves an object to a position and records the change; nothing (and true) when it is there already.
bool SetObjectPosition(LayoutRecord& layout, GenericRenderObject& object, Point2 position, int32_t mode);

} // namespace restrel
