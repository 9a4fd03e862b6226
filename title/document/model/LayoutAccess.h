// What the layout file reader changes in a layout besides the flat interface (the writer's queries are
// in LayoutQueries.h): its frame as one record, a graphic's appended control points, a text line's base
// properties, kind and turned-back x, and the exchange of its change listeners while a file loads.
#pragma once

#include <cstdint>
#include <vector>

#include "title/document/model/Layout.h"
#include "title/document/model/LayoutQueries.h"

namespace restrel {

// Stores the four values (no re-layout, no notification); false (nothing stored) for a null layout or
// record, or a width or height beyond kMaxFrameSide.
bool SetLayoutDimension(LayoutRecord* layout, const LayoutDimensionData* record);

// Appends the points to the graphic's and rebuilds its path for the screen aspect, inside an object
// batch, recording the graphic as changed; nothing for an empty list or a missing graphic.
void AddGraphicPoints(LayoutRecord& layout, uint16_t id, const ControlPoints& points);

// Moves the object to (XPos, txBase) and sets its angle; false for a null layout or record, id 0 or a
// missing object.
bool SetTextBaseProperties(LayoutRecord* layout, uint16_t id, const BasePropertiesData* record);
// Stores the kind of line (0 free, 1 box, 2 block, 3 spline); a spline starts empty and is measured
// again. False for a missing object or a kind past 3.
bool SetTextEnclosure(LayoutRecord& layout, uint16_t id, uint32_t type);
// A turned straight line (not vertical) whose x was kept as the x of its turned box: its base point
// turned back about the middle of its face on the baseline, so the line turns about that middle again.
void ConvertRotatedTextPosition(LayoutRecord& layout, uint16_t id);

// Exchanges the layout's change listeners with the given list.
void SwapLayoutNotifyList(LayoutRecord& layout, std::vector<ChangeListener*>& listeners);

} // namespace restrel
