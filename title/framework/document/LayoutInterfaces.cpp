// The whole-layout copies of a document holder, shared by the layout object and the editing state.
#include "title/framework/document/LayoutInterfaces.h"

#include "title/framework/ScopedLocks.h"

namespace Lumaret::Implementation {

bool HasLayoutRec::CopyLayoutTo(LDLayout destination, uint32_t flags) {
    if (destination == nullptr) return false;
    ReadLock lock(this);
    if (!lock.IsLocked()) return false;
    const LDLayout own = GetLayoutRec();
    if (own == nullptr) return false;
    LDCopyLayout(destination, own, flags);
    LDRecalculateLayout(destination);
    return true;
}

bool HasLayoutRec::CopyLayoutFrom(LDLayout source, uint32_t flags) {
    WriteLock lock(this);
    if (!lock.IsLocked()) return false;
    const LDLayout own = GetLayoutRec();
    if (own == nullptr) return false;
    LDCopyLayout(own, source, flags);
    return true;
}

} // namespace Lumaret::Implementation
