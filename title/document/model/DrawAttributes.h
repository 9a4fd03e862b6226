// The stroke and shape attributes of draw objects: line parameters (a 29-byte little-endian record of
// the caller's), the winding flag of the path kinds, eight corner fillets, the rotation, the attribute
// word whose bits 0x40 and 0x20 mirror the object, and the width and height of its box.
#pragma once

#include <cstdint>

#include "title/document/model/Layout.h"
#include "title/document/model/LayoutQueries.h"

namespace restrel {

// Line parameters record: version word, end caps, join, width, miter limit, winding byte (version 2 on).
inline constexpr uint32_t kLineParametersBytes = 29;
inline constexpr uint32_t kMirroredX = 0x40;
inline constexpr uint32_t kMirroredY = 0x20;

// How line parameters are taken: as the property editor sets them (the winding flag only for the stroked
// paths, the path rebuilt), or as a layout file stores them (the flag for any path, which the writer
// takes from the record of a filled path as well, and no rebuild: the read lays everything out after).
enum class LineParametersRule { kEdited, kAsStored };
bool SetLineParameters(LayoutRecord* layout, uint32_t id, const LineParametersData& data,
                       LineParametersRule rule);
// Copies the four line fields; from version 2 the winding flag becomes 1 for a set flag on an open or
// closed stroked path, else 0. The path is rebuilt. 0 for a missing graphic or record.
uint8_t SetLineParametersRecord(LayoutRecord* layout, uint32_t id, const uint8_t* record);
// 1 exactly for the path kinds 16 to 18; the line fields are filled for 16 and 17, the winding flag
// from version 2. Fields not filled keep the caller's bytes.
uint8_t GetLineParametersRecord(LayoutRecord* layout, uint32_t id, uint8_t* record);
// Path kinds only; the low byte of the value is stored as it is.
uint8_t GetGraphicWinding(LayoutRecord* layout, uint32_t id, uint8_t* winding);
uint8_t SetGraphicWinding(LayoutRecord* layout, uint32_t id, int32_t value);
// Eight values in and out; any kind takes them, only the rounded and clipped rectangles give them back.
uint8_t SetFillets(LayoutRecord* layout, uint32_t id, const double* fillets);
uint8_t GetFillets(LayoutRecord* layout, uint32_t id, double* fillets);

// What the layout file's reader sets of a graphic, element by element.
bool SetGraphicRotationValue(LayoutRecord* layout, uint32_t id, double degrees);
bool SetGraphicAttributeWord(LayoutRecord* layout, uint32_t id, uint32_t word);
// At least 0.0001; the control points are scaled to the new size and the path rebuilt first.
bool SetGraphicWidth(LayoutRecord* layout, uint32_t id, double width);
bool SetGraphicHeight(LayoutRecord* layout, uint32_t id, double height);

// Text lines are never mirrored.
bool IsMirroredX(const GenericRenderObject& object);
bool IsMirroredY(const GenericRenderObject& object);
// Mirrors a path's points in the chosen directions and flips a graphic's mirror bits.
void ToggleMirror(GenericRenderObject& object, bool toggleX, bool toggleY, double aspect);

} // namespace restrel
