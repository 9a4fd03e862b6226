// The read lock (navigation queries) or the write lock (editing operations) on the edited layout with
// its document handle, held for the length of the document library calls of one query or operation.
#pragma once

#include "title/document/Restrel.h"
#include "title/framework/ScopedLocks.h"
#include "title/framework/document/LayoutInterfaces.h"

namespace Lumaret::Implementation {

// Handle() is null when the layout, the lock or the document is missing.
template <class Lock> class LockedDocument {
public:
    explicit LockedDocument(Lumaret::Implementation::HasLayoutRec* layout)
        : lock_(layout), handle_(layout != nullptr && lock_.IsLocked() ? layout->GetLayoutRec() : nullptr) {}
    LDLayout Handle() const { return handle_; }
    bool IsLocked() const { return lock_.IsLocked(); }

private:
    Lock lock_;
    LDLayout handle_;
};

using NavigationReading = LockedDocument<ReadLock>;
using EditingWriting = LockedDocument<WriteLock>;

} // namespace Lumaret::Implementation
