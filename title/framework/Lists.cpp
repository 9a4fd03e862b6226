// The list of structures: its iterators, its accessors and its array operations.
#include "title/framework/Lists.h"

#include "title/framework/ListIterators.h"
#include "title/framework/ScopedLocks.h"

namespace Lumaret::Implementation {

namespace {

// Whether index designates an element of a list of count elements.
bool Inside(int32_t index, size_t count) {
    return index >= 0 && static_cast<size_t>(index) < count;
}

} // namespace

// The lock taken here spans both the empty check and the construction, in which the iterator takes
// its own read lock, so index 0 is still valid when that lock begins. Null means an empty list or
// a failed allocation.
template <class T> Lumaret::ReadOnlyDataIterator* VectorList_base<T>::CreateIterator() {
    ReadLock lock(Locks());
    if (elements_.empty()) return nullptr;
    return ROListIterator<T>::Create(this, 0);
}

template <class T> Lumaret::DataIterator* VectorList_base<T>::CreateReadWriteIterator() {
    WriteLock lock(Locks());
    if (elements_.empty()) return nullptr;
    return RWListIterator<T>::Create(this, 0);
}

// An empty list yields no iterator to insert through, so its first element has to come another
// way, such as AppendElement.
template <class T> Lumaret::DynamicDataIterator* VectorList_base<T>::CreateDynamicIterator() {
    WriteLock lock(Locks());
    if (elements_.empty()) return nullptr;
    return DynamicListIterator<T>::Create(this);
}

template <class T> int32_t VectorList_base<T>::AppendElement() {
    WriteLock lock(Locks());
    if (append_ == nullptr) return Result::kNotSupported;
    // The owner's callback runs inside this write lock and comes back through Append, whose
    // PushBack takes the same lock again on this thread.
    return append_(user_) ? Result::kOk : Result::kNoValue;
}

// An index off the list still answers kOk with a null *out, so callers must test the pointer as
// well as the result.
template <class T> int32_t VectorList_base<T>::GetAt(uint32_t index, Access::Read::ReadOnlyAccessor** out) {
    ReadLock lock(Locks());
    if (out == nullptr) return Result::kNoBuffer;
    *out = nullptr;
    if (index < elements_.size()) *out = ROListIterator<T>::Create(this, static_cast<int32_t>(index));
    return Result::kOk;
}

template <class T> int32_t VectorList_base<T>::GetAt(int32_t index, Access::Accessor** out) {
    WriteLock lock(Locks());
    if (out == nullptr) return Result::kNoBuffer;
    *out = nullptr;
    if (Inside(index, elements_.size())) *out = RWListIterator<T>::Create(this, index);
    return Result::kOk;
}

template <class T> int32_t VectorList_base<T>::GetCount() {
    ReadLock lock(Locks());
    return static_cast<int32_t>(elements_.size());
}

template <class T> void VectorList_base<T>::PushBack(T element) {
    WriteLock lock(Locks());
    elements_.push_back(element);
}

template <class T> void VectorList_base<T>::InsertAt(T element, int32_t index) {
    WriteLock lock(Locks());
    // A negative index counts as 0. With three elements, -2 inserts in front and 7 appends at
    // position 3.
    const size_t at = index < 0 ? 0 : static_cast<size_t>(index);
    if (at >= elements_.size())
        elements_.push_back(element);
    else
        elements_.insert(elements_.begin() + static_cast<std::ptrdiff_t>(at), element);
}

template <class T> void VectorList_base<T>::EraseAt(int32_t index) {
    WriteLock lock(Locks());
    // Later elements move down one: erasing 1 from A, B, C puts C at 1, which is why DeleteAndNext
    // leaves its index unchanged.
    if (Inside(index, elements_.size())) elements_.erase(elements_.begin() + index);
}

template <class T> void VectorList<T>::Append(T element) {
    this->PushBack(element);
    this->ReportValueChange(0);
}

template <class T> void VectorList<T>::Insert(T element, int32_t index) {
    this->InsertAt(element, index);
    this->ReportValueChange(0);
}

// The change is reported even when the index was outside the list and nothing was removed.
template <class T> void VectorList<T>::Erase(int32_t index) {
    this->EraseAt(index);
    this->ReportValueChange(0);
}

// The header declares these two instantiations extern and the member bodies are only here, so
// another element type needs its own lines.
template class VectorList_base<Lumaret::Structure*>;
template class VectorList<Lumaret::Structure*>;

} // namespace Lumaret::Implementation
