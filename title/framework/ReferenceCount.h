// Reference counting of framework objects: the counting interface, the release watch, the destroy list
// that an object's parts join, and the implementation that ends an object in its fixed order.
#pragma once

#include <atomic>
#include <cstdint>
#include <vector>

#include "title/framework/ThreadSafety.h"

namespace Lumaret {

// Always inherited virtually: every interface of an object leads to one count.
class ReferenceCount {
public:
    virtual ~ReferenceCount() = default;
    // Adds one reference; answers the count after the increment.
    virtual int32_t AddRef() = 0;
    // Drops one reference; true while the object is still referenced, false when this call destroyed it.
    virtual bool Release() = 0;
    virtual int32_t GetReferenceCount() = 0;
};

namespace Implementation {

class InternalReferenceCount;

// A release watch: called with its argument and the object each time a Release brings the count back
// down to the watched value. Runs on the releasing thread, without a lock.
using ReleaseWatchCallback = void (*)(void* argument, InternalReferenceCount* object);

class InternalReferenceCount : public virtual Lumaret::ReferenceCount {
public:
    // Watches the count as it is now; a null callback switches the watch off.
    virtual void SetReleaseWatch(ReleaseWatchCallback callback, void* argument) = 0;
};

class HasDestroyCode;

namespace NoneOfYourBusiness {

// The destroy list of an object (a virtual base, so that all of its parts share one).
class Destroyable {
public:
    Destroyable() = default;
    Destroyable(const Destroyable&) = delete;
    Destroyable& operator=(const Destroyable&) = delete;
    virtual ~Destroyable() = default;

    // Appends the part; HasDestroyCode's constructor calls it. No lock: parts join while the object
    // is being built, on the building thread.
    void AddDestroyCode(HasDestroyCode* part);

protected:
    // From the last entry to the first: each entry not yet null runs its DestroyCode and is nulled.
    void RunDestroyCodes();

private:
    std::vector<HasDestroyCode*> destroyList_; // in registration order
};

} // namespace NoneOfYourBusiness

// A part that frees what its class owns before the object is deleted, while the object's locks still
// work. Inherited directly (not virtually) by each class that adds such a code.
class HasDestroyCode : public virtual NoneOfYourBusiness::Destroyable {
public:
    HasDestroyCode() { AddDestroyCode(this); }
    HasDestroyCode(const HasDestroyCode&) = delete;
    HasDestroyCode& operator=(const HasDestroyCode&) = delete;
    ~HasDestroyCode() override = default;

    virtual void DestroyCode() = 0;
};

// The count of a framework object. The lock interfaces stay abstract: a concrete class adds a lock
// implementation beside this one (MutexThreadSafe, NotThreadSafe or a TransactionSafety_base).
// The object is born with count 1, owned by its creator; only Release at 0 deletes it, in this order:
// PrepareDisableLocking, the destroy codes (last registered first), DisableLocking, the destructors.
class ReferenceCount : public virtual Lumaret::ReferenceCount,
                       public virtual InternalReferenceCount,
                       public virtual ThreadSafetyInternal,
                       public virtual NoneOfYourBusiness::Destroyable {
public:
    // typeName: the most-derived class's name, for diagnosis (static text, kept as a pointer).
    explicit ReferenceCount(const char* typeName = nullptr) : typeName_(typeName) {}
    ReferenceCount(const ReferenceCount&) = delete;
    ReferenceCount& operator=(const ReferenceCount&) = delete;
    ~ReferenceCount() override = default;

    // Atomic, without a lock.
    int32_t AddRef() override;
    bool Release() override;
    // The count under the object's read lock; 0 when the lock is refused (locking disabled, no mutex).
    int32_t GetReferenceCount() override;
    void SetReleaseWatch(ReleaseWatchCallback callback, void* argument) override;

    const char* TypeName() const { return typeName_; }

protected:
    // For a most-derived class that names itself after its bases were built.
    void SetTypeName(const char* typeName) { typeName_ = typeName; }
    // The count's own steps, for counts that add to them (aggregated parts): the atomic increment
    // answering the new count; the atomic decrement that calls the release watch when the new count
    // is the watched one, answering the new count; the end of the object at count 0.
    int32_t IncrementCount();
    int32_t DecrementCount();
    void DestroyObject();
    int32_t CurrentCount();

private:
    int32_t count_ = 1; // changed and read only atomically (Morlane's counts, std::atomic_ref)
    const char* typeName_;
    // The watch is set and read without a lock: relaxed atomics, each field on its own.
    std::atomic<int32_t> watchedCount_{0};
    std::atomic<ReleaseWatchCallback> watchCallback_{nullptr};
    std::atomic<void*> watchArgument_{nullptr};
};

} // namespace Implementation

} // namespace Lumaret
