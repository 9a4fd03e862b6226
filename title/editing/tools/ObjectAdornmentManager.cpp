// The object adornment manager: observer bookkeeping, the refresh before each paint (object records,
// the sets kept per object id, the selection region, box and grab handles, the safe areas).
#include "title/editing/tools/ObjectAdornmentManager.h"

#include <algorithm>
#include <new>

#include "title/editing/LayoutRecState.h"
#include "title/editing/tools/AdornmentQueries.h"

using namespace Lumaret::Implementation;

namespace {

// Keeps the marks drawn around layout objects in step with the editing state. The change callbacks
// only set dirty flags, merge changed ids and ask for a redraw; Refresh then does the work, and
// DrawFinished clears the flags. Within Refresh, CollectRecords turns the visible outlines into
// flagged records and UpdateSets matches these to reusable adornment sets by id. CollectRecords
// also fills the selected id list that UpdateSelectionBox reads, so it has to run first.
constexpr size_t kChainRow = 9, kChainPreviousRow = 10, kChainNextRow = 11;
constexpr size_t kUnselectedTextRow = 1, kUnselectedGraphicRow = 2;
constexpr size_t kSelectionRegionRow = 18, kSafeTitleRow = 19, kSafeActionRow = 20;
constexpr size_t kGrabHandleRow = 23, kMultiselectBoxRow = 34;
constexpr size_t kGrabHandleCount = 8;
constexpr size_t kMarkCount = 4;
constexpr int32_t kGrabHandleHalfSize = 3;
constexpr double kSafeMarkWidth = 1.7;
constexpr int32_t kCaretKind = 1, kRangeKind = 2;
constexpr int32_t kCreationToolMode = 2;

const char* const kMarkColourNames[] = {"inner colour"};

Point Middle(const Point& a, const Point& b) {
    return {(a.x + b.x) / 2, (a.y + b.y) / 2};
}

} // namespace

ObjectAdornmentManager::ObjectAdornmentManager(LayoutRecState* state, AdornmentManager* manager)
    : state_(state), manager_(manager),
      selectionRegion_(manager, std::make_unique<BasicRectangle>(kUnplacedPath, kUnplacedPath)),
      safeTitle_(manager, std::make_unique<BasicRectangle>(kUnplacedPath, kUnplacedPath)),
      safeTitleMarks_(manager,
                      [] { return std::make_unique<LineAdornment>(kUnplacedPath, kUnplacedPath, 1.0); }),
      safeActionMarks_(manager,
                       [] { return std::make_unique<LineAdornment>(kUnplacedPath, kUnplacedPath, 1.0); }),
      safeAction_(manager, std::make_unique<BasicRectangle>(kUnplacedPath, kUnplacedPath)),
      selectionBox_(manager, std::make_unique<BoundingBoxAdornment>(kUnplacedPath, kUnplacedPath)),
      grabHandles_(manager,
                   [] { return std::make_unique<PrettyCenteredRectangle>(kUnplacedPath, kUnplacedPath); }) {
    // Each group is stored under its row's index, so the row constants above have to agree with
    // the order of kAdornmentPreferenceRows.
    for (size_t row = 0; row < kAdornmentRowCount; ++row)
        preferences_[row].group = manager_->CreateGroup(kAdornmentPreferenceRows[row].depth);
    registration_ = state_->AddStateListener(this);
    subManagerId_ = manager_->AddSubManager(this);
    selectionRegion_.SetPreference(preferences_, kSelectionRegionRow);
    safeTitle_.SetPreference(preferences_, kSafeTitleRow);
    safeAction_.SetPreference(preferences_, kSafeActionRow);
    selectionBox_.SetPreference(preferences_, kMultiselectBoxRow);
    // Refresh rereads the flags only when told that preferences changed, so they need a first
    // reading here.
    preferences_.ReadOnFlags();
}

