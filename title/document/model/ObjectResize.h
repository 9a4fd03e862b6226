// Interactive resizing of one object: a geometry snapshot taken when a drag starts, the transform that
// recomputes the object from it on every mouse move (so a drag never accumulates rounding), and the
// width and height accessors of the property editors, which resize about the top-left corner.
#pragma once

#include <cstdint>

#include "title/document/model/Layout.h"

namespace restrel {

struct ObjectGeometry {
    Point2 origin; // top-left of the unrotated bounds
    Point2 size;
    Point2 centre;       // the rotation centre
    double aspect = 1.0; // the proportion kept by keep-aspect resizing
    uint8_t mirroredX = 0, mirroredY = 0;
    double baselineOffset = 0.0;
};

// Transform results: bit 1 done, bit 2 turned over horizontally, bit 4 vertically.
inline constexpr int32_t kResizeDone = 1, kResizeFlippedX = 2, kResizeFlippedY = 4;

// An unrotated frame: its top-left corner and its size.
struct ResizeFrame {
    Point2 origin, size;
};
// The point a drag of the handle keeps in place: the opposite handle's position on the frame (the centre
// for code 1), turned about the centre by -degrees; a top handle of a line without scaled text keeps
// the baseline (a baseline offset above 0.0001) instead of the bottom.
Point2 GetResizeAnchor(const ResizeFrame& frame, int32_t handle, double degrees, Point2 centre,
                       double baseline, bool scaleText, double aspect);
// The size brought to the proportion q along the handle's axes (the nearer of the two for a corner).
Point2 KeepProportion(Point2 w, double q, int32_t handle);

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
