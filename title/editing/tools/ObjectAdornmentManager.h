// The object adornment manager of a layout display: it decides which adornments the display shows
// and keeps them up to date. For every object of the edited layer in view it keeps an object
// adornment set; for the layout as a whole the selection region, the safe title and safe action areas
// with their marks, and the box and eight grab handles of the selection. Observer calls of the editing
// state only record what changed and ask for a redraw; the work happens in Refresh, which the
// adornment manager calls at the start of each paint under the display's lock (the same lock under
// which the state notifies).
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "title/editing/LayoutStateInterfaces.h"
#include "title/editing/tools/ObjectAdornmentSets.h"

namespace Lumaret::Implementation {

// One visible object as the manager sees it: id, text chain, flags (ObjectFlags), outline corners
// (top left, top right, bottom right, bottom left, layout units).
struct ObjectRecord {
    uint16_t id = 0;
    uint32_t chain = 0;
    uint32_t flags = 0;
    Corners corners{};
};

} // namespace Lumaret::Implementation

// The manager is a class of its own, outside the namespaces, as the display knows it.
class ObjectAdornmentManager final : public Lumaret::Implementation::LayoutStateChangeObserver,
                                     public Lumaret::Implementation::SubAdornmentManager {
public:
    using AdornmentManager = Lumaret::Implementation::AdornmentManager;
    using AdornmentPreferenceState = Lumaret::Implementation::AdornmentPreferenceState;
    using BasicRectangle = Lumaret::Implementation::BasicRectangle;
    using BoundingBoxAdornment = Lumaret::Implementation::BoundingBoxAdornment;
    using LayoutRecState = Lumaret::Implementation::LayoutRecState;
    using LineAdornment = Lumaret::Implementation::LineAdornment;
    using ObjectAdornmentSet = Lumaret::Implementation::ObjectAdornmentSet;
    using ObjectRecord = Lumaret::Implementation::ObjectRecord;
    using Point = Lumaret::Implementation::Point;
    using PrettyCenteredRectangle = Lumaret::Implementation::PrettyCenteredRectangle;
    using Rect = Lumaret::Implementation::Rect;
    template <class Kind> using AdornmentSlot = Lumaret::Implementation::AdornmentSlot<Kind>;
    template <class Kind> using AdornmentSlotList = Lumaret::Implementation::AdornmentSlotList<Kind>;

    static constexpr size_t kMaximumFreeSets = 50;

    ObjectAdornmentManager(LayoutRecState* state, AdornmentManager* manager);
    ~ObjectAdornmentManager() override;
    ObjectAdornmentManager(const ObjectAdornmentManager&) = delete;
    ObjectAdornmentManager& operator=(const ObjectAdornmentManager&) = delete;

    // The state's observer: ObjectsChanged, then the layout, its parts, the selection and the
    // selection's mode (the highlight) changed.
    void ObjectsChanged(const uint16_t* first, const uint16_t* end) override;
    void ListsChanged() override;
    void SettingsChanged() override;
    void SelectionChanged() override;
    void HighlightChanged() override;

    void Refresh(bool visibleRectChanged, bool scaleChanged, bool preferencesChanged) override;
    void DrawFinished() override;

    // For tests: what the manager holds now.
    const std::vector<std::unique_ptr<ObjectAdornmentSet>>& CurrentSets() const { return current_; }
    const std::vector<std::unique_ptr<ObjectAdornmentSet>>& FreeSets() const { return free_; }
    const std::vector<uint16_t>& ChangedIds() const { return changedIds_; }
    bool ObjectsDirty() const { return objectsDirty_; }
    bool SelectionDirty() const { return selectionDirty_; }
    const AdornmentPreferenceState& Preferences() const { return preferences_; }
    // Every set build since construction (also of sets since destroyed).
    int64_t SetBuilds() const { return setBuilds_; }
    AdornmentSlot<BasicRectangle>& SelectionRegion() { return selectionRegion_; }
    AdornmentSlot<BasicRectangle>& SafeTitle() { return safeTitle_; }
    AdornmentSlot<BasicRectangle>& SafeAction() { return safeAction_; }
    AdornmentSlotList<LineAdornment>& SafeTitleMarks() { return safeTitleMarks_; }
    AdornmentSlotList<LineAdornment>& SafeActionMarks() { return safeActionMarks_; }
    AdornmentSlot<BoundingBoxAdornment>& SelectionBox() { return selectionBox_; }
    AdornmentSlotList<PrettyCenteredRectangle>& GrabHandles() { return grabHandles_; }

private:
    void CollectRecords(std::vector<ObjectRecord>& records);
    void UpdateSets(const std::vector<ObjectRecord>& records, bool rebuildAll);
    void Build(ObjectAdornmentSet& set, const ObjectRecord& record);
    void Release(std::unique_ptr<ObjectAdornmentSet> set);
    void UpdateSelectionBox();
    void PlaceGrabHandles(const Point& topLeft, const Point& topRight, const Point& bottomLeft,
                          const Point& bottomRight);
    void UpdateSafeAreas();
    void PlaceMarks(AdornmentSlotList<LineAdornment>& marks, size_t row, const Rect& area, double inward,
                    double outward);

    LayoutRecState* state_;
    int32_t registration_ = 0;
    int32_t subManagerId_ = 0;
    AdornmentManager* manager_;
    AdornmentPreferenceState preferences_;
    std::vector<std::unique_ptr<ObjectAdornmentSet>> free_;
    std::vector<std::unique_ptr<ObjectAdornmentSet>> kept_;
    std::vector<std::unique_ptr<ObjectAdornmentSet>> current_;
    std::vector<uint16_t> selectedIds_;
    std::vector<uint16_t> changedIds_;
    AdornmentSlot<BasicRectangle> selectionRegion_;
    AdornmentSlot<BasicRectangle> safeTitle_;
    AdornmentSlotList<LineAdornment> safeTitleMarks_;
    AdornmentSlotList<LineAdornment> safeActionMarks_;
    AdornmentSlot<BasicRectangle> safeAction_;
    AdornmentSlot<BoundingBoxAdornment> selectionBox_;
    AdornmentSlotList<PrettyCenteredRectangle> grabHandles_;
    bool objectsDirty_ = true;
    bool selectionDirty_ = true;
    int64_t setBuilds_ = 0;
};

// A manager over the state and the adornment manager; null when either is null or memory runs out.
ObjectAdornmentManager* CreateObjectAdornmentManager(Lumaret::Implementation::LayoutRecState* state,
                                                     Lumaret::Implementation::AdornmentManager* manager);
// Null is ignored.
void DestroyObjectAdornmentManager(ObjectAdornmentManager* manager);
