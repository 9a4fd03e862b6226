// The logged tree edits, the logged get-or-create of child trees and arrays, and the shared empty values.
#include "dvd/tree/undo/LoggedEdits.h"

#include <algorithm>
#include <string>
#include <vector>

#include "dvd/tree/TreeInternal.h"
#include "dvd/tree/undo/AVUndoAccessor.h"
#include "dvd/tree/undo/TreeCache.h"
#include "dvd/tree/undo/UndoInternal.h"
#include "dvd/tree/undo/UndoLog.h"

namespace {

// The log the edit records into; unbound when there is none.
AVUndoAccessor LogOf(const AVUndoAccessor* log) {
    return log != nullptr ? log->GetLog() : AVUndoAccessor();
}

std::string ChildPathOf(const AVTreeMultiNode& node, const NameAtom& name) {
    return node.GetPathText() + "/" + name.Text();
}

// An unnamed child changed: its container is what the parent's receivers hear about.
void RecordUnnamedChange(AVTreeMultiNode& node) {
    if (node.GetParent() != nullptr) AVUndo::RecordChangedName(node.GetParent(), node.GetName());
}

} // namespace

// Returns a new node that the caller must own. A reference with a node is cloned whole. A static
// slot of a container class clones its subtree, or gives an empty array or tree under the slot's
// name when the subtree does not exist yet. Everything else becomes a leaf.
AVTreeBase* AVUndo::CopyOfValue(const AVTreeRef& ref) {
    if (ref.Node() != nullptr) return ref.Node()->Clone();
    if (IsContainerClass(ref.GetStorageClass())) {
        AVTreeMultiNode* subtree = ref.Value() != nullptr ? ref.Value()->subtree : nullptr;
        if (subtree != nullptr) return subtree->Clone();
        if (ref.GetStorageClass() == StorageClass::Array) return new AVTreeArray(ref.GetName());
        return new AVTree(ref.GetName());
    }
    return new AVTreeLeaf(ref);
}

AVTreeRef AVUndo::LogSetChild(AVTreeMultiNode& tree, const NameAtom& name, const AVTreeRef& value,
                              const AVUndoAccessor* log) {
    MarkForNotify(&tree);
    // Copied first: the value may be the child being replaced, or lie inside it.
    const NodePtr copy = value.IsEmpty() ? NodePtr() : NodePtr(AVUndo::CopyOfValue(value));
    AVTreeBase::ChildIterator it = tree.Find(name);
    // A static slot at its default is found by name but counts as missing, so no old child is
    // recorded and no removal is announced for it.
    const bool exists = it.IsValid() && !AVTreeBase::IsAbsent(it);
    const AVUndoAccessor record = LogOf(log);
    if (record.IsBound()) {
        // Recorded before the erase, while the path and the old child can still be read from the
        // tree. A record without data means there was no child under this name.
        const Change change = record.NewChange(ChildPathOf(tree, name), 0);
        if (exists) change.SetData(*it);
    }
    bool oldContainer = false;
    if (exists) {
        oldContainer = IsContainerClass(it->GetStorageClass());
        // Must come before Erase: receivers inside the old subtree are handed its nodes, which
        // have to be still in place.
        AnnounceRemoval(*it);
        tree.Erase(it);
        tree.MarkChanged();
    }
    AVTreeRef result;
    bool newContainer = false;
    if (copy) {
        newContainer = copy->IsTreeOrArray();
        // A static container has a fixed slot for the name, so the value is put in by name.
        // Elsewhere the copy itself joins as a child and has to carry the name first.
        if (tree.HasStaticContainer()) {
            result = *tree.AddChildNamed(AVTreeRef(copy.Get()), name);
        } else {
            copy->Rename(name); // it has no parent yet
            result = *tree.AddChild(copy.Get());
        }
    }
    // Adding, changing or removing a leaf records the name (false and false), and so does
    // replacing one container by another. Adding a container (false and true) or removing one does
    // not: Deliver finds that by comparing the child names with its snapshot.
    if (oldContainer == newContainer) RecordChangedName(&tree, name);
    return result;
}

