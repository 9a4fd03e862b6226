// The object map of a layout and its identifier sets: look-ups by id (checked by class), creation and
// deletion of object records, and handing out, reserving, releasing and rebuilding ids.
#pragma once

#include <cstdint>

#include "title/document/model/Layout.h"

namespace restrel {

// Only the low 16 bits of an id count. Null when the id is not mapped or names the other kind.
GenericRenderObject* LookupObject(LayoutRecord& layout, uint32_t id);
TE_RECORD* LookupTextObject(LayoutRecord& layout, uint32_t id);
GE_RECORD* LookupGraphicObject(LayoutRecord& layout, uint32_t id);

// A new default record under id; an id already mapped keeps its record, which is answered.
TE_RECORD* CreateTextObjectRecord(LayoutRecord& layout, uint16_t id);
GE_RECORD* CreateGraphicObjectRecord(LayoutRecord& layout, uint16_t id);
// Destroys the record of id; the id stays in the set.
void DeleteObjectRecord(LayoutRecord& layout, uint16_t id);
void DeleteAllObjectRecords(LayoutRecord& layout);

// The requested id when it is non-zero and free (the hint stays), else the next free one; 0 when none.
uint16_t AllocateObjectId(LayoutRecord& layout, uint32_t requested);
bool ReserveObjectId(LayoutRecord& layout, uint16_t id);
bool ReleaseObjectId(LayoutRecord& layout, uint16_t id);
bool ReleaseTextObjectId(LayoutRecord& layout, const TE_RECORD& record);
// Drops the graphic's use of its style first.
bool ReleaseGraphicObjectId(LayoutRecord& layout, const GE_RECORD& record);
uint32_t AllocateChainId(LayoutRecord& layout);
bool ReserveChainId(LayoutRecord& layout, uint32_t id);
bool ReleaseChainId(LayoutRecord& layout, uint32_t id);
bool RemoveEmptyChain(LayoutRecord& layout, uint32_t layer, uint32_t chainId);
bool RemoveEmptyChainAnywhere(LayoutRecord& layout, uint32_t chainId);
uint32_t AllocateGroupId(LayoutRecord& layout);
bool ReleaseGroupId(LayoutRecord& layout, uint32_t id);
// Empties the object and chain sets (hints 1); the group set stays.
void ResetIdentifierSets(LayoutRecord& layout);
// The sets from the layers' content: per layer, each chain's id and its lines, then the draw objects.
void RebuildIdentifierSets(LayoutRecord& layout);

} // namespace restrel
