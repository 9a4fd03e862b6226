// The logged tree edits: child edits that record their change for undo and feed notification.
#pragma once

#include <cstdint>
#include <vector>

#include "dvd/tree/AVTree.h"

class AVUndoAccessor;

// Each edit takes the log to record into: an undo root records into its undo log, a log into
// itself; a null or unbound log records nothing. The change record is written before the tree is
// touched; then the edit marks the node and its ancestors for notification, records the changed
// child names (while receivers are registered) and announces subtrees that leave the document.
// Values are copied; the caller keeps its node. Edits run on the thread that owns the document.
// Beyond the clamping described, arguments are not checked: a node of the wrong class is the
// caller's error, and an erase or move on an empty container raises the tree's std::out_of_range
// "index out of range" after marking and before anything is recorded.
namespace AVUndo {

// The named child becomes a copy of `value`, or is removed when `value` is empty (change type 0,
// with the old child in "data"). A static tree's slot is reset or assigned in place. Returns the
// new child, or an empty reference when the value was empty.
AVTreeRef LogSetChild(AVTreeMultiNode& tree, const NameAtom& name, const AVTreeRef& value,
                      const AVUndoAccessor* log);
// The child at the index takes the value (reference assignment), or is erased when the value is
// empty (type 0). Returns the reference of the child at the index afterwards (empty when none).
// An index past the end raises std::out_of_range "index out of range".
AVTreeRef LogSetChildAt(AVTreeMultiNode& tree, uint32_t index, const AVTreeRef& value,
                        const AVUndoAccessor* log);
// Trees: LogSetChild. Otherwise a copy of the value is inserted under the name at the index
// (clamped to the child count; type 1 with "to"); an empty value only marks the node and returns an
// empty reference.
AVTreeRef InsertChildAt(AVTreeMultiNode& node, const NameAtom& name, uint32_t index, const AVTreeRef& value,
                        const AVUndoAccessor* log);
// Erases the child at the index, clamped to the last child (type 2, "to" and the child in
// "data"). A static tree's slot at its default is left alone and nothing is recorded.
void EraseChildAt(AVTreeMultiNode& node, uint32_t index, const AVUndoAccessor* log);
// Moves the child at `from` before the child that was at `to` (to may be the child count: to the
// end); from is clamped to the last index, to to the child count. Nothing when to is from or
// from + 1. Records (type 3) the move that undoes it.
void MoveChild(AVTreeMultiNode& array, uint32_t from, uint32_t to, const AVUndoAccessor* log);
// Puts the array's children in the order given (order[i]: the index of the child that comes to i; a
// permutation of the indexes, else std::invalid_argument before anything is marked or recorded).
// With a log, the children move one by one (MoveChild, each recorded), into place from the front,
// one move for each child not already there; without one, in a single pass over the children
// (AVTreeBase::ReorderChildren). Nothing when the order is the one there is.
void ReorderChildren(AVTreeMultiNode& array, const std::vector<uint32_t>& order, const AVUndoAccessor* log);

} // namespace AVUndo
