// Field editors: the range error, the array-valued keys and the standard instances.
#include "dvd/tree/editors/FieldEditor.h"

#include <cstdint>
#include <stdexcept>

#include "dvd/tree/undo/LoggedEdits.h"

namespace {

// The key's array child: by slot in a bound node when the key has one, else by name; null when
// absent or not an array.
const AVTreeArray* FindValueArray(const AVTreeKey& key, const AVTreeBase& node) {
    const AVTreeMultiNode* multi = node.AsMultiNode();
    if (multi == nullptr) throw TreeBadCast("node is not array or tree");
    const AVTreeBase::ConstChildIterator it =
        multi->HasStaticContainer() && key.GetSlotIndex() != -1
            ? node.GetChildRefAt(static_cast<uint32_t>(key.GetSlotIndex()))
            : node.FindConst(key.GetName());
    if (AVTreeBase::IsAbsent(it)) return nullptr;
    return it.AsArray();
}

// A leaf holding the key's element default, of the element's value type (read as the element past
// every end).
template <class T> NodePtr DefaultElement(const AVTreeKey& key, const AVTreeBase& node) {
    return NodePtr(new AVTreeLeaf(NameAtom(), FieldKey::GetElement<T>(key, node, UINT32_MAX)));
}

} // namespace

void ThrowFieldOutOfRange(const AVTreeKey& key) {
    throw std::range_error("FieldEditor<>::Set() : field " + key.GetNameText() + " out of range");
}

// ---- Array-valued keys ------------------------------------------------------------------------------

template <class T> uint32_t ArrayFieldKey<T>::Count(const AVTreeKey& key, const AVTreeBase& node) {
    const AVTreeArray* array = FindValueArray(key, node);
    return array != nullptr ? array->ChildCount() : 0;
}

template <class T> T ArrayFieldKey<T>::At(const AVTreeKey& key, const AVTreeBase& node, uint32_t index) {
    return FieldKey::GetElement<T>(key, node, index);
}

template <class T>
void ArrayFieldKey<T>::SetAt(const AVTreeKey& key, AVTreeBase& node, uint32_t index, const T& value,
                             const AVUndoAccessor* log) {
    AVTreeArray* array = FieldKey::LocateArray(key, node, const_cast<AVUndoAccessor*>(log));
    if (array->ChildCount() < index) {
        const NodePtr fill = DefaultElement<T>(key, node);
        while (array->ChildCount() < index) {
            AVUndo::InsertChildAt(*array, NameAtom(), array->ChildCount(), AVTreeRef(fill.Get()), log);
        }
    }
    if (index < array->ChildCount()) AVUndo::EraseChildAt(*array, index, log);
    const NodePtr leaf(new AVTreeLeaf(NameAtom(), value));
    AVUndo::InsertChildAt(*array, NameAtom(), index, AVTreeRef(leaf.Get()), log);
}

template <class T>
void ArrayFieldKey<T>::Resize(const AVTreeKey& key, AVTreeBase& node, uint32_t count,
                              const AVUndoAccessor* log) {
    if (count == 0 && FindValueArray(key, node) == nullptr) return;
    AVTreeArray* array = FieldKey::LocateArray(key, node, const_cast<AVUndoAccessor*>(log));
    while (array->ChildCount() > count) AVUndo::EraseChildAt(*array, array->ChildCount() - 1, log);
    if (array->ChildCount() < count) {
        const NodePtr fill = DefaultElement<T>(key, node);
        while (array->ChildCount() < count) {
            AVUndo::InsertChildAt(*array, NameAtom(), array->ChildCount(), AVTreeRef(fill.Get()), log);
        }
    }
}

template struct ArrayFieldKey<bool>;
template struct ArrayFieldKey<int32_t>;
template struct ArrayFieldKey<uint32_t>;
template struct ArrayFieldKey<double>;
template struct ArrayFieldKey<std::string>;

// ---- Standard instances ----------------------------------------------------------------------------

template class BaseFieldEditor<bool>;
template class BaseFieldEditor<int32_t>;
template class BaseFieldEditor<uint32_t>;
template class BaseFieldEditor<uint64_t>;
template class BaseFieldEditor<double>;
template class BaseFieldEditor<std::string>;
template class BaseFieldEditor<std::u16string>;
template class StdFieldEditor<bool>;
template class StdFieldEditor<int32_t>;
template class StdFieldEditor<uint32_t>;
template class StdFieldEditor<uint64_t>;
template class StdFieldEditor<double>;
template class StdFieldEditor<std::string>;
template class StdFieldEditor<std::u16string>;
template class LimitsFieldEditor<uint32_t, 0, 2>;
template class DoubleLimitsFieldEditor<0, 1>;
template class DoubleLimitsFieldEditor<1, 2147483647>;
template class RuleFieldEditor<uint32_t>;
template class RuleFieldEditor<double>;