// The object sets are released while the manager and its groups still exist. The listener and
// sub-manager registrations go next, so neither side keeps a pointer to this object, and the
// groups go last, after the adornments that were given them.
ObjectAdornmentManager::~ObjectAdornmentManager() {
    grabHandles_.Clear();
    for (std::unique_ptr<ObjectAdornmentSet>& set : current_) set->ReleaseObjectAdornments();
    current_.clear();
    for (std::unique_ptr<ObjectAdornmentSet>& set : free_) set->ReleaseObjectAdornments();
    free_.clear();
    state_->RemoveStateListener(registration_);
    manager_->RemoveSubManager(subManagerId_);
    selectionBox_.Destroy();
    safeTitle_.Destroy();
    safeTitleMarks_.Clear();
    safeActionMarks_.Clear();
    safeAction_.Destroy();
    selectionRegion_.Destroy();
    for (size_t row = 0; row < kAdornmentRowCount; ++row) manager_->RemoveGroup(preferences_[row].group);
}

void ObjectAdornmentManager::ObjectsChanged(const uint16_t* first, const uint16_t* end) {
    // An empty or null range leaves the flags alone and asks for no redraw.
    if (first == nullptr || end == nullptr || end <= first) return;
    objectsDirty_ = true;
    std::vector<uint16_t> merged;
    merged.reserve(changedIds_.size() + size_t(end - first));
    std::vector<uint16_t> range(first, end);
    // set_union needs both inputs sorted. The caller's range may come in any order, while
    // changedIds_ is kept sorted by this method, which the binary search in UpdateSets relies on.
    std::sort(range.begin(), range.end());
    std::set_union(changedIds_.begin(), changedIds_.end(), range.begin(), range.end(),
                   std::back_inserter(merged));
    // set_union keeps repeats found within one input. With 3, 7 stored and 9, 7, 7 arriving, the
    // union is 3, 7, 7, 9 and this leaves 3, 7, 9.
    merged.erase(std::unique(merged.begin(), merged.end()), merged.end());
    changedIds_.swap(merged);
    manager_->RequestRedraw();
}

void ObjectAdornmentManager::SettingsChanged() {
    // selectionDirty_ stays as it is, so this alone refreshes records and safe areas without
    // rebuilding the sets that are kept.
    objectsDirty_ = true;
    manager_->RequestRedraw();
}

void ObjectAdornmentManager::ListsChanged() {
    objectsDirty_ = true;
    // Besides the box and region, this flag makes the next Refresh rebuild every set, because
    // selection and highlight feed the flags of the records.
    selectionDirty_ = true;
    manager_->RequestRedraw();
}

void ObjectAdornmentManager::SelectionChanged() {
    ListsChanged();
}

void ObjectAdornmentManager::HighlightChanged() {
    ListsChanged();
}

void ObjectAdornmentManager::DrawFinished() {
    // Refresh leaves these marks set, so a second Refresh before this call repeats the work
    // instead of missing a change.
    changedIds_.clear();
    objectsDirty_ = false;
    selectionDirty_ = false;
}

void ObjectAdornmentManager::Refresh(bool visibleRectChanged, bool scaleChanged, bool preferencesChanged) {
    if (!objectsDirty_ && !visibleRectChanged && !scaleChanged && !preferencesChanged) return;
    // The order of the operands matters: the flags are reread only when preferencesChanged is set.
    const bool flagsChanged = preferencesChanged && preferences_.ReadOnFlags();
    std::vector<ObjectRecord> records;
    CollectRecords(records);
    UpdateSets(records, visibleRectChanged || scaleChanged || selectionDirty_ || flagsChanged);
    if (selectionDirty_) {
        const Lumaret::Box band = state_->GetRubberBand();
        selectionRegion_->SetLayoutRect(band);
        // A rubber band without usable size hides the region instead of drawing it.
        if (IsDegenerateSize(band)) {
            selectionRegion_->Hide();
        } else {
            selectionRegion_->Show();
        }
    }
    // Changed ids count as well, since an edit to a selected object can move the box while the
    // selection stays the same.
    if (selectionDirty_ || !changedIds_.empty()) UpdateSelectionBox();
    UpdateSafeAreas();
}

