// Interactive resizing of one object: a geometry snapshot taken when a drag starts, the transform that
// recomputes the object from it on every mouse move (so a drag never accumulates rounding), and the
// width and height accessors of the property editors, which resize about the top-left corner.
#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "title/document/model/Layout.h"

namespace restrel {

// The sizes a text description had when a snapshot was taken. The description is looked up again by
// its id when the sizes are used, so that one deleted meanwhile is skipped.
struct SnapshotTextSizes {
    double txHeight = 0.0, txWidth = 0.0;
    uint32_t textDescription = 0;
};

struct ObjectGeometry {
    Point2 origin; // top-left of the unrotated bounds
    Point2 size;
    Point2 centre;       // the rotation centre
    double aspect = 1.0; // the proportion kept by keep-aspect resizing
    uint8_t mirroredX = 0, mirroredY = 0;
    double baselineOffset = 0.0;
    // Every text description the object uses (a box or block line: every line of its chain), by id.
    std::map<uint32_t, SnapshotTextSizes> textDescriptions;
};

struct ResizeFrame {
    Point2 origin, size;
};
// The opposite handle's position on the frame (the centre for code 1), turned about the centre by -R;
// a top handle of a line without scaled text keeps the baseline (offset from the frame's top) instead of
// the bottom.
Point2 GetResizeAnchor(const ResizeFrame& frame, int32_t handle, double degrees, Point2 centre,
                       double baseline, bool scaleText, double aspect);
// The size brought to the proportion q along the handle's axes; corners take the nearer candidate.
Point2 KeepProportion(Point2 size, double q, int32_t handle);

// Font sizes scaled by the ratio of a new size to a current one (each raised to at least 1), for the
// text descriptions the lines use; nothing when the sizes are equal or a factor is 0.0001 or less.
void ScaleTextDescriptions(LayoutRecord& layout, const std::vector<TE_RECORD*>& lines, Point2 size,
                           Point2 current);
// The same from the sizes a snapshot kept, so that drags from one snapshot never accumulate.
void ScaleTextDescriptionsFromSnapshot(LayoutRecord& layout, Point2 size, const ObjectGeometry& geometry);
// A block chain brought from size z to size w: its descriptions scaled from the snapshot, its lines
// stacked again.
void RescaleChainFromSnapshot(LayoutRecord& layout, TextChain& chain, Point2 w, Point2 z,
                              const ObjectGeometry& geometry);
void ResizeTextChain(LayoutRecord& layout, TextChain& chain, Point2 size, Point2 current);

// The width and height setters the flat calls and the box application share (values below 0.00015
// are raised to it; the top-left corner stays); swap lets a vertical line's width set its height and
// the reverse.
bool SetObjectWidth(LayoutRecord& layout, GenericRenderObject& object, double width, bool swap);
bool SetObjectHeight(LayoutRecord& layout, GenericRenderObject& object, double height, bool swap);
// Gives an object the box of its six selection points (pivot, left-top, right-top, left-bottom,
// right-bottom, origin): its width and height from the corners turned back by its angle, its position
// from the origin point turned back about the pivot. False for an unknown id or null points.
bool ApplyTransformedBox(LayoutRecord& layout, uint32_t id, const Point2* six);

// Transform results: bit 1 done, bit 2 turned over horizontally, bit 4 vertically.
inline constexpr int32_t kResizeDone = 1, kResizeFlippedX = 2, kResizeFlippedY = 4;

// Null for an unknown id. With screenAspect the kept proportion is the layout's screen aspect.
ObjectGeometry* CreateObjectGeometry(LayoutRecord* layout, uint32_t id, bool screenAspect);
void FreeObjectGeometry(ObjectGeometry* geometry);
int32_t TransformObject(LayoutRecord* layout, uint32_t id, int32_t handle, double x, double y,
                        uint8_t keepAspect, uint8_t fromCentre, uint8_t scaleText,
                        const ObjectGeometry* geometry);

uint8_t GetObjectWidth(LayoutRecord* layout, uint32_t id, double* width);
uint8_t GetObjectHeight(LayoutRecord* layout, uint32_t id, double* height);
uint8_t SetObjectWidth(LayoutRecord* layout, uint32_t id, double width);
uint8_t SetObjectHeight(LayoutRecord* layout, uint32_t id, double height);

// A logo graphic sized to its logo image, or its box brought to the image's proportion; 0 for other
// objects.
uint8_t SizeGraphicToLogo(LayoutRecord* layout, uint32_t id);
uint8_t FitGraphicToLogoAspect(LayoutRecord* layout, uint32_t id);

} // namespace restrel
