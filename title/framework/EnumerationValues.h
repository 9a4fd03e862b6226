// Enumeration values: one choice among the elements of a registered enumeration kind. The read side
// keeps the index (its own or a cell of the owner) and reads the current element's "Value"; the
// writable side mirrors that value into a bound variable of the owner whenever the index moves and
// reports the change up the report chain. The concrete integer and key enumerations lock with their
// owner's locks.
#pragma once

#include <cstdint>

#include "title/framework/Aggregates.h"
#include "title/framework/ConvertingAccess.h"
#include "title/framework/Enumerations.h"
#include "title/framework/ReferenceCount.h"
#include "title/layout/ReportLinks.h"

namespace Lumaret::Implementation {

// The owner's state word: 0 not set (reads answer 120), 1 set, 2 the owner is gone (150).
namespace EnumerationState {
inline constexpr int32_t kNotSet = 0;
inline constexpr int32_t kSet = 1;
inline constexpr int32_t kGone = 2;
} // namespace EnumerationState

// The read side of an enumeration value. Every typed read is a keyed read of "Value" on the current
// element's structure; the key-less read mix-in builds every getter on the readers below (each reader
// answers in its own kind, so the mix-in reads on the diagonal).
class ROEnumerationImpl_base : public virtual Lumaret::ReadOnlyEnumeration,
                               public virtual ManagedEnumeration,
                               public virtual Lumaret::ThreadSafety,
                               public RawValueSource {
public:
    static constexpr bool kReadsAsRequested = true;

    // indexLocation: the owner's index cell, or null for the object's own index.
    explicit ROEnumerationImpl_base(int32_t* indexLocation = nullptr)
        : indexLocation_(indexLocation != nullptr ? indexLocation : &ownIndex_) {}
    ROEnumerationImpl_base(const ROEnumerationImpl_base&) = delete;
    ROEnumerationImpl_base& operator=(const ROEnumerationImpl_base&) = delete;

    using ManagedEnumeration::GetID;
    // Under a read lock: the descriptor's element count; 0 without a descriptor.
    int32_t GetCount() override;
    // Under a read lock: 150 for a gone owner, 120 for a value not set, else 0 and the index (written
    // when out is not null).
    int32_t GetIndex(int32_t* out) override;

    // The reads of the current element's "Value", without a lock (the mix-in's getter is the entry):
    // 150 or 120 by the state word; -1 without element list, item or structure; the item's code when
    // it gives no structure; else the element structure's answer.
    int32_t ReadBoolean(bool* out);
    int32_t ReadInteger(int32_t* out);
    int32_t ReadReal(double* out);
    int32_t ReadIdentifier(Guid* out);
    int32_t ReadAlias(const char** out);
    int32_t ReadStructure(ReadOnlyStructure** out);
    int32_t ReadList(ReadOnlyList** out);
    int32_t ReadEnumeration(ReadOnlyEnumeration** out);
    int32_t ReadString(StringBuffer* record);
    int32_t ReadWString(WStringBuffer* record);
    // An enumeration never delivers a flag: the state answers, an element failure, else -1.
    int32_t ReadFlag();

    // The raw readers of the mix-in. The type takes a read lock and answers -1 when no element
    // structure is reached; the lengths take none and answer 0 then (the item's own failure passes).
    int32_t RawType(const char* key) override;
    int32_t RawLength(const char* key) override;
    int32_t RawWLength(const char* key) override;
    int32_t RawBoolean(const char*, bool* out) override { return ReadBoolean(out); }
    int32_t RawInteger(const char*, int32_t* out) override { return ReadInteger(out); }
    int32_t RawReal(const char*, double* out) override { return ReadReal(out); }
    int32_t RawGuid(const char*, Guid* out) override { return ReadIdentifier(out); }
    int32_t RawName(const char*, const char** out) override { return ReadAlias(out); }
    int32_t RawString(const char*, StringBuffer* record) override { return ReadString(record); }
    int32_t RawWString(const char*, WStringBuffer* record) override { return ReadWString(record); }
    int32_t RawStructure(const char*, ReadOnlyStructure** out) override { return ReadStructure(out); }
    int32_t RawList(const char*, ReadOnlyList** out) override { return ReadList(out); }
    int32_t RawEnumeration(const char*, ReadOnlyEnumeration** out) override { return ReadEnumeration(out); }
    int32_t RawFlag(const char*) override { return ReadFlag(); }

protected:
    // The current element's structure with one reference for the caller: 0; -1 without element list
    // or item (also for an index outside the list); the item's code when it gives no structure, and
    // -40 for a null structure the item gives with 0.
    int32_t ElementStructure(ReadOnlyStructure** out);
    // 0 when the state word lets a read go on, else 150 or 120.
    int32_t StateAnswer() const;
    int32_t CurrentIndex() const { return *indexLocation_; }
    Lumaret::ThreadSafety* Locks() { return static_cast<Lumaret::ThreadSafety*>(this); }

    int32_t* stateLocation_ = nullptr;

private:
    template <class Read> int32_t ThroughElement(Read read);

    int32_t ownIndex_ = -1;

protected:
    int32_t* const indexLocation_;
};

// The writable enumeration, for T = int32_t (an integer enumeration) and T = const char* (a key
// enumeration, bound to the element's name).
template <class T>
class EnumerationImpl_base : public virtual ROEnumerationImpl_base,
                             public virtual Lumaret::Enumeration,
                             public virtual SimpleAccessorActions,
                             public virtual ReportBackerSimple {
public:
    EnumerationImpl_base() : valueLocation_(&ownValue_) {}
    ~EnumerationImpl_base() override { valueLocation_ = nullptr; }

    // Under a write lock for the whole call: 150 for a gone owner (else the state becomes set, also
    // for a refused index); -30 outside [0, GetCount()); 0 when the index is already current; else
    // the index moves, the changed flag is set and the element is copied into the bound variable
    // with a report (the copy's answer; a failing copy keeps the new index).
    int32_t SetIndex(int32_t index) override;
    // Copies the current element's "Value" of type code kind into the bound variable: -1 when the
    // element cannot be reached or the variable cannot take that kind; a read's own failure (and
    // the item's, and -40 for a null element structure) as it is; else 0. With report on, a change
    // is reported with value 0 and sets the changed flag; off, nothing is reported or flagged.
    int32_t CopyValue(int32_t kind, bool report);

    using ROEnumerationImpl_base::GetCount;
    using ROEnumerationImpl_base::GetIndex;

protected:
    void BindValue(T* variable) { valueLocation_ = variable != nullptr ? variable : &ownValue_; }
    T* valueLocation_;
    T ownValue_{};
    bool* changedLocation_ = nullptr;
};

extern template class EnumerationImpl_base<int32_t>;
extern template class EnumerationImpl_base<const char*>;

// An integer enumeration ("Integer Enumeration") or a key enumeration ("Key Enumeration"): no lock of
// its own (the owner's locks), a count of its own that the last Release ends.
template <class T>
class EnumerationImpl final : public MixInAccessor<EnumerationImpl_base<T>>,
                              public ReferenceCount,
                              public AggregateThreadSafe {
public:
    // owner: whose locks the object shares (null: no locking). The cells may be null; a null kind text
    // names the object "EnumerationImpl".
    EnumerationImpl(Lumaret::ThreadSafety* owner, int32_t* indexCell, bool* changedFlag, int32_t* stateCell,
                    const char* kindText);

    // The Enumeration face with one reference for the caller, or null: for identifier -1, and when the
    // first copy of the initial element into the bound variable fails (the object is destroyed).
    // The first copy reports nothing and leaves the changed flag alone.
    static Lumaret::Enumeration* Create(Lumaret::ThreadSafety* owner, int32_t identifier,
                                        int32_t initialIndex, T* boundVariable, int32_t* indexCell,
                                        bool* changedFlag, int32_t* stateCell);

    using EnumerationImpl_base<T>::GetCount;
    using EnumerationImpl_base<T>::GetIndex;
    using EnumerationImpl_base<T>::GetID;
};

extern template class EnumerationImpl<int32_t>;
extern template class EnumerationImpl<const char*>;

} // namespace Lumaret::Implementation
