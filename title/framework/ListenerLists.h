// The listener lists of the layout's display and state objects: entries of an owner (which identifies
// the entry), an optional companion and a callback holder. A list notifies every holder, notifies the
// holder of one owner, and removes an owner's entry; the references it held on owner and companion go
// back later on the deferred task queue, never inside a caller's lock.
#pragma once

#include <cstdint>
#include <type_traits>
#include <vector>

#include <cassert>

#include "title/framework/MutexThreadSafe.h"
#include "title/framework/ReferenceCount.h"
#include "title/framework/ScopedLocks.h"

namespace Lumaret {

// Drops one reference of the counted object the argument points to (its ReferenceCount face); null
// does nothing. The form a deferred task takes.
void ReleaseInterface(void* counted);

namespace Implementation {

// Queues the release of one reference on the deferred task manager (null does nothing).
void QueueRelease(Lumaret::ReferenceCount* counted);

// The holder of a display listener: a change over a range, or a change of everything.
class RangeListenerHolder {
public:
    virtual void Changed(int32_t first, int32_t second) = 0;
    virtual void EverythingChanged() = 0;

protected:
    ~RangeListenerHolder() = default;
};

// The holder of a state listener: one operation without arguments.
class StateListenerHolder {
public:
    virtual void Changed() = 0;

protected:
    ~StateListenerHolder() = default;
};

// Holder is RangeListenerHolder (the display's lists) or StateListenerHolder (the state object's).
template <class Holder> class ListenerList : public MutexThreadSafe {
public:
    // The display's holder release, called with a removed entry's holder.
    using HolderRelease = void (*)(Holder* holder);

    explicit ListenerList(HolderRelease holderRelease = nullptr) : holderRelease_(holderRelease) {}
    ListenerList(const ListenerList&) = delete;
    ListenerList& operator=(const ListenerList&) = delete;
    // Gives back the references of the entries left, at once.
    ~ListenerList() override {
        for (const Entry& entry : entries_) {
            ReleaseInterface(entry.owner);
            ReleaseInterface(entry.companion);
        }
    }

    // Appends an entry; the list takes one reference on owner and on companion (either may be null).
    void Add(Lumaret::ReferenceCount* owner, Lumaret::ReferenceCount* companion, Holder* holder) {
        WriteLock lock(this);
        if (owner != nullptr) owner->AddRef();
        if (companion != nullptr) companion->AddRef();
        entries_.push_back({owner, companion, holder});
    }

    // Under the write lock, in entry order, every holder that is not null: everything changed, or the
    // state holders' one operation.
    void NotifyAll() {
        WriteLock lock(this);
        if constexpr (std::is_same_v<Holder, RangeListenerHolder>)
            Visit([](Holder& holder) { holder.EverythingChanged(); });
        else
            Visit([](Holder& holder) { holder.Changed(); });
    }
    // The same with the range call.
    void NotifyAll(int32_t first, int32_t second) requires std::is_same_v<Holder, RangeListenerHolder> {
        WriteLock lock(this);
        Visit([first, second](Holder& holder) { holder.Changed(first, second); });
    }
    // Under the read lock, when it is held: the first entry of the owner; equal values call everything
    // changed, others the range call.
    void NotifyOne(Lumaret::ReferenceCount* owner, int32_t first,
                   int32_t second) requires std::is_same_v<Holder, RangeListenerHolder> {
        ReadLock lock(this);
        if (!lock.IsLocked()) return;
        for (const Entry& entry : entries_) {
            if (entry.owner != owner) continue;
            if (entry.holder == nullptr) return;
            if (first == second)
                entry.holder->EverythingChanged();
            else
                entry.holder->Changed(first, second);
            return;
        }
    }
    // Under the write lock, when it is held: the first entry of the owner leaves the list (the others
    // keep their order). After the lock: its holder goes to the holder release, and the releases of
    // owner and companion are queued on the deferred task manager.
    void Remove(Lumaret::ReferenceCount* owner) {
        Entry removed{nullptr, nullptr, nullptr};
        {
            WriteLock lock(this);
            if (!lock.IsLocked()) return;
            auto entry = entries_.begin();
            while (entry != entries_.end() && entry->owner != owner) ++entry;
            if (entry == entries_.end()) return;
            removed = *entry;
            entries_.erase(entry);
        }
        if (removed.holder != nullptr && holderRelease_ != nullptr) holderRelease_(removed.holder);
        QueueRelease(removed.owner);
        QueueRelease(removed.companion);
    }

    size_t Size() const { return entries_.size(); }

private:
    struct Entry {
        Lumaret::ReferenceCount* owner;
        Lumaret::ReferenceCount* companion;
        Holder* holder;
    };
    // Each holder by index, the size read again on every pass: a holder must not change the list it
    // is called from (asserted in debug builds), and if it does nothing is read past the end.
    template <class Call> void Visit(Call call) {
        for (size_t index = 0; index < entries_.size(); ++index) {
            Holder* const holder = entries_[index].holder;
            if (holder == nullptr) continue;
            [[maybe_unused]] const size_t size = entries_.size();
            call(*holder);
            assert(entries_.size() == size && "a listener changed the list it was notified from");
        }
    }

    std::vector<Entry> entries_;
    HolderRelease holderRelease_;
};

} // namespace Implementation

} // namespace Lumaret
