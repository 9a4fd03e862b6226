// The creators and setters a layout is filled through when it is read from a file, beside those of
// LayoutAccess.h: each checks its object, stores what it is given into the model's records, keeps ids
// unique and marks what must be laid out again; none notifies beyond what the model's own calls do.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "title/document/model/ChangeScopes.h"
#include "title/document/model/ControlPointEdits.h"
#include "title/document/model/DrawAttributes.h"
#include "title/document/model/Layout.h"
#include "title/document/model/LayoutQueries.h"

namespace restrel {

// The layout emptied: a constructed record copied over it (flags 0) and destroyed again.
void ClearLayout(LayoutRecord& layout);
// The defaults of new chains: row 0 to 7 (false beyond); the tab list replaced with count 16-byte
// records (a record of version 0 ends the list).
bool SetChainDefaults(LayoutRecord* layout, uint32_t row, const TextChainDefaults* record);
bool SetChainDefaultsEx(LayoutRecord* layout, uint32_t row, const TextChainDefaults* record,
                        const uint8_t* tabs, uint32_t count);

// A new chain on the layer (the layers grow to it); its key, 0 when none is free.
int32_t CreateTextChain(LayoutRecord& layout, uint32_t layer);
// A text line at the end of the chain, under the requested id when it is free, in no render group; 0
// when the layer or the chain does not exist or no id is free.
uint32_t CreateTextObject(LayoutRecord& layout, uint32_t layer, uint32_t requested, int32_t chain);
// A plain graphic at (x, y) of the primitive at the end of the layer's draw list; 0 when the layer does
// not exist or no id is free.
uint32_t CreateGraphicObject(LayoutRecord& layout, uint32_t layer, double x, double y, uint32_t primitive,
                             uint32_t requested);
// An empty render group of the layer; 0 when the layer does not exist.
uint32_t CreateRenderGroup(LayoutRecord& layout, uint32_t layer);

// Text lines; each answers false for an id that names no text line.
// The line's records made from the text: tabs and characters from U+0020 kept, others dropped, each a
// copy of the terminator with its code (holding its style and text description), the terminator kept
// at the end.
bool SetTextObjectText(LayoutRecord& layout, uint32_t id, const char16_t* text, size_t length);
// Inserts the text before the record at offset (clipped to the terminator) as copies of that record, in
// the line alone: at a chain's start too, where an edit finds no text before it to take from.
bool InsertLineText(LayoutRecord& layout, uint32_t id, uint32_t offset, const char16_t* text, size_t length);
bool SetLineMarker(LayoutRecord& layout, uint32_t id);
// Values[i] to record i of one attribute (kKerningArray, kPostKerningArray or kBaselineArray).
bool SetCharacterValues(LayoutRecord& layout, uint32_t id, uint32_t flags, const double* values, uint32_t n);
// A legacy top-left x: x less the position of the first tab stop of the line's chain (x itself when
// the chain has none).
double TopLeftXToBaseX(LayoutRecord& layout, uint32_t id, double x);
bool SetTextObjectLeading(LayoutRecord& layout, uint32_t id, double leading);
bool SetLayoutTag(LayoutRecord& layout, uint32_t id, const LayoutTagData* record);

// Chains, by key.
bool SetChainTabMode(LayoutRecord& layout, int32_t key, int32_t mode);
bool SetChainTabCount(LayoutRecord& layout, int32_t key, uint32_t count);
bool SetChainTab(LayoutRecord& layout, int32_t key, uint32_t index, const uint8_t* record);

// The layout's default style as a graphic's style; false for an id that names no graphic.
bool SetGraphicDefaultStyle(LayoutRecord& layout, uint32_t id);
// The reader's names for the model's own setters of a graphic's rotation and attribute word and of a
// line's spline data.
inline bool SetGraphicRotation(LayoutRecord& layout, uint32_t id, double angle) {
    return SetGraphicRotationValue(&layout, id, angle);
}
inline bool SetGraphicAttributes(LayoutRecord& layout, uint32_t id, uint32_t value) {
    return SetGraphicAttributeWord(&layout, id, value);
}
inline bool SetTextSplineData(LayoutRecord& layout, uint32_t id, const SplineDataRecord* record) {
    return record && SetSplineData(&layout, id, *record);
}

} // namespace restrel