void ObjectAdornmentManager::CollectRecords(std::vector<ObjectRecord>& records) {
    double scaleX = 1, scaleY = 1;
    manager_->GetScale(&scaleX, &scaleY);
    const Rect visible = manager_->GetVisibleRect();
    std::vector<ObjectOutline> outlines;
    state_->GetObjectOutlines(state_->GetCurrentLayer(), visible, scaleX, scaleY, &outlines);

    selectedIds_.clear();
    state_->CopySelectedObjects(&selectedIds_);
    const int32_t kind = state_->GetKind();
    const bool single = selectedIds_.size() == 1;
    const bool creationMode = state_->GetCaretMode() == kCreationToolMode;
    const bool toolModeFlag = state_->GetToolModeFlag();
    const uint16_t highlighted = state_->GetHighlight();
    uint32_t chain = 0;
    uint16_t previous = 0, next = 0;
    const AdornmentPreferenceState& on = preferences_;
    if (on.IsOn(kChainRow) || on.IsOn(kChainPreviousRow) || on.IsOn(kChainNextRow)) {
        // A failed lookup resets all three values, so nothing partly filled in is used below.
        if (!GetSelectedChain(state_, &chain, &previous, &next)) chain = previous = next = 0;
        if (!on.IsOn(kChainPreviousRow)) previous = 0;
        if (!on.IsOn(kChainNextRow)) next = 0;
    }
    // Selected, empty and highlighted objects pass whatever the preferences say; the other kinds
    // pass only while their row is on.
    uint32_t mask = kObjectSelected | kObjectEmpty | kObjectHighlighted;
    if (on.IsOn(kUnselectedTextRow)) mask |= kObjectText;
    if (on.IsOn(kUnselectedGraphicRow)) mask |= kObjectGraphic;
    if (on.IsOn(kChainRow)) mask |= kObjectInSelectedChain;
    if (on.IsOn(kChainNextRow)) mask |= kObjectChainNext;
    if (on.IsOn(kChainPreviousRow)) mask |= kObjectChainPrevious;

    records.reserve(outlines.size());
    for (const ObjectOutline& outline : outlines) {
        ObjectRecord record{outline.id, uint32_t(outline.value), outline.flags, outline.corners};
        uint32_t& f = record.flags;
        // Relies on the selected ids being in ascending order.
        if (std::binary_search(selectedIds_.begin(), selectedIds_.end(), record.id)) {
            f |= kObjectSelected;
            if (single) {
                f |= kObjectOnlySelected;
                // Path editing is marked only for the sole selected object, and only when it has a
                // path, the mode is creation and the tool mode flag is set.
                if ((f & kObjectHasPath) != 0 && creationMode && toolModeFlag) f |= kObjectPathEdited;
            }
            if (kind == kCaretKind) f |= kObjectCaret;
            if (kind == kRangeKind) f |= kObjectRange;
        } else if (record.id == highlighted) {
            f |= kObjectHighlighted;
        } else if (record.chain == chain) {
            f |= kObjectInSelectedChain;
            if (record.id == next) f |= kObjectChainNext;
            if (record.id == previous) f |= kObjectChainPrevious;
        }
        // The mask decides only whether the record is kept. The flags in the record are not
        // masked, so a set can receive flags whose row is off.
        if ((f & mask) != 0) records.push_back(record);
    }
}

void ObjectAdornmentManager::Build(ObjectAdornmentSet& set, const ObjectRecord& record) {
    set.SetObject(record.id, record.flags);
    set.BuildObjectAdornments(record.flags, record.corners);
    // Starts the caret in its visible phase, so it does not vanish just after a rebuild.
    set.Caret()->SetBlinkPhase(true);
    ++setBuilds_;
}

void ObjectAdornmentManager::Release(std::unique_ptr<ObjectAdornmentSet> set) {
    set->ReleaseObjectAdornments();
    free_.push_back(std::move(set));
}

