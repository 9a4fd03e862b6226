// How a change of a resource reaches the objects that show it: invalidating one text object (all its
// boxes or only the appearance ones, its chain asked to lay out again), the used-style and
// used-description caches of a line, inserting and deleting character records with the holds they
// carry, and the walks that record and re-measure the users of a logo, style or text description.
#pragma once

#include <cstdint>
#include <vector>

#include "title/document/model/Layout.h"

namespace restrel {

void InvalidateTextObject(LayoutRecord& layout, TE_RECORD& line);
// Boxes 1 and 2 only: what a change of look without a change of measure makes stale.
void InvalidateTextAppearance(LayoutRecord& layout, TE_RECORD& line);
bool MarkChainForRelayout(LayoutRecord& layout, int32_t chainKey);
void MarkNeighboursForLayout(TextChain& chain, uint32_t object);
void InvalidateAllTextObjects(LayoutRecord& layout);

void ClearStyleCache(TE_RECORD& line);
void ClearTextDescriptionCache(TE_RECORD& line);
// The distinct references of the line's records, ascending (filled on first use after a change).
const std::vector<uint32_t>& GetUsedStyles(TE_RECORD& line);
const std::vector<uint32_t>& GetUsedTextDescriptions(TE_RECORD& line);
// Sorts what lies past the set's sorted count into the sorted part, each value once.
void NormaliseReferenceSet(ReferenceSet& set);

// False (nothing inserted) at an index equal to the record count: the terminator stays last.
bool InsertCharacterRecord(TE_RECORD& line, uint32_t index, const TextCharacter& record);
bool InsertNewCharacterRecord(TE_RECORD& line, uint32_t index, uint16_t code, uint32_t style,
                              uint32_t textDescription);
// Erases [first, first + count) (clipped to the records); their logos leave the logo table and their
// style and description uses are dropped, ascending by id.
void DeleteCharacterRecords(LayoutRecord& layout, TE_RECORD& line, uint32_t first, uint32_t count);

// chains, when given, collects the keys of the chains laid out again (each once in a row).
void PropagateTextDescriptionChange(LayoutRecord& layout, uint32_t textDescription, bool relayout,
                                    std::vector<int32_t>* chains);

} // namespace restrel