AVTreeRef AVUndo::LogSetChildAt(AVTreeMultiNode& tree, uint32_t index, const AVTreeRef& value,
                                const AVUndoAccessor* log) {
    MarkForNotify(&tree);
    // Raises for an index past the end, before anything is recorded or changed.
    const AVTreeRef child = tree.At(index);
    const NameAtom name = child.GetName();
    const AVUndoAccessor record = LogOf(log);
    if (record.IsBound()) record.NewChange(ChildPathOf(tree, name), 0).SetData(child);
    // Announced for both branches below, since an assignment replaces the content of a container
    // child just as an erase removes it.
    if (IsContainerClass(child.GetStorageClass())) AnnounceRemoval(child);
    if (!value.IsEmpty()) {
        child.Assign(value); // the tree copies contents first, so value may lie inside the child
    } else {
        tree.Erase(AVTreeBase::ChildIterator(&tree, index));
        tree.MarkChanged();
    }
    RecordChangedName(&tree, name);
    // Looked up again because the edit may have moved the children: erasing index 1 of three in a
    // dynamic container returns the child that was at index 2.
    return tree.GetChildRefAt(index).GetRef();
}

AVTreeRef AVUndo::InsertChildAt(AVTreeMultiNode& node, const NameAtom& name, uint32_t index,
                                const AVTreeRef& value, const AVUndoAccessor* log) {
    if (node.GetStorageClass() == StorageClass::Tree) return LogSetChild(node, name, value, log);
    MarkForNotify(&node);
    if (value.IsEmpty()) return AVTreeRef();
    const NodePtr copy(AVUndo::CopyOfValue(value)); // before the insertion: value may lie inside node
    // Clamped before the record is written, so that the record holds the place the child really
    // gets: index 9 in an array of three is recorded as 3.
    if (index > node.ChildCount()) index = node.ChildCount();
    const AVUndoAccessor record = LogOf(log);
    if (record.IsBound()) record.NewChange(ChildPathOf(node, name), 1).SetTo(index);
    // An unnamed child has no name to report, so the change is recorded as one of this container
    // in its parent. A named container records nothing here and shows up in the comparison with
    // the snapshot.
    if (name.IsNull() && node.GetParent() != nullptr) {
        RecordUnnamedChange(node);
    } else if (!copy->IsTreeOrArray()) {
        RecordChangedName(&node, name);
    }
    copy->Rename(name);
    return *node.InsertChildAt(copy.Get(), index);
}

void AVUndo::EraseChildAt(AVTreeMultiNode& node, uint32_t index, const AVUndoAccessor* log) {
    const uint32_t count = node.ChildCount();
    // Index 7 in a container of three becomes 2. With no children the index stays as it is, and At
    // raises below.
    if (count != 0 && index >= count) index = count - 1;
    if (count != 0 && node.GetStorageClass() == StorageClass::Tree && node.HasStaticContainer() &&
        AVTreeBase::IsAbsent(node.GetChildRefAt(index))) {
        return; // a slot at its default: nothing to erase
    }
    MarkForNotify(&node);
    const AVTreeRef child = node.At(index); // an empty container raises here
    const AVUndoAccessor record = LogOf(log);
    if (record.IsBound()) {
        const Change change = record.NewChange(ChildPathOf(node, child.GetName()), 2);
        // Undoing an erase needs both the place and the content, so the record takes the index
        // after clamping together with the child.
        change.SetTo(index);
        change.SetData(child);
    }
    if (child.GetName().IsNull() && node.GetParent() != nullptr) {
        RecordUnnamedChange(node);
    } else if (child.GetStorageClass() != StorageClass::Tree) {
        // Leaves and arrays are recorded by name. The loss of a named tree is left to the snapshot
        // comparison in Deliver.
        RecordChangedName(&node, child.GetName());
    }
    AnnounceRemoval(child);
    node.Erase(AVTreeBase::ChildIterator(&node, index));
    node.MarkChanged();
}

void AVUndo::MoveChild(AVTreeMultiNode& array, uint32_t from, uint32_t to, const AVUndoAccessor* log) {
    // Compared in 64 bits because from + 1 would wrap to 0 for the largest index, and a move to
    // the front would then be taken for no move.
    if (to == from || static_cast<uint64_t>(to) == static_cast<uint64_t>(from) + 1) return;
    MarkForNotify(&array);
    const uint32_t count = array.ChildCount();
    if (count != 0 && from >= count) from = count - 1;
    if (to > count) to = count;
    const AVTreeRef child = array.At(from); // an empty container raises here
    const AVUndoAccessor record = LogOf(log);
    if (record.IsBound()) {
        const Change change = record.NewChange(ChildPathOf(array, child.GetName()), 3);
        // The record holds the reverse move, in indexes valid after this one. With A B C D, moving
        // 3 to 1 gives A D B C and records from 1, to 4, which puts D back at the end. Moving 0 to
        // 3 gives B C A D and records from 2, to 0, which puts A back in front.
        if (to < from) {
            change.SetTo(from + 1);
            change.SetFrom(to);
        } else {
            change.SetTo(from);
            change.SetFrom(to - 1);
        }
    }
    if (child.GetName().IsNull()) RecordUnnamedChange(array);
    array.MoveChild(from, to);
}

