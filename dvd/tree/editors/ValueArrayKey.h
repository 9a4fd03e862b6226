// Value-array fields: a key whose child is an array of unnamed leaves of one class, read and written by
// index.
#pragma once

#include <cstdint>

#include "dvd/tree/AVTreeKey.h"

class AVTreeBase;
class AVUndoAccessor;

// The operations of a value-array key (a key made by AVTreeKey::MakeIntArray and its kin): the array
// child is found by slot in a node bound to its key table, else by name. T is the element value type
// (uint32_t for the integer form: the leaves are 32-bit ints, read as unsigned).
//
// Every change is made of logged edits through the accessor (unbound: not recorded), one per step:
// creating the array, each appended or removed element, the inserted value. Indexes and counts come
// from the caller; nothing here indexes with a stored value.
template <class T> struct ValueArrayKey {
    // The number of elements; 0 when the node has no such array.
    static uint32_t Count(const AVTreeKey& key, const AVTreeBase& node);
    // The element at the index; the key's element default when the array is absent or the index is
    // not below the count. A stored element that cannot be read as T raises the tree's bad cast.
    static T At(const AVTreeKey& key, const AVTreeBase& node, uint32_t index);
    // Takes the array (created when absent), appends element defaults until it has `index` elements,
    // erases the element at the index when there is one, then inserts a leaf holding the value at
    // the index. Afterwards element `index` holds the value and every element before it exists.
    static void SetAt(const AVTreeKey& key, AVTreeBase& node, uint32_t index, const T& value,
                      const AVUndoAccessor& log);
    // Appends element defaults, or erases elements from the end, until the array has `count`
    // elements. Count 0 on a node without the array creates nothing.
    static void Resize(const AVTreeKey& key, AVTreeBase& node, uint32_t count, const AVUndoAccessor& log);
};

// The integer value array ("PictureStart" of an MPEG map entry).
using IntArrayKey = ValueArrayKey<uint32_t>;

extern template struct ValueArrayKey<uint32_t>;
extern template struct ValueArrayKey<int32_t>;
extern template struct ValueArrayKey<bool>;
