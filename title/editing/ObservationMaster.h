// The observation master at the top of a property tree's report chain: it keeps the observers that
// clients registered at paths of the tree, turns change reports into pending notification bits per
// observer, and delivers them later on the deferred-task worker with the live structure at each
// observer's path.
#pragma once

#include <cstdint>
#include <vector>

#include "title/framework/Structures.h"
#include "title/framework/ThreadSafety.h"
#include "title/layout/ReportLinks.h"

namespace Lumaret::Implementation {

// Change bits: the structure at the observer's path changed, something below it changed, both.
inline constexpr int32_t kChangedHere = 4;
inline constexpr int32_t kChangedBelow = 8;
inline constexpr int32_t kSubtreeChanged = 12;
// The first observer id; removed ids are used again.
inline constexpr int32_t kFirstObserverId = 3141;

// An observer's callback: the live structure at its path, its pending bits, its context.
using ObserverCallback = void (*)(Lumaret::ReadOnlyStructure* structure, int32_t bits, uintptr_t context);

// A path of link names, root first: every element points at a zero-terminated name that outlives the
// master (the names of the structures' descriptors).
using NamePath = ReportPath;

struct PendingNotification {
    Lumaret::ReadOnlyStructure* structure = nullptr; // one counted reference
    int32_t id = 0;
    int32_t bits = 0;
    ObserverCallback callback = nullptr;
    uintptr_t context = 0;
};

class ObservationMaster : public virtual ReportBacker {
public:
    // The observer's id, 0 when the path cannot be made.
    virtual int32_t AddObserver(const NamePath& path, ObserverCallback callback, int32_t mask,
                                uintptr_t context) = 0;
    // True when the observer was there and is removed; nodes stay.
    virtual bool RemoveObserver(const NamePath& path, int32_t id) = 0;
    // A change at other path or below is also reported at path, at the same place below it.
    virtual void AddLink(const NamePath& path, const NamePath& otherPath) = 0;
    virtual void MarkChanged(const NamePath& path) = 0;
    virtual void MarkSubtreeChanged(const NamePath& path) = 0;
    // Moves every pending notification into the list, depth first.
    virtual void CollectPending(Lumaret::ReadOnlyStructure* root, std::vector<PendingNotification>& list) = 0;
    // Queues one delivery on the deferred-task worker when anything is pending and none is queued. The
    // task holds no reference on the master: its owner flushes the deferred tasks before destroying it.
    virtual void ScheduleDelivery(Lumaret::ReadOnlyStructure* root) = 0;
    virtual void Deliver(Lumaret::ReadOnlyStructure* root) = 0;
};

// A new master over the owner's lock, made the parent of the child link (with no link name); null when
// it cannot be allocated. A null child link makes a master that no chain reports to yet.
ObservationMaster* CreateObservationMaster(ReportBacker* childLink, Lumaret::ThreadSafety* ownerLock);

} // namespace Lumaret::Implementation
