// Key definitions of the geometry schema and the rectangle constants of the menu code.
#pragma once

#include "dvd/vocabulary/KeyGroup.h"

struct DoubleRect;
struct PixelRect;

// "Point": an integer point (no schema class).
namespace Geometry::PointKeys {
extern PrototypeSlot kPrototype;
extern NameRecord kNodeName;
extern const AVTreeKey X;
extern const AVTreeKey Y;
extern const KeyGroup kGroup;
} // namespace Geometry::PointKeys

// "Size": an integer width and height (no schema class).
namespace Geometry::SizeKeys {
extern PrototypeSlot kPrototype;
extern NameRecord kNodeName;
extern const AVTreeKey Height;
extern const AVTreeKey Width;
extern const KeyGroup kGroup;
} // namespace Geometry::SizeKeys

// "Rect": a rectangle with integer edges (Geometry::RectEditorBase).
namespace Geometry::RectKeys {
extern PrototypeSlot kPrototype;
extern NameRecord kNodeName;
extern const AVTreeKey Bottom;
extern const AVTreeKey Left;
extern const AVTreeKey Right;
extern const AVTreeKey Top;
extern const KeyGroup kGroup;
} // namespace Geometry::RectKeys

// "Geometry": the geometry schema's own node; no keys.
namespace Geometry::GeometryKeys {
extern PrototypeSlot kPrototype;
extern NameRecord kNodeName;
extern const KeyGroup kGroup;
} // namespace Geometry::GeometryKeys

// The whole of an item in fractions of it: x 0, y 0, width 1, height 1 (from the edges 0, 0, 1, 1).
// A new menu layer covers its item with it.
extern const DoubleRect UnitDoubleRect;
// Left 0, top 0, width 0, height 0 (from the edges 0, 0, 0, 0). A menu item rectangle equal to it
// in all four fields counts as not set.
extern const PixelRect EmptyPixelRect;
