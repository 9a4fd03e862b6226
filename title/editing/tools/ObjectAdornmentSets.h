// What the object adornment manager builds from: the fixed table of adornment preference rows (key
// path below "CG Preferences" / "adornments" and drawing depth), the per-manager state of those rows
// (group, path, on flag), the slots that hold one owned adornment each in the adornment manager, and
// the object adornment set: every adornment one visible object can show (its box, the caret, the
// overflow mark, baselines, tab marks, range highlights and, for a path being edited, its outline,
// control point handles and the handle lines of the current point).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "title/editing/tools/AdornmentManager.h"
#include "title/editing/tools/PolygonAdornments.h"
#include "title/editing/tools/RectangleAdornments.h"

namespace Lumaret::Implementation {

class LayoutRecState;

inline constexpr size_t kAdornmentRowCount = 36;

// One row of the table: at most three keys (unused ones null) and the depth that orders drawing.
struct AdornmentPreferenceRow {
    std::array<const char*, 3> keys;
    size_t length;
    uint32_t depth;
};
extern const std::array<AdornmentPreferenceRow, kAdornmentRowCount> kAdornmentPreferenceRows;

// The path adornments are made with: none, until a slot gives them their row's.
inline const char* const kUnplacedPath[1] = {nullptr};

// The rows as one manager uses them.
class AdornmentPreferenceState {
public:
    struct Row {
        int32_t group = 0;
        const char* const* first = nullptr;
        const char* const* last = nullptr;
        bool on = true;
    };
    AdornmentPreferenceState();
    const Row& operator[](size_t row) const { return rows_[row]; }
    Row& operator[](size_t row) { return rows_[row]; }
    bool IsOn(size_t row) const { return row < rows_.size() && rows_[row].on; }
    // Reads "on" at each row's path (missing: off); true when any flag changed.
    bool ReadOnFlags();

private:
    std::array<Row, kAdornmentRowCount> rows_;
};

// One adornment owned by its holder and registered with the adornment manager under a row's group.
template <class Kind> class AdornmentSlot {
public:
    AdornmentSlot(AdornmentManager* manager, std::unique_ptr<Kind> adornment)
        : manager_(manager), adornment_(std::move(adornment)) {}
    ~AdornmentSlot() { Remove(); }
    AdornmentSlot(const AdornmentSlot&) = delete;
    AdornmentSlot& operator=(const AdornmentSlot&) = delete;

    // Moves the adornment into the row's group and gives it the row's path, each only when it differs.
    void SetPreference(const AdornmentPreferenceState& preferences, size_t row) {
        const AdornmentPreferenceState::Row& r = preferences[row];
        if (r.group != group_) {
            Remove();
            handle_ = manager_->AddToGroup(r.group, adornment_.get());
            group_ = handle_ != 0 ? r.group : 0;
        }
        if (r.first != first_ || r.last != last_) {
            first_ = r.first;
            last_ = r.last;
            adornment_->SetPreferencePath(r.first, r.last);
        }
    }
    // Removes the adornment from the manager and destroys it (the slot then holds none).
    void Destroy() {
        Remove();
        adornment_.reset();
    }
    Kind* operator->() const { return adornment_.get(); }
    Kind& operator*() const { return *adornment_; }
    Kind* Get() const { return adornment_.get(); }
    int32_t Handle() const { return handle_; }
    int32_t Group() const { return group_; }

private:
    void Remove() {
        if (handle_ != 0) {
            if (group_ != 0) {
                manager_->RemoveFromGroup(group_, handle_);
            } else {
                manager_->RemoveAdornment(handle_);
            }
        }
        handle_ = 0;
        group_ = 0;
    }

    AdornmentManager* manager_;
    std::unique_ptr<Kind> adornment_;
    int32_t handle_ = 0;
    int32_t group_ = 0;
    const char* const* first_ = nullptr;
    const char* const* last_ = nullptr;
};

// Slots of one kind that grow on demand and are never shortened by a rebuild (surplus is hidden).
template <class Kind> class AdornmentSlotList {
public:
    using Maker = std::function<std::unique_ptr<Kind>()>;
    AdornmentSlotList(AdornmentManager* manager, Maker maker) : manager_(manager), maker_(std::move(maker)) {}

    // The slot at index, made (and the ones before it) when missing.
    AdornmentSlot<Kind>& At(size_t index) {
        while (slots_.size() <= index)
            slots_.push_back(std::make_unique<AdornmentSlot<Kind>>(manager_, maker_()));
        return *slots_[index];
    }
    // Hides the slots from index on.
    void HideFrom(size_t index) {
        for (size_t i = index; i < slots_.size(); ++i) (*slots_[i])->Hide();
    }
    // Hides every slot and destroys those beyond the first keep.
    void HideAll(size_t keep) {
        HideFrom(0);
        if (slots_.size() > keep) slots_.resize(keep);
    }
    size_t Size() const { return slots_.size(); }
    AdornmentSlot<Kind>& operator[](size_t index) const { return *slots_[index]; }
    void Clear() { slots_.clear(); }

private:
    AdornmentManager* manager_;
    Maker maker_;
    std::vector<std::unique_ptr<AdornmentSlot<Kind>>> slots_;
};

// The object flags of the manager's records.
enum ObjectFlags : uint32_t {
    kObjectText = 0x1,
    kObjectGraphic = 0x2,
    kObjectSelected = 0x4,
    kObjectInSelectedChain = 0x8,
    kObjectChainPrevious = 0x10,
    kObjectChainNext = 0x20,
    kObjectCaret = 0x40,
    kObjectRange = 0x80,
    kObjectEmpty = 0x100,
    kObjectHasPath = 0x200,
    kObjectHighlighted = 0x400,
    kObjectPathEdited = 0x800,
    kObjectOnlySelected = 0x1000,
};

// The box row of an object with these flags.
size_t BoxRowOf(uint32_t flags);

class ObjectAdornmentSet {
public:
    ObjectAdornmentSet(AdornmentManager* manager, AdornmentPreferenceState* preferences,
                       LayoutRecState* state);
    ObjectAdornmentSet(const ObjectAdornmentSet&) = delete;
    ObjectAdornmentSet& operator=(const ObjectAdornmentSet&) = delete;

