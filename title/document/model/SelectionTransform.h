// A selection of several objects resized and placed as one block. A snapshot taken when a drag of the
// selection frame starts keeps the ids, their mirror states, their six points in the selection's turned
// frame, that frame, the common rotation and the proportion; every mouse move recomputes the objects
// from it, so a drag never accumulates rounding. The placement editor's size and position setters work
// on the same six points: they are scaled or moved in the selection's frame, turned back, and each
// object takes its new box from its own six points.
#pragma once

#include <cstdint>
#include <vector>

#include "title/document/model/Layout.h"
#include "title/document/model/SelectionFrame.h"

namespace restrel {

struct SelectionGeometry {
    std::vector<uint16_t> ids;
    std::vector<uint8_t> mirroredX, mirroredY; // of each id that names an object, in list order
    GroupPointsByObject points;                // in the selection's frame
    GroupControlPointsByObject controlPoints;  // kept empty
    SelectionBox frame;
    double rotation = 0.0;
    double aspect = 1.0;
};

// Turns the points back by -degrees and hands each object that exists its own six.
void ApplySelectionPoints(LayoutRecord& layout, const uint16_t* first, const uint16_t* last, double degrees,
                          const GroupPointsByObject& group);
// Scales the points (in the selection's frame) about their extent's top-left corner to the size, then
// applies them; nothing happens when the extent is thinner than 0.0001 either way.
void ResizeSelectionPoints(LayoutRecord& layout, const uint16_t* first, const uint16_t* last,
                           GroupPointsByObject group, Point2 size);

// Flat-interface calls. The snapshot is always made for a layout; null without one.
SelectionGeometry* CreateSelectionGeometry(LayoutRecord* layout, const uint16_t* first, const uint16_t* last);
void FreeSelectionGeometry(SelectionGeometry* geometry);
int32_t TransformSelection(LayoutRecord* layout, int32_t handle, Point2 point, uint8_t keepAspect,
                           uint8_t fromCentre, const SelectionGeometry* geometry);
void SetSelectionSize(LayoutRecord* layout, const uint16_t* first, const uint16_t* last, const double* size);
void MoveSelectionTo(LayoutRecord* layout, const uint16_t* first, const uint16_t* last, const double* point);

} // namespace restrel
