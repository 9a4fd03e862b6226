// What an object id names and where the object stands: its kind, rotation, position, centre, bounds and
// corners, skews and name, with the setters that move, turn, skew and name single objects.
#pragma once

#include <cstdint>

#include "title/document/model/Layout.h"
#include "title/document/model/LayoutQueries.h"

namespace restrel {

inline Point2 Added(Point2 a, Point2 b) {
    return {a.x + b.x, a.y + b.y};
}
inline Point2 Subtracted(Point2 a, Point2 b) {
    return {a.x - b.x, a.y - b.y};
}

// The next anonymous id of the object's kind: graphics count by primitive type, other objects in
// counter 13.
uint32_t NextAnonymousId(LayoutRecord& layout, const GenericRenderObject& object);
// Moves the object to the point as its x and y setters do; false when it cannot move there.
bool MoveObjectTo(LayoutRecord& layout, GenericRenderObject& object, Point2 point);

uint8_t IsGraphicObject(LayoutRecord* layout, uint32_t id);
uint8_t IsTextObject(LayoutRecord* layout, uint32_t id);
uint8_t GetObjectRotation(LayoutRecord* layout, uint32_t id, double* degrees);
uint8_t SetObjectRotation(LayoutRecord* layout, uint32_t id, double degrees);
uint8_t GetObjectX(LayoutRecord* layout, uint32_t id, double* x);
uint8_t GetObjectY(LayoutRecord* layout, uint32_t id, double* y);
uint8_t SetObjectX(LayoutRecord* layout, uint32_t id, double x);
uint8_t SetObjectY(LayoutRecord* layout, uint32_t id, double y);
uint8_t GetObjectCenter(LayoutRecord* layout, uint32_t id, double* point);
uint8_t GetObjectBounds(LayoutRecord* layout, uint32_t id, double* box, uint32_t flags);
uint8_t GetObjectCorners(LayoutRecord* layout, uint32_t id, double* corners);
uint8_t SetSkew(LayoutRecord* layout, uint32_t id, const double* horizontal, const double* vertical);
uint8_t GetSkew(LayoutRecord* layout, uint32_t id, double* horizontal, double* vertical);
// The name record of the layout queries (version 2 and above carry the name); the name is read there.
uint8_t SetObjectName(LayoutRecord* layout, uint32_t id, const ObjectNameData* record);

} // namespace restrel