    // Makes the adornments match the object: its id (the set's), these flags and the outline's corners
    // (top left, top right, bottom right, bottom left, layout units). The flags are kept.
    void BuildObjectAdornments(uint32_t flags, const Corners& corners);
    // Back to not in use (every adornment hidden), the caret's blink phase on; nothing when unused.
    void ReleaseObjectAdornments();

    uint16_t ObjectId() const { return objectId_; }
    uint32_t Flags() const { return flags_; }
    void SetObject(uint16_t id, uint32_t flags) {
        objectId_ = id;
        flags_ = flags;
    }

    // For the manager and tests.
    AdornmentSlot<BoundingBoxAdornment>& Box() { return box_; }
    AdornmentSlot<CursorAdornment>& Caret() { return caret_; }
    AdornmentSlot<OverflowAdornment>& OverflowMark() { return overflowMark_; }
    AdornmentSlot<SplineObjectAdornment>& PathOutline() { return pathOutline_; }
    AdornmentSlotList<LineAdornment>& Baselines() { return baselines_; }
    AdornmentSlotList<LineAdornment>& TabMarks() { return tabMarks_; }
    AdornmentSlotList<PolygonAdornment>& RangeHighlights() { return rangeHighlights_; }
    AdornmentSlotList<PrettyCenteredRectangle>& ControlPointHandles() { return controlPointHandles_; }
    // Index 0 to 3: current forward, current backward, previous forward, next backward.
    AdornmentSlot<LineAdornment>& HandleLine(size_t i) { return *handleLines_[i]; }
    AdornmentSlot<PrettyCenteredRectangle>& HandleEnd(size_t i) { return *handleEnds_[i]; }
    // How many times the set was built.
    int32_t Builds() const { return builds_; }

private:
    void BuildLines(AdornmentSlotList<LineAdornment>& lines, size_t row, bool wanted, bool tabs);
    void BuildRange(bool wanted);
    void PlaceControlPointHandles(const std::vector<Point>& points, int32_t selected);
    void UpdateHandleControls(uint16_t object, int32_t index);
    void HideHandleControls();
    void ShowHandleControl(size_t i, const Point& from, const Point& offset);
    void HideHandleControl(size_t i);

    uint32_t flags_ = 0;
    uint16_t objectId_ = 0;
    AdornmentManager* manager_;
    AdornmentPreferenceState* preferences_;
    LayoutRecState* state_;
    AdornmentSlot<BoundingBoxAdornment> box_;
    AdornmentSlot<CursorAdornment> caret_;
    AdornmentSlot<OverflowAdornment> overflowMark_;
    AdornmentSlot<SplineObjectAdornment> pathOutline_;
    AdornmentSlotList<LineAdornment> baselines_;
    AdornmentSlotList<LineAdornment> tabMarks_;
    AdornmentSlotList<PolygonAdornment> rangeHighlights_;
    AdornmentSlotList<PrettyCenteredRectangle> controlPointHandles_;
    std::array<std::unique_ptr<AdornmentSlot<LineAdornment>>, 4> handleLines_;
    std::array<std::unique_ptr<AdornmentSlot<PrettyCenteredRectangle>>, 4> handleEnds_;
    int32_t builds_ = 0;
};

// Whether the bounding rectangle of the segment, grown by 1.5 layout units on every side, meets the
// visible rectangle by at least 1e-6 in both directions.
bool SegmentInView(const Point& a, const Point& b, const Rect& visible);

} // namespace Lumaret::Implementation
