// Key definitions of the geometry schema and the rectangle constants of the menu code.
#include "dvd/vocabulary/GeometryKeys.h"

#include <iterator>

#include "dvd/platform/base/geometry/Rectangles.h"
#include "dvd/tree/AVTreeKey.h"

// clang-format off

namespace Geometry::PointKeys {
// Defines the key groups for points, sizes and rectangles, an empty group for the schema's own
// node, and two constant rectangles. The first three groups collect integer keys by address in
// kKeys and hand that range to kGroup.
PrototypeSlot kPrototype;
NameRecord kNodeName("Point");
const AVTreeKey X = AVTreeKey::MakeInt("X", 0, 0, 0);
const AVTreeKey Y = AVTreeKey::MakeInt("Y", 0, 0, 1);
constinit const AVTreeKey* const kKeys[] = {
    &X, &Y,
};
constinit const KeyGroup kGroup{&kNodeName, &kPrototype, std::begin(kKeys), std::end(kKeys),
                                nullptr, nullptr};
} // namespace Geometry::PointKeys

namespace Geometry::SizeKeys {
PrototypeSlot kPrototype;
NameRecord kNodeName("Size");
const AVTreeKey Height = AVTreeKey::MakeInt("Height", 0, 0, 0);
const AVTreeKey Width = AVTreeKey::MakeInt("Width", 0, 0, 1);
constinit const AVTreeKey* const kKeys[] = {
    &Height, &Width,
};
constinit const KeyGroup kGroup{&kNodeName, &kPrototype, std::begin(kKeys), std::end(kKeys),
                                nullptr, nullptr};
} // namespace Geometry::SizeKeys

namespace Geometry::RectKeys {
PrototypeSlot kPrototype;
NameRecord kNodeName("Rect");
// Numbered alphabetically, not in the usual left, top, right, bottom order: number 0 is Bottom and
// 3 is Top. Code that goes by position must not assume edge order.
const AVTreeKey Bottom = AVTreeKey::MakeInt("Bottom", 0, 0, 0);
const AVTreeKey Left = AVTreeKey::MakeInt("Left", 0, 0, 1);
const AVTreeKey Right = AVTreeKey::MakeInt("Right", 0, 0, 2);
const AVTreeKey Top = AVTreeKey::MakeInt("Top", 0, 0, 3);
constinit const AVTreeKey* const kKeys[] = {
    &Bottom, &Left, &Right, &Top,
};
constinit const KeyGroup kGroup{&kNodeName, &kPrototype, std::begin(kKeys), std::end(kKeys),
                                nullptr, nullptr};
} // namespace Geometry::RectKeys

namespace Geometry::GeometryKeys {
PrototypeSlot kPrototype;
NameRecord kNodeName("Geometry");
constinit const KeyGroup kGroup{&kNodeName, &kPrototype, nullptr, nullptr, nullptr, nullptr};
} // namespace Geometry::GeometryKeys

// The header only forward-declares DoubleRect and PixelRect, so code that reads their fields also
// needs Rectangles.h.
const DoubleRect UnitDoubleRect = DoubleRect::FromEdges(0.0, 0.0, 1.0, 1.0);
// Size alone does not decide a match: a rectangle of width 0 and height 0 at left 10 differs from
// this one and so counts as set.
const PixelRect EmptyPixelRect = PixelRect::FromEdges(0, 0, 0, 0);
// clang-format on
