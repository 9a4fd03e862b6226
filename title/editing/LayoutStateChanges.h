// The changes of the edited layout that an editing state collects during a transaction (changed
// shaders, settings, lists, text descriptions and styles, each an ordered set), and their flush at the
// transaction's end: the attribute editors refresh once for the whole transaction and the observation
// master schedules one delivery of the property tree's notifications.
#pragma once

#include <cstdint>
#include <set>
#include <vector>

#include "title/editing/LayoutStateInterfaces.h"
#include "title/editing/TextAttributesState.h"
#include "title/framework/ChangeToggle.h"
#include "title/layout/ReportLinks.h"

namespace Lumaret::Implementation {

class LayoutStateChanges : public virtual ChangeToggle,
                           public virtual TextAttributesState,
                           public virtual GetLayoutStructureClass,
                           public virtual ReportBacker,
                           public virtual HasObservationMaster {
public:
    LayoutStateChanges() = default;
    LayoutStateChanges(const LayoutStateChanges&) = delete;
    LayoutStateChanges& operator=(const LayoutStateChanges&) = delete;

    // Under the write lock: the property root's report link gets this state's link as its parent
    // (link value 0), then the master is made over this state's link and lock. False when the lock is
    // refused or the master cannot be made.
    bool CreateObservationMaster();
    // Under the write lock: the attribute editors hear of what was collected, in a fixed order, the
    // sets are emptied and the master schedules its delivery.
    void FlushChanges();
    ObservationMaster* GetObservationMaster() override { return observationMaster_; }

    // Marks the state changed once for each listed object.
    void SetChangedForEach(const std::vector<uint16_t>& ids) {
        for (size_t i = 0; i < ids.size(); ++i) SetFirst();
    }

    // Recording (inserting a value already there changes nothing); the caller holds the lock.
    void RecordListsChanged(uint32_t value) { listsChanged_.insert(value); }
    void RecordShaderChanged(uint32_t shader) { changedShaders_.insert(shader); }
    void RecordSettingChanged(int32_t setting) { changedSettings_.insert(setting); }
    void RecordTextDescriptionChanged(uint32_t id) { changedTextDescriptions_.insert(id); }
    void RecordStyleChanged(uint32_t id) { changedStyles_.insert(id); }

    // For tests: the sets as they stand.
    const std::set<uint32_t>& ChangedShaders() const { return changedShaders_; }
    const std::set<int32_t>& ChangedSettings() const { return changedSettings_; }
    const std::set<uint32_t>& ListsChangedSet() const { return listsChanged_; }
    const std::set<uint32_t>& ChangedTextDescriptions() const { return changedTextDescriptions_; }
    const std::set<uint32_t>& ChangedStyles() const { return changedStyles_; }

protected:
    // Deletes the master before the sets are freed.
    ~LayoutStateChanges() override;

private:
    ObservationMaster* observationMaster_ = nullptr; // owned
    std::set<uint32_t> changedShaders_;
    std::set<int32_t> changedSettings_;
    std::set<uint32_t> listsChanged_;
    std::set<uint32_t> changedTextDescriptions_;
    std::set<uint32_t> changedStyles_;
};

} // namespace Lumaret::Implementation