void ObjectAdornmentManager::UpdateSets(const std::vector<ObjectRecord>& records, bool rebuildAll) {
    kept_.clear();
    size_t next = 0;
    // Walks two lists in step, and both have to be ascending by id. With sets for 2, 5, 9 and
    // records 5, 7, set 2 is released, 5 is kept, 7 takes the set just released by 2, and 9 is
    // released after the loop.
    for (const ObjectRecord& record : records) {
        const bool changed =
            rebuildAll || std::binary_search(changedIds_.begin(), changedIds_.end(), record.id);
        while (next < current_.size() && current_[next]->ObjectId() < record.id)
            Release(std::move(current_[next++]));
        if (next < current_.size() && current_[next]->ObjectId() == record.id) {
            std::unique_ptr<ObjectAdornmentSet> set = std::move(current_[next++]);
            // A kept set is rebuilt only for a changed id or a full rebuild; the record's flags
            // are not compared here.
            if (changed) Build(*set, record);
            kept_.push_back(std::move(set));
            continue;
        }
        std::unique_ptr<ObjectAdornmentSet> set;
        if (!free_.empty()) {
            set = std::move(free_.back());
            free_.pop_back();
        } else {
            set = std::make_unique<ObjectAdornmentSet>(manager_, &preferences_, state_);
        }
        if (set->ObjectId() != record.id || set->Flags() != record.flags) Build(*set, record);
        kept_.push_back(std::move(set));
    }
    while (next < current_.size()) Release(std::move(current_[next++]));
    current_.swap(kept_);
    // After the swap kept_ holds only moved-from, null pointers; clearing drops them but keeps the
    // storage for the next run.
    kept_.clear();
    // Limits the pool after a large drop in visible objects. Shrinking cuts from the end, so the
    // sets released last are destroyed.
    if (free_.size() > kMaximumFreeSets) free_.resize(kMaximumFreeSets);
}

void ObjectAdornmentManager::UpdateSelectionBox() {
    Point topLeft, topRight, bottomLeft, bottomRight;
    if (state_->GetCaretMode() != kCreationToolMode && !selectedIds_.empty() &&
        state_->GetSelectionCorners(selectedIds_, &topLeft, &topRight, &bottomLeft, &bottomRight)) {
        // A single object gets grab handles but no box; the box is for two or more.
        if (selectedIds_.size() >= 2) {
            selectionBox_->SetCorners(topLeft, topRight, bottomLeft, bottomRight);
            selectionBox_->Show();
        } else {
            selectionBox_->Hide();
        }
        // Handles need top corners that do not coincide and one rotation shared by the whole
        // selection.
        if (!NearlyEqual(topLeft, topRight) && state_->HaveCommonRotation(selectedIds_)) {
            PlaceGrabHandles(topLeft, topRight, bottomLeft, bottomRight);
            // Leaves before the HideAll below, which the other paths reach.
            return;
        }
    } else {
        selectionBox_->Hide();
    }
    grabHandles_.HideAll(kGrabHandleCount);
}

void ObjectAdornmentManager::PlaceGrabHandles(const Point& topLeft, const Point& topRight,
                                              const Point& bottomLeft, const Point& bottomRight) {
    // Corners first, then the middles of the top, left, bottom and right sides. The middles come
    // from the corner points, so they also fit a turned box.
    const Point at[kGrabHandleCount] = {topLeft,
                                        topRight,
                                        bottomRight,
                                        bottomLeft,
                                        Middle(topLeft, topRight),
                                        Middle(topLeft, bottomLeft),
                                        Middle(bottomLeft, bottomRight),
                                        Middle(topRight, bottomRight)};
    for (size_t i = 0; i < kGrabHandleCount; ++i) {
        AdornmentSlot<PrettyCenteredRectangle>& handle = grabHandles_.At(i);
        // The constructor gives the list's slots no preference, so each one receives it here.
        handle.SetPreference(preferences_, kGrabHandleRow);
        handle->SetHalfSize(kGrabHandleHalfSize);
        handle->SetCentre(at[i]);
        handle->Show();
    }
    grabHandles_.HideFrom(kGrabHandleCount);
}

