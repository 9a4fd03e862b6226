// Creating objects of every kind on a layer, duplicating an object (with its chain, characters, style,
// logo and group settings) to a new place, copying control points, and deleting an object with what
// hangs on it.
#pragma once

#include <cstdint>

#include "title/document/model/Layout.h"

namespace restrel {

// Types of LDCreateObjectEx besides graphic primitives.
enum CreatedKind : uint32_t {
    kCreateFreeLine = 13,
    kCreateSplineText = 14,
    kCreateBoxChain = 100,
    kCreateBlockChain = 200
};

uint16_t CreateObject(LayoutRecord* layout, uint32_t layer, double x, double y, uint32_t type,
                      uint32_t option);
uint16_t DuplicateObject(LayoutRecord* layout, uint32_t id, const double* position);
uint8_t DeleteObject(LayoutRecord* layout, uint32_t id);
uint8_t CopyControlPoints(LayoutRecord* layout, uint32_t destination, uint32_t source);

} // namespace restrel
