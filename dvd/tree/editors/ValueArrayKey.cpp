// Value-array fields: counting, reading, writing by index and resizing, each step a logged edit.
#include "dvd/tree/editors/ValueArrayKey.h"

#include "dvd/tree/AVTree.h"
#include "dvd/tree/undo/AVUndoAccessor.h"
#include "dvd/tree/undo/LoggedEdits.h"

namespace {

// A new unnamed leaf of the key's element class holding the value (its element default when
// `useDefault`), held by the caller.
template <class T> NodePtr NewValueLeaf(const AVTreeKey& key, const T& value, bool useDefault) {
    const T stored = useDefault ? FieldKey::GetElement<T>(key, AVTree::GetEmpty(), 0) : value;
    if (key.GetElementClass() == StorageClass::Int) {
        // The integer form keeps 32-bit int leaves whatever T reads them as.
        return NodePtr(new AVTreeLeaf(NameAtom(), static_cast<int32_t>(stored)));
    }
    return NodePtr(new AVTreeLeaf(NameAtom(), stored));
}

// Appends element defaults to the array until it has `count` elements.
template <class T>
void AppendDefaults(const AVTreeKey& key, AVTreeArray& array, uint32_t count, const AVUndoAccessor& log) {
    if (array.ChildCount() >= count) return;
    const NodePtr leaf = NewValueLeaf<T>(key, T(), true);
    while (array.ChildCount() < count) {
        AVUndo::InsertChildAt(array, NameAtom(), array.ChildCount(), AVTreeRef(leaf.Get()), &log);
    }
}

} // namespace

template <class T> uint32_t ValueArrayKey<T>::Count(const AVTreeKey& key, const AVTreeBase& node) {
    const AVTreeArray* array = FieldKey::FindArray(key, node);
    return array != nullptr ? array->ChildCount() : 0;
}

template <class T> T ValueArrayKey<T>::At(const AVTreeKey& key, const AVTreeBase& node, uint32_t index) {
    return FieldKey::GetElement<T>(key, node, index);
}

template <class T>
void ValueArrayKey<T>::SetAt(const AVTreeKey& key, AVTreeBase& node, uint32_t index, const T& value,
                             const AVUndoAccessor& log) {
    AVTreeArray* array = FieldKey::LocateArray(key, node, const_cast<AVUndoAccessor*>(&log));
    AppendDefaults<T>(key, *array, index, log);
    if (index < array->ChildCount()) AVUndo::EraseChildAt(*array, index, &log);
    const NodePtr leaf = NewValueLeaf<T>(key, value, false);
    AVUndo::InsertChildAt(*array, NameAtom(), index, AVTreeRef(leaf.Get()), &log);
}

template <class T>
void ValueArrayKey<T>::Resize(const AVTreeKey& key, AVTreeBase& node, uint32_t count,
                              const AVUndoAccessor& log) {
    if (count == 0 && FieldKey::FindArray(key, node) == nullptr) return;
    AVTreeArray* array = FieldKey::LocateArray(key, node, const_cast<AVUndoAccessor*>(&log));
    AppendDefaults<T>(key, *array, count, log);
    while (array->ChildCount() > count) AVUndo::EraseChildAt(*array, array->ChildCount() - 1, &log);
}

template struct ValueArrayKey<uint32_t>;
template struct ValueArrayKey<int32_t>;
template struct ValueArrayKey<bool>;
