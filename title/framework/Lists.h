// Lists of structures: an ordered array of structure pointers that is a part of its owner. The list
// counts and locks as its owner does (an aggregate), hands out read-only, read-write and dynamic
// iterators, and leaves the making and deleting of elements to the owner's callbacks, which then
// update the list through Append, Insert and Erase. The list holds no references on its elements.
#pragma once

#include <cstdint>
#include <vector>

#include "title/framework/Aggregates.h"
#include "title/framework/WritableStructures.h"
#include "title/layout/ReportLinks.h"

namespace Lumaret::Implementation {

// The owner's callbacks: make an element at index, delete the one at index, make one at the end.
using ListInsertCallback = bool (*)(void* user, int32_t index);
using ListDeleteCallback = bool (*)(void* user, int32_t index);
using ListAppendCallback = bool (*)(void* user);

// T: the element pointer type; used with Lumaret::Structure * only. The reference count, the locks
// and the transaction operations stay open for the concrete list.
template <class T>
class VectorList_base : public HasDestroyCode,
                        public virtual Lumaret::DynamicList,
                        public virtual Lumaret::ThreadSafety,
                        public virtual ReportBackerSimple {
public:
    // CreateIterator, the read-only GetAt and GetCount under the list's read lock, the others under its
    // write lock; iterators carry one reference for the caller and keep a lock on the list until they end.
    Lumaret::ReadOnlyDataIterator* CreateIterator() override;
    Lumaret::DataIterator* CreateReadWriteIterator() override;
    Lumaret::DynamicDataIterator* CreateDynamicIterator() override;
    int32_t AppendElement() override;
    int32_t GetAt(uint32_t index, Access::Read::ReadOnlyAccessor** out) override;
    int32_t GetAt(int32_t index, Access::Accessor** out) override;
    int32_t GetCount() override;

    // Under the write lock. InsertAt takes an index above the count as the count (callers pass 0 or
    // more); EraseAt outside 0 to count - 1 removes nothing.
    void PushBack(T element);
    void InsertAt(T element, int32_t index);
    void EraseAt(int32_t index);

    // What the iterators use of the list; read under the list's lock.
    ListInsertCallback InsertCallback() const { return insert_; }
    ListDeleteCallback DeleteCallback() const { return delete_; }
    void* User() const { return user_; }
    bool* ChangedMark() const { return changed_; }
    const std::vector<T>& Elements() const { return elements_; }
    Lumaret::ThreadSafety* Locks() { return static_cast<Lumaret::ThreadSafety*>(this); }
    Lumaret::TransactionSafety* Transactions() { return static_cast<Lumaret::TransactionSafety*>(this); }
    Lumaret::ReferenceCount* Count() { return static_cast<Lumaret::ReferenceCount*>(this); }

protected:
    VectorList_base(ListInsertCallback insert, ListDeleteCallback remove, ListAppendCallback append,
                    void* user, bool* changed)
        : insert_(insert), delete_(remove), append_(append), user_(user), changed_(changed) {}

private:
    // Empties the array and frees its storage; the structures are left alone.
    void DestroyCode() override { std::vector<T>().swap(elements_); }

    const ListInsertCallback insert_;
    const ListDeleteCallback delete_;
    const ListAppendCallback append_;
    void* const user_;
    bool* const changed_;
    std::vector<T> elements_;
};

// The list as a part of its owner: counted with the owner's reference count (name "VectorList") and
// locked through the owner's transaction safety. Born with one reference, its maker's.
template <class T>
class VectorList final : public virtual VectorList_base<T>,
                         public virtual AggregateTransactionSafety,
                         public virtual AggregateReferenceCount {
public:
    // owner: an object with a reference count and a transaction safety (a structure, a ball).
    template <class Owner>
    VectorList(Owner* owner, ListInsertCallback insert, ListDeleteCallback remove, ListAppendCallback append,
               void* user, bool* changed)
        : VectorList_base<T>(insert, remove, append, user, changed),
          AggregateTransactionSafety(static_cast<Lumaret::TransactionSafety*>(owner)),
          AggregateReferenceCount(static_cast<Lumaret::ReferenceCount*>(owner), "VectorList") {}

    // The owners' callbacks update the list through these, which then report a change upward (nowhere
    // until the owner gives the list a parent with SetParent).
    void Append(T element);
    void Insert(T element, int32_t index);
    void Erase(int32_t index);
};

extern template class VectorList_base<Lumaret::Structure*>;
extern template class VectorList<Lumaret::Structure*>;

} // namespace Lumaret::Implementation
