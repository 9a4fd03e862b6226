// The collected changes of a transaction and their flush.
#include "title/editing/LayoutStateChanges.h"

#include <new>
#include <vector>

#include "title/framework/ScopedLocks.h"

namespace Lumaret::Implementation {

LayoutStateChanges::~LayoutStateChanges() {
    delete observationMaster_;
    observationMaster_ = nullptr;
}

bool LayoutStateChanges::CreateObservationMaster() {
    const WriteLock lock(static_cast<Lumaret::ThreadSafety*>(this));
    // A second call finds the master already there and returns false, so the owned pointer is
    // never overwritten and leaked.
    if (!lock.IsLocked() || observationMaster_ != nullptr) return false;
    auto* const self = static_cast<ReportBacker*>(this);
    // A null root, or one that is not a ReportBacker, fails the cast and is skipped; the master is
    // still made.
    if (auto* const root = dynamic_cast<ReportBacker*>(GetLayoutStructure())) root->SetParent(self, 0);
    observationMaster_ =
        Lumaret::Implementation::CreateObservationMaster(self, static_cast<Lumaret::ThreadSafety*>(this));
    return observationMaster_ != nullptr;
}

void LayoutStateChanges::FlushChanges() {
    const WriteLock lock(static_cast<Lumaret::ThreadSafety*>(this));
    // Returning here leaves the five sets as they are, so the collected changes wait for a later
    // flush.
    if (!lock.IsLocked()) return;
    auto* const attributes = static_cast<TextAttributesState*>(this);
    if (IsFirstSet() && IsSecondSet()) attributes->CommitEditors();
    if (!listsChanged_.empty()) attributes->RefreshTabs();
    for (const uint32_t shader : changedShaders_) attributes->RefreshBackgroundIfCurrent(shader);
    if (!changedSettings_.empty()) attributes->RefreshActionAreas();
    // The two id lists are copies; without memory for one its editors are not told.
    try {
        if (!changedTextDescriptions_.empty())
            attributes->RefreshTextSpecification(
                {changedTextDescriptions_.begin(), changedTextDescriptions_.end()});
        if (!changedStyles_.empty())
            attributes->RefreshStyleData({changedStyles_.begin(), changedStyles_.end()});
    } catch (const std::bad_alloc&) {
    }
    // Emptied even after the catch above, so ids whose copy found no memory are not offered again
    // at the next flush.
    changedShaders_.clear();
    changedSettings_.clear();
    listsChanged_.clear();
    changedTextDescriptions_.clear();
    changedStyles_.clear();
    // Runs on each flush that got the lock, even with all sets empty, and comes last, after the
    // editors have refreshed.
    if (observationMaster_ != nullptr) observationMaster_->ScheduleDelivery(GetLayoutStructure());
}

} // namespace Lumaret::Implementation
