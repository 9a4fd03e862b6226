// Value types that the layout engine's renderers, render queue and editing state share.
#pragma once

#include <cstdint>

namespace Lumaret {

// A rectangle with its top-left corner at (x, y), y growing downwards.
struct Box {
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;
};

// One changed object of a layout: lists hold ascending ids, one entry per id.
struct ChangedObject {
    uint16_t id = 0;
    uint32_t flags = 0; // 2: repaint the object's old and new places in full
};

} // namespace Lumaret