void AVUndo::ReorderChildren(AVTreeMultiNode& array, const std::vector<uint32_t>& order,
                             const AVUndoAccessor* log) {
    if (!CheckReorder(array, order)) return;
    const uint32_t count = array.ChildCount();
    // A move record describes one child, so a logged reorder is broken into single moves, each of
    // which can be undone by itself.
    if (LogOf(log).IsBound()) {
        // current[position] = the original index of the child standing there.
        std::vector<uint32_t> current(count);
        for (uint32_t i = 0; i < count; ++i) current[i] = i;
        for (uint32_t position = 0; position < count; ++position) {
            if (current[position] == order[position]) continue;
            // The places before position are already right, so the search starts there. As order
            // is a permutation the index is found, and behind position, so the move goes towards
            // the front. Order 2, 0, 1 takes one move: child 2 goes to place 0, and the other two
            // then stand right.
            const auto from = std::find(current.begin() + position, current.end(), order[position]);
            MoveChild(array, static_cast<uint32_t>(from - current.begin()), position, log);
            // Repeats on the indexes what MoveChild did to the children. If the two fell out of
            // step, later moves would pick the wrong child.
            current.erase(from);
            current.insert(current.begin() + position, order[position]);
        }
        return;
    }
    MarkForNotify(&array);
    for (uint32_t i = 0; i < count; ++i) {
        // One moved unnamed child is enough: the parent's receivers hear the array's own name, and
        // names are gathered in a set.
        if (order[i] != i && array.At(order[i]).GetName().IsNull()) {
            RecordUnnamedChange(array);
            break;
        }
    }
    array.ReorderChildren(order);
}

// ---- Get-or-create and the shared empty values ---------------------------------------------------

AVTree* AVTreeBase::GetChildTree(AVTreeMultiNode& tree, const NameAtom& name, const AVUndoAccessor* log) {
    const ChildIterator it = tree.Find(name);
    // A child of another class does not count as found: it is replaced by an empty tree, and that
    // replacement is logged like any other edit. The new child gets the name asked for, not that
    // of the shared empty value.
    if (it.IsValid() && it->GetStorageClass() == StorageClass::Tree) return it.AsTree();
    const AVTreeRef empty(const_cast<AVTree*>(&AVTree::GetEmpty())); // only copied
    return AVUndo::LogSetChild(tree, name, empty, log).AsTree();
}

AVTreeArray* AVTreeBase::GetChildArray(AVTreeMultiNode& tree, const NameAtom& name,
                                       const AVUndoAccessor* log) {
    const ChildIterator it = tree.Find(name);
    if (it.IsValid() && it->GetStorageClass() == StorageClass::Array) return it.AsArray();
    const AVTreeRef empty(const_cast<AVTreeArray*>(&AVTreeArray::GetEmpty())); // only copied
    return AVUndo::LogSetChild(tree, name, empty, log).AsArray();
}

AVTree* AVTreeBase::GetChildTreeAt(AVTreeMultiNode& node, uint32_t index) {
    // Unlike the lookup by name this creates nothing, so an absent slot gives null and nothing is
    // logged.
    const ChildIterator it = node.GetChildRefAt(index);
    return IsAbsent(it) ? nullptr : it.AsTree();
}

AVTreeArray* AVTreeBase::GetChildArrayAt(AVTreeMultiNode& node, uint32_t index) {
    const ChildIterator it = node.GetChildRefAt(index);
    return IsAbsent(it) ? nullptr : it.AsArray();
}

// The holders are never destroyed, so the values outlive every static that might copy them; they
// are only ever copied, so no count on them changes after they are made.
const AVTree& AVTree::GetEmpty() {
    // Made on the first call, and once only even when several threads make that call together.
    static const NodePtr* const holder = new NodePtr(new AVTree(InternName("empty")));
    return *holder->AsTree();
}

const AVTreeArray& AVTreeArray::GetEmpty() {
    static const NodePtr* const holder = new NodePtr(new AVTreeArray(InternName("empty")));
    return *holder->AsArray();
}
