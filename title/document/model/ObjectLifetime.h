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

// What a copied object's references become in the layout that takes the copy. Each answer is held
// once for the record that takes it (0: none could be had).
class ReferenceMapping {
public:
    virtual ~ReferenceMapping() = default;
    virtual uint32_t Style(uint32_t source) = 0;
    virtual uint32_t TextDescription(uint32_t source) = 0;
    virtual uint32_t Logo(uint32_t source) = 0;
};
// A new logo entry with the content of the source's (all but its id); 0 when the source has none.
uint32_t DuplicateLogoEntry(LayoutRecord& layout, uint32_t source);
// The line takes the source's fields and records, their references mapped, and is measured again.
void CopyLineContent(LayoutRecord& layout, TE_RECORD& line, const TE_RECORD& source, ReferenceMapping& refs);
// Tabs, wrapping, box size, leading, locks, growth and tab mode of a chain.
void CopyChainSettings(TextChain& chain, const TextChain& from);
// A new graphic at the end of the layer's draw list, in a new group, with the source's settings at the
// point; its style and logo mapped. Its id, 0 when none is free.
uint16_t CopyGraphicInto(LayoutRecord& layout, const GE_RECORD& source, uint32_t layer, Point2 at,
                         ReferenceMapping& refs);
uint8_t DeleteObject(LayoutRecord* layout, uint32_t id);
uint8_t CopyControlPoints(LayoutRecord* layout, uint32_t destination, uint32_t source);

} // namespace restrel
