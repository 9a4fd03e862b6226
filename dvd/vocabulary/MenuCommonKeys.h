// The node name, geometry constants, default frame rectangle and messages shared by the menu schemas.
#pragma once

#include <cstdint>

#include "dvd/vocabulary/KeyGroup.h"

class TesmarMessage;
struct PixelRect;

// "MenuCoreCommon": the name the menu schemas share; no keys.
namespace MenuCore::MenuCoreCommonKeys {
extern PrototypeSlot kPrototype;
extern NameRecord kNodeName;
extern const KeyGroup kGroup;
} // namespace MenuCore::MenuCoreCommonKeys

// A width and a height in pixels, never negative: a negative value given for either becomes 0.
struct PixelSize {
    int32_t width;
    int32_t height;

    PixelSize(int32_t width, int32_t height);

    bool operator==(const PixelSize&) const = default;
};

// The size of an item's selection handles in the menu editor: 6 by 6.
extern const PixelSize MenuHandleSize;
// The width (height) from which an item gets the handles at the middles of its top and bottom
// (left and right) edges: 28 by 28.
extern const PixelSize MenuEdgeHandleMinSize;
// The width and height below which an item gets fewer than four corner handles, and the smallest
// pixel size with which the menu compositor maps items: 18 by 18.
extern const PixelSize MenuCornerHandleMinSize;
// The smallest pixel size of a menu item's rectangle mapped from fractions of the frame: 6 by 6.
extern const PixelSize MenuItemMinSize;

// The pixel frame into which menu items' relative rectangles are mapped. It is (0, 0, 720, 480)
// at load and keeps the last rectangle set until unload, shared by every project of the process.
// Any thread may read and replace it; a reader sees either the old or the new rectangle whole.
PixelRect GetDefaultFrameRect();
void SetDefaultFrameRect(const PixelRect& rect);

// The messages of the menu schemas, domain 'DVer'.
namespace MenuCore {
extern const TesmarMessage kMenuItemLocked; // -38000 "Menu Item Locked"
extern const TesmarMessage kUnimplemented;  // -19010 "Unimplemented"
// -19024 "Internal Software Error": raised when no item of a menu carries the label looked up.
extern const TesmarMessage kInternalSoftwareError;
extern const TesmarMessage kTooManyButtons; // -38001 "Too many buttons"
} // namespace MenuCore
