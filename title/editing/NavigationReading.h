// The read lock on the edited layout with its document handle, held by each navigation query for the
// length of its document library calls.
#pragma once

#include "title/document/Restrel.h"
#include "title/framework/ScopedLocks.h"
#include "title/framework/document/LayoutInterfaces.h"

namespace Lumaret::Implementation {

// Handle() is null when the layout, the lock or the document is missing.
class NavigationReading {
public:
    explicit NavigationReading(Lumaret::Implementation::HasLayoutRec* layout)
        : lock_(layout), handle_(layout != nullptr && lock_.IsLocked() ? layout->GetLayoutRec() : nullptr) {}
    LDLayout Handle() const { return handle_; }

private:
    ReadLock lock_;
    LDLayout handle_;
};

} // namespace Lumaret::Implementation
