// Small model operations several families share: a graphic made in a layer with its default geometry,
// and the geometry of an object's box that selections, transforms and graphic paths work from.
#pragma once

#include <array>
#include <cstdint>

#include "title/document/model/Layout.h"

namespace restrel {

// A new graphic at the front or the end of the layer's draw list (the layers grow to it), under the
// requested id when it is free, holding the layout's default style once, with the default geometry, in
// a render group of its own. Null when no id is free.
GE_RECORD* CreateGraphicObject(LayoutRecord& layout, bool atFront, uint32_t layer, uint32_t requested);
// Position (50, 50), size (1, 1), primitive 1, attribute word 0, no rotation or skew, no fillets.
void SetGraphicDefaults(GE_RECORD& graphic);

using BoxCorners = std::array<Point2, 4>;
// Each corner turned about the centre when the angle exceeds 1e-6 radians in magnitude.
void RotateCorners(BoxCorners& corners, Point2 centre, double radians, double aspect);
// (left, top), (right, top), (right, bottom), (left, bottom).
BoxCorners CornersOfBox(const Bounds& box);
// The cursor plus half the size, its width in units of the aspect.
Point2 GetObjectCenter(const GenericRenderObject& object, double aspect);
// 512 for a line of a block chain, else 0.
uint32_t BlockBoundsFlag(const GenericRenderObject& object);
// The unturned bounds with tabs (kinds 13), with the block flag when asked.
Bounds GetObjectBounds(LayoutRecord& layout, GenericRenderObject& object, bool withBlockFlag);
Point2 GetObjectExtent(LayoutRecord& layout, GenericRenderObject& object);
// Mode 1 gives a line of a box or block chain its chain's position ((0, 0) without a chain); otherwise
// the object's origin.
Point2 GetObjectOrigin(LayoutRecord& layout, GenericRenderObject& object, int32_t mode);

} // namespace restrel
