// The iterators of a list of structures. Each stands on one element of a VectorList, counts as a part
// of the list (so as a part of the list's owner) and keeps a lock on the list for its whole life: the
// read-only iterator the read lock, the read-write iterator the exclusive lock (all its writes are one
// transaction of the owner, committed when it ends), the dynamic iterator the write lock. An iterator
// is used and released on the thread that made it.
//
// The value of an iterator is its current element, a structure (type 60): basic values are read from
// and written to the element's "Default" (or the key an alias there names), the structure itself is
// handed out with a reference, and another structure's values can be copied in.
#pragma once

#include <cassert>
#include <cstdint>
#include <new>
#include <thread>
#include <type_traits>

#include "title/framework/AccessInterfaces.h"
#include "title/framework/Aggregates.h"
#include "title/framework/ConvertingAccess.h"
#include "title/framework/KeyWrites.h"
#include "title/framework/Lists.h"
#include "title/framework/ScopedLocks.h"
#include "title/layout/DescriptorDefault.h"

namespace Lumaret::Implementation {

// The position on the list and the lock held on it. HeldLock: ReadLock, TransactionLock or WriteLock.
template <class T, class HeldLock> class ListIterator_base : public virtual Lumaret::ReadOnlyIteration {
public:
    // Forward or back by one; false, the index kept, at either end, without a list, or when the list
    // shrank below the index. The read-only iterator steps under the read lock it already holds (a
    // write lock there would take the owner's exclusive lock after the data lock, the reverse of every
    // writer's order); the others under the write lock.
    bool Next() override {
        CheckThread();
        StepLock lock(list_ != nullptr ? list_->Locks() : nullptr);
        if (list_ == nullptr || list_->Elements().empty()) return false;
        if (!(static_cast<uint32_t>(index_) + 1u < static_cast<uint32_t>(list_->Elements().size())))
            return false;
        ++index_;
        return true;
    }
    bool Previous() override {
        CheckThread();
        StepLock lock(list_ != nullptr ? list_->Locks() : nullptr);
        if (list_ == nullptr || index_ == 0) return false;
        --index_;
        return true;
    }

    int32_t Index() const { return index_; }

protected:
    using StepLock = std::conditional_t<std::is_same_v<HeldLock, ReadLock>, ReadLock, WriteLock>;

    ListIterator_base(VectorList_base<T>* list, int32_t index) : list_(list) {
        if constexpr (std::is_same_v<HeldLock, TransactionLock>)
            heldLock_ = new (std::nothrow) HeldLock(list->Transactions());
        else
            heldLock_ = new (std::nothrow) HeldLock(list->Locks());
        index_ = index;
    }
    // Gives the list's lock back.
    ~ListIterator_base() override {
        CheckThread();
        delete heldLock_;
        heldLock_ = nullptr;
    }

    // Debug builds check that the iterator stays on the thread that made it.
    void CheckThread() const { assert(creator_ == std::this_thread::get_id()); }
    // The element at the index, when the index designates one.
    bool OnElement() const {
        return list_ != nullptr &&
               static_cast<uint32_t>(index_) < static_cast<uint32_t>(list_->Elements().size());
    }

    VectorList_base<T>* const list_; // no reference held
    int32_t index_ = 0;
    HeldLock* heldLock_ = nullptr; // owned; null when it could not be made
    const std::thread::id creator_ = std::this_thread::get_id();
};

// The native reads: the element itself (type 60); every other kind is not convertible. The getters of
// the converting layer read through these, so that every basic value comes from the element's
// "Default" by the conversion rules.
template <class T, class HeldLock>
class ROListIterator_base : public ListIterator_base<T, HeldLock>,
                            public virtual Lumaret::ReadOnlyDataIterator,
                            public virtual Lumaret::ThreadSafety,
                            public RawValueSource {
public:
    // Under the list's read lock: -1 without a list or off the list, -30 without an output; else the
    // element with a reference added (none for a null entry) and 0.
    int32_t GetNativeValue(Lumaret::Structure** out) {
        ReadLock lock(this->list_ != nullptr ? this->list_->Locks() : nullptr);
        if (this->list_ == nullptr) return Result::kNoValue;
        if (out == nullptr) return Result::kNoBuffer;
        if (!this->OnElement()) return Result::kNoValue;
        *out = this->list_->Elements()[static_cast<size_t>(this->index_)];
        if (*out != nullptr) (*out)->AddRef();
        return Result::kOk;
    }

protected:
    using ListIterator_base<T, HeldLock>::ListIterator_base;

    int32_t RawType(const char*) override { return ValueType::kStructure; }
    // The fixed length a text reader is told, whatever the element holds.
    int32_t RawLength(const char*) override { return kTextLength; }
    int32_t RawWLength(const char*) override { return kTextLength; }
    int32_t RawStructure(const char*, ReadOnlyStructure** out) override {
        Lumaret::Structure* element = nullptr;
        const int32_t answer = GetNativeValue(&element);
        if (answer == Result::kOk) *out = element;
        return answer;
    }
    int32_t RawBoolean(const char*, bool*) override { return Refused(); }
    int32_t RawInteger(const char*, int32_t*) override { return Refused(); }
    int32_t RawReal(const char*, double*) override { return Refused(); }
    int32_t RawGuid(const char*, Guid*) override { return Refused(); }
    int32_t RawName(const char*, const char**) override { return Refused(); }
    int32_t RawString(const char*, StringBuffer*) override { return Refused(); }
    int32_t RawWString(const char*, WStringBuffer*) override { return Refused(); }
    int32_t RawList(const char*, ReadOnlyList**) override { return Refused(); }
    int32_t RawEnumeration(const char*, ReadOnlyEnumeration**) override { return Refused(); }
    int32_t RawFlag(const char*) override { return Refused(); }

private:
    static constexpr int32_t kTextLength = 1000;
    int32_t Refused() {
        ReadLock lock(this->list_ != nullptr ? this->list_->Locks() : nullptr);
        return Result::kNotConvertible;
    }
};

// The native write: the element now at the index takes the values of the given structure.
template <class T, class HeldLock>
class RWListIterator_base : public ROListIterator_base<T, HeldLock>, public virtual Lumaret::DataIterator {
public:
    // Under the list's write lock: -1 without a list or off the list; else the copy and 0.
    int32_t SetNativeValue(Lumaret::Structure* value) {
        WriteLock lock(this->list_ != nullptr ? this->list_->Locks() : nullptr);
        if (this->list_ == nullptr || !this->OnElement()) return Result::kNoValue;
        CopyStructureValues(this->list_->Elements()[static_cast<size_t>(this->index_)], value);
        return Result::kOk;
    }

protected:
    using ROListIterator_base<T, HeldLock>::ROListIterator_base;
};

// The typed writes over a read-write base C: each runs under the list's write lock, writes the value
// into the element's "Default" and, when written, stores the element back. A refused write answers
// 130 and stores nothing. The writable objects read out are the element itself; lists and
// enumerations are not convertible.
template <class C>
class ConvertingRWAccess : public MixInROAccessor<C>,
                           public virtual Access::Accessor,
                           public SimpleAccessorActions {
public:
    using MixInROAccessor<C>::GetEnumeration;
    using MixInROAccessor<C>::GetList;
    using MixInROAccessor<C>::GetStructure;
    using Access::Write::String::Set;
    using Access::Write::WString::Set;

    int32_t GetStructure(Lumaret::Structure** out) override {
        ReadLock lock(this->list_ != nullptr ? this->list_->Locks() : nullptr);
        Lumaret::Structure* element = nullptr;
        const int32_t answer = this->GetNativeValue(&element);
        if (answer == Result::kOk) *out = element;
        return answer;
    }
    int32_t GetList(Lumaret::List**) override { return Result::kNotConvertible; }
    int32_t GetEnumeration(Lumaret::Enumeration**) override { return Result::kNotConvertible; }
    int32_t GetDynamicList(Lumaret::DynamicList**) override { return Result::kNotConvertible; }

    int32_t SetBoolean(bool value) override { return Write(&value, DescriptorDefault::SetBoolean); }
    int32_t SetInteger(int32_t value) override { return Write(&value, DescriptorDefault::SetInteger); }
    int32_t SetReal(double value) override { return Write(&value, DescriptorDefault::SetReal); }
    int32_t SetIdentifier(Guid value) override { return Write(&value, DescriptorDefault::SetGuid); }
    int32_t SetAlias(const char* value) override { return Write(&value, DescriptorDefault::SetName); }
    int32_t SetOpaque(int32_t value) override { return Write(&value, DescriptorDefault::SetFlag); }
    // The length is not used: the text is written in its terminated form.
    int32_t Set(int32_t, const char* text) override { return Write(&text, DescriptorDefault::SetString); }
    int32_t Set(int32_t, const char16_t* text) override {
        return Write(&text, DescriptorDefault::SetWString);
    }
    int32_t SetList(ReadOnlyList* value) override { return Write(&value, DescriptorDefault::SetList); }
    int32_t SetEnumeration(ReadOnlyEnumeration* value) override {
        return Write(&value, DescriptorDefault::SetEnumeration);
    }
    // The source's values go into the element's keys; nothing is stored back.
    int32_t SetStructure(ReadOnlyStructure* value) override {
        return Write(&value, [](Lumaret::Structure** element, ReadOnlyStructure* const* source) {
            return CopyStructureValues(*element, source);
        });
    }

protected:
    using MixInROAccessor<C>::MixInROAccessor;

private:
    // The writer's answer: 0 refused (130), 1 nothing to store back (0), 2 written (store back, 0),
    // anything else -50. The element's reference is given back in every case.
    template <class V, class Writer> int32_t Write(V* value, Writer writer) {
        WriteLock lock(this->list_ != nullptr ? this->list_->Locks() : nullptr);
        Lumaret::Structure* element = nullptr;
        if (const int32_t read = this->GetNativeValue(&element); read != Result::kOk) return read;
        int32_t result = kWriterFailure;
        switch (writer(&element, value)) {
        case 0:
            result = Result::kNotConvertible;
            break;
        case 1:
            result = Result::kOk;
            break;
        case 2:
            this->SetNativeValue(element);
            result = Result::kOk;
            break;
        default:
            break;
        }
        ReleaseReference(element);
        return result;
    }
    static constexpr int32_t kWriterFailure = -50;
};

// The concrete iterators: counted as parts of the list and locked through it.
template <class T>
class ROListIterator final : public MixInROAccessor<ROListIterator_base<T, ReadLock>>,
                             public AggregateReferenceCount,
                             public AggregateThreadSafe {
public:
    // On index with one reference for the caller; null when it cannot be made. The list checks the
    // index and holds its read lock.
    static ROListIterator* Create(VectorList_base<T>* list, int32_t index) {
        return new (std::nothrow) ROListIterator(list, index);
    }

private:
    ROListIterator(VectorList_base<T>* list, int32_t index)
        : MixInROAccessor<ROListIterator_base<T, ReadLock>>(list, index),
          AggregateReferenceCount(list->Count(), "ROListIterator"), AggregateThreadSafe(list->Locks()) {}
};

template <class T>
class RWListIterator final : public ConvertingRWAccess<RWListIterator_base<T, TransactionLock>>,
                             public AggregateReferenceCount,
                             public AggregateThreadSafe {
public:
    static RWListIterator* Create(VectorList_base<T>* list, int32_t index) {
        return new (std::nothrow) RWListIterator(list, index);
    }

private:
    RWListIterator(VectorList_base<T>* list, int32_t index)
        : ConvertingRWAccess<RWListIterator_base<T, TransactionLock>>(list, index),
          AggregateReferenceCount(list->Count(), "RWListIterator"), AggregateThreadSafe(list->Locks()) {}
};

// Inserting and deleting through the iterator: the owner's callbacks make and delete the elements,
// under the list's write lock; accepted ones set the owner's changed mark.
template <class T>
class DynamicListIterator_base : public RWListIterator_base<T, WriteLock>,
                                 public virtual Lumaret::DynamicDataIterator {
public:
    int32_t InsertBefore() override { return Insert(0, 1); }
    int32_t InsertAfter() override { return Insert(1, 0); }
    DynamicDataIterator* DeleteAndNext() override { return DeleteAndStep(0); }
    DynamicDataIterator* DeleteAndPrevious() override { return DeleteAndStep(-1); }
    int32_t DeleteAndRelease() override {
        this->CheckThread();
        int32_t result = Result::kNoValue;
        {
            WriteLock lock(this->list_->Locks());
            if (Delete()) result = Result::kOk;
        }
        static_cast<Lumaret::ReferenceCount*>(this)->Release();
        return result;
    }

protected:
    using RWListIterator_base<T, WriteLock>::RWListIterator_base;

private:
    // The owner makes an element at index + offset; the index then moves by shift.
    int32_t Insert(int32_t offset, int32_t shift) {
        this->CheckThread();
        WriteLock lock(this->list_ != nullptr ? this->list_->Locks() : nullptr);
        if (this->list_ == nullptr || this->list_->InsertCallback() == nullptr) return Result::kNoValue;
        if (!this->list_->InsertCallback()(this->list_->User(), this->index_ + offset))
            return Result::kNoValue;
        Mark();
        this->index_ += shift;
        return this->OnElement() ? Result::kOk : Result::kNoValue;
    }
    // The owner deletes the current element: true when it did.
    bool Delete() {
        if (this->list_ == nullptr || this->list_->DeleteCallback() == nullptr) return false;
        if (!this->list_->DeleteCallback()(this->list_->User(), this->index_)) return false;
        Mark();
        return true;
    }
    // Deletes, then moves by shift: this iterator when it stands on an element, else null with the
    // caller's reference released (also when the deletion failed).
    DynamicDataIterator* DeleteAndStep(int32_t shift) {
        this->CheckThread();
        bool keep = false;
        {
            WriteLock lock(this->list_ != nullptr ? this->list_->Locks() : nullptr);
            if (Delete()) {
                this->index_ += shift;
                keep = this->OnElement();
            }
        }
        if (keep) return static_cast<DynamicDataIterator*>(this);
        static_cast<Lumaret::ReferenceCount*>(this)->Release();
        return nullptr;
    }
    void Mark() {
        if (bool* const changed = this->list_->ChangedMark(); changed != nullptr) *changed = true;
    }
};

template <class T>
class DynamicListIterator final : public ConvertingRWAccess<DynamicListIterator_base<T>>,
                                  public AggregateReferenceCount,
                                  public AggregateThreadSafe {
public:
    static DynamicListIterator* Create(VectorList_base<T>* list) {
        return new (std::nothrow) DynamicListIterator(list);
    }

private:
    explicit DynamicListIterator(VectorList_base<T>* list)
        : ConvertingRWAccess<DynamicListIterator_base<T>>(list, 0),
          AggregateReferenceCount(list->Count(), "DynamicListIterator"), AggregateThreadSafe(list->Locks()) {}
};

} // namespace Lumaret::Implementation
