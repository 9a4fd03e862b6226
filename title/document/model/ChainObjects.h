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

// A place in a line: the line and an offset in it.
struct LinePosition {
    TE_RECORD* line = nullptr;
    int32_t offset = 0;
};
// Moves the line by step along its own (rotated) vertical axis.
void OffsetObjectPosition(LayoutRecord& layout, TE_RECORD& line, double step);
// Moves the first line and every line after it in the chain by step along their vertical axes.
void MoveTextObjectsBelow(LayoutRecord& layout, TextChain& chain, const TE_RECORD& first, double step);
// Starts a new line where the source stands, with the source's text properties and, on its end, the
// style and text description of the source's character at index; it asks to be placed from its frame.
void CopyLineStart(LayoutRecord& layout, TE_RECORD& line, const TE_RECORD& source, uint32_t index);
// The distance from one baseline to the next below this line, leaving out the chain's leading: the
// tallest of its text descriptions' sizes and leadings, plus the line's own leading.
double LineHeight(LayoutRecord& layout, const TE_RECORD& line);
// A line break at the end of the position's line: the position moves to the next line when every line
// after it is empty, else to the start of a new line one step below; false when the line has no chain.
bool OpenLineAfter(LayoutRecord& layout, LinePosition& position, double step);
// A new line one line step (line height and chain leading) below the line, the lines after it moved
// down with it; null when the line has no chain.
TE_RECORD* AppendLineAfter(LayoutRecord& layout, TE_RECORD& line);
// Moves a chained line to position (then step down its vertical axis) along the chain's locked axes
// only; the other axes keep the place the chain flow gave the line.
void MoveLineInChainFrame(LayoutRecord& layout, TE_RECORD& line, Point2 position, double step);

// A new free line at (x, y) in a new chain of layer `layer` set up from chain-defaults row 0; answers
// its id, 0 when the layer does not exist or no id is free.
uint32_t CreateTextObjectInNewChain(LayoutRecord& layout, uint32_t layer, uint32_t requested, double x,
                                    double y);
// A new line at the end of the chain of that key on the layer; answers its id, 0 when the layer or the
// chain does not exist or no id is free.
uint32_t AddChainLine(LayoutRecord& layout, uint32_t layer, int32_t key, uint32_t requested);

} // namespace restrel
