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

// A graphic's geometry as the file writer reads it (version 3 adds the skews).
struct GraphicGeometry {
    uint32_t version = 3;
    double rotation = 0.0;
    double fillets[8] = {};
    double x = 0.0, y = 0.0; // position
    double width = 0.0, height = 0.0;
    uint32_t attributes = 0;
    double skewHorizontal = 0.0, skewVertical = 0.0;
};
// False for a null layout or record or an id naming no graphic.
bool GetGraphicGeometry(LayoutRecord* layout, uint16_t id, GraphicGeometry* record);

// A control point as thirteen words: the point, the forward and the backward handle (doubles each) and
// the continuity code.
struct ControlPointWords {
    double x = 0.0, y = 0.0;
    double forwardX = 0.0, forwardY = 0.0;
    double backwardX = 0.0, backwardY = 0.0;
    uint32_t continuity = 0;
};
// False for a null layout or record, an id naming no graphic or an index past its points.
bool GetControlPointWords(LayoutRecord* layout, uint16_t id, uint32_t index, ControlPointWords* record);
// Appends the points to the graphic's and rebuilds its path for the screen aspect, inside an object
// batch, recording the graphic as changed; nothing for an empty list or a missing graphic.
void AppendControlPoints(LayoutRecord& layout, uint16_t id, const ControlPoints& points);

// A text object's base properties (version 5 adds the leading).
struct BaseProperties {
    uint32_t version = 5;
    double txBase = 0.0;
    double XPos = 0.0;
    double angle = 0.0;
    uint32_t verticalText = 0;
    uint32_t directionCode = 0;
    double objectLeading = 0.0;
};
// True whenever layout and record are given; an unknown object leaves the record as it was.
bool GetTextBaseProperties(LayoutRecord* layout, uint16_t id, BaseProperties* record);
// Moves the object to (XPos, txBase) and sets its angle; false for a null layout or record, id 0 or a
// missing object.
bool SetTextBaseProperties(LayoutRecord* layout, uint16_t id, const BaseProperties* record);
// Stores the kind of line (0 free, 1 box, 2 block, 3 spline); a spline starts empty and is measured
// again. False for a missing object or a kind past 3.
bool SetEnclosingObjectType(LayoutRecord& layout, uint16_t id, uint32_t type);
// A turned straight line (not vertical) whose x was kept as the x of its turned box: its base point
// turned back about the middle of its face on the baseline, so the line turns about that middle again.
void UnrotateTextX(LayoutRecord& layout, uint16_t id);

// Exchanges the layout's change listeners with the given list.
void SwapChangeListeners(LayoutRecord& layout, std::vector<ChangeListener*>& listeners);

} // namespace restrel
