// The style operations on whatever is selected: the selection described in one record, the style ids
// the selection uses, a text range's runs given styles of their own, and one embellishment moved to
// another place in every style of the selection. Free functions over the selection and the document
// library's layout handle; they run under the caller's lock (the editing state's write lock for the
// changes).
#pragma once

#include <cstdint>
#include <vector>

#include "title/editing/LayoutStateSelection.h"

namespace Lumaret::Implementation {

// Out reset, then a caret, else a text range, else the selected text objects; in every case the
// selected control point and graphic objects.
void DescribeSelection(LayoutStateSelection& selection, SelectionSnapshot* out);

// Sorted ascending, each once; a character or graphic whose style cannot be read is skipped.
void CollectSelectionStyles(LDLayout layout, const SelectionSnapshot& snapshot, std::vector<uint16_t>* out);

// Both ends in chain form, the offsets ascending; false when either cannot be resolved.
bool ResolveTextRange(LDLayout layout, const ObjectTextPosition& start, const ObjectTextPosition& end,
                      uint32_t* chain, int32_t* first, int32_t* second);

// Every maximal run of the range's characters that lies in one object with one style gets a new copy
// of that style; characters outside the range keep theirs. Nothing without a range.
void MakeRangeStylesUnique(LDLayout layout, const SelectionSnapshot& snapshot);

// Embellishment from moved to place to (0 to 11), those between shifting by one; true when the style
// was stored back under its own id.
bool MoveStyleEmbellishment(LDLayout layout, uint32_t style, int32_t from, int32_t to);

// True for from = to (nothing done) and after moving the embellishment in every style of the selection
// (a range first getting styles of its own); false for a place outside 0 to 11, nothing changed.
bool MoveSelectionEmbellishment(LDLayout layout, const SelectionSnapshot& snapshot, int32_t from, int32_t to);

} // namespace Lumaret::Implementation