void ObjectAdornmentManager::UpdateSafeAreas() {
    const Rect visible = manager_->GetVisibleRect();
    const Point centre{visible.x + visible.width / 2, visible.y + visible.height / 2};
    Lumaret::Box action, title;
    state_->GetSafeBoxes(centre, &action, &title);
    const AdornmentPreferenceState& on = preferences_;
    if (IsDegenerateSize(action) || !on.IsOn(kSafeActionRow)) {
        safeActionMarks_.HideAll(kMarkCount);
    } else {
        const double m = std::min(action.width, action.height);
        const bool silent = on.IsOn(kSafeTitleRow);
        // For an action area of 400 by 300, m is 300 and the marks reach 9 inward and 3 outward.
        // While the title row is on, both lengths are 0 and the ends of each mark coincide.
        PlaceMarks(safeActionMarks_, kSafeActionRow, action, silent ? 0 : 0.03 * m, silent ? 0 : 0.01 * m);
    }
    if (IsDegenerateSize(title) || !on.IsOn(kSafeTitleRow)) {
        safeTitleMarks_.HideAll(kMarkCount);
    } else {
        const double m = std::min(title.width, title.height);
        // The proportions are the reverse of the action marks: with m at 300, 3 inward and 9
        // outward.
        PlaceMarks(safeTitleMarks_, kSafeTitleRow, title, 0.01 * m, 0.03 * m);
    }
    const auto place = [](AdornmentSlot<BasicRectangle>& rectangle, const Rect& area) {
        rectangle->SetLayoutRect(area);
        if (IsDegenerateSize(area)) {
            rectangle->Hide();
        } else {
            rectangle->Show();
        }
    };
    // The rectangles are shown by size alone, without a test of the row; only the marks above
    // check it.
    place(safeTitle_, title);
    place(safeAction_, action);
}

void ObjectAdornmentManager::PlaceMarks(AdornmentSlotList<LineAdornment>& marks, size_t row, const Rect& a,
                                        double inward, double outward) {
    const double cx = a.x + a.width / 2, cy = a.y + a.height / 2;
    const double right = a.x + a.width, bottom = a.y + a.height;
    // One mark across the middle of each side, in the order left, right, top, bottom. With the
    // left side at 100, inward 3 and outward 9, the first runs from x 91 to 103.
    const Point ends[kMarkCount][2] = {{{a.x - outward, cy}, {a.x + inward, cy}},
                                       {{right - inward, cy}, {right + outward, cy}},
                                       {{cx, a.y - outward}, {cx, a.y + inward}},
                                       {{cx, bottom - inward}, {cx, bottom + outward}}};
    const Rect visible = manager_->GetVisibleRect();
    size_t shown = 0;
    for (const auto& mark : ends) {
        if (!SegmentInView(mark[0], mark[1], visible)) continue;
        // Slots are filled without gaps, so a slot is not tied to a side: if the left mark is out
        // of view, the right one takes slot 0.
        AdornmentSlot<LineAdornment>& line = marks.At(shown++);
        line.SetPreference(preferences_, row);
        line->SetColourNames(std::begin(kMarkColourNames), std::end(kMarkColourNames));
        line->SetEnds(mark[0], mark[1]);
        // The geometry is invalidated only when the width really changes, so later refreshes skip
        // it.
        if (line->Width() != kSafeMarkWidth) {
            line->SetWidth(kSafeMarkWidth);
            line->InvalidateGeometry();
        }
        line->Show();
    }
    // Hides slots left over from a run in which more marks were in view.
    marks.HideFrom(shown);
}

ObjectAdornmentManager* CreateObjectAdornmentManager(LayoutRecState* state, AdornmentManager* manager) {
    if (state == nullptr || manager == nullptr) return nullptr;
    // Only a failed allocation becomes a null result; other exceptions reach the caller. The
    // caller owns the object and gives it back through DestroyObjectAdornmentManager.
    try {
        return new ObjectAdornmentManager(state, manager);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

void DestroyObjectAdornmentManager(ObjectAdornmentManager* manager) {
    // Deleting null does nothing, so the null result of a failed creation can be passed here.
    delete manager;
}
