// The adornment preference rows and the object adornment sets built from an object's record.
#include "title/editing/tools/ObjectAdornmentSets.h"

#include <algorithm>

#include "title/editing/LayoutRecState.h"
#include "title/editing/tools/AdornmentQueries.h"
#include "title/framework/Structures.h"

namespace Lumaret::Implementation {

// The position of a row is its identity: the row constants below, BoxRowOf and the slots all refer
// to rows by index, so a row inserted in the middle shifts every number after it. The length
// counts the keys in use, and row 0 with length 0 yields an empty path. AdornmentPreferenceState
// keeps pointers into these key arrays, and slots compare those pointers to detect a change of
// path.
const std::array<AdornmentPreferenceRow, kAdornmentRowCount> kAdornmentPreferenceRows{{
    {{nullptr, nullptr, nullptr}, 0, 0},
    {{"unselected text"}, 1, 1000},
    {{"unselected graphic"}, 1, 1000},
    {{"text spline"}, 1, 1010},
    {{"graphic spline"}, 1, 1010},
    {{"baseline"}, 1, 1010},
    {{"text insert cursor"}, 1, 1050},
    {{"empty text object"}, 1, 1000},
    {{"empty graphic object"}, 1, 1000},
    {{"selected chain"}, 1, 1000},
    {{"selected chain previous object"}, 1, 1000},
    {{"selected chain next object"}, 1, 1000},
    {{"text selection box"}, 1, 1020},
    {{"graphic selection box"}, 1, 1020},
    {{"editable text selection box"}, 1, 1020},
    {{"text selection range"}, 1, 1015},
    {{"highlighted text"}, 1, 1060},
    {{"highlighted graphic"}, 1, 1060},
    {{"selection region"}, 1, 1070},
    {{"safe title area"}, 1, 1000},
    {{"safe action area"}, 1, 1000},
    {{"horizontal tabs"}, 1, 1000},
    {{"vertical tabs"}, 1, 1000},
    {{"grab handles"}, 1, 1060},
    {{"spline control points"}, 1, 1060},
    {{"selected spline control point"}, 1, 1060},
    {{"spline controls", "current forward", "extension"}, 3, 1060},
    {{"spline controls", "current forward", "line"}, 3, 1060},
    {{"spline controls", "current backward", "extension"}, 3, 1060},
    {{"spline controls", "current backward", "line"}, 3, 1060},
    {{"spline controls", "previous forward", "extension"}, 3, 1060},
    {{"spline controls", "previous forward", "line"}, 3, 1060},
    {{"spline controls", "next backward", "extension"}, 3, 1060},
    {{"spline controls", "next backward", "line"}, 3, 1060},
    {{"multiselect box"}, 1, 1020},
    {{"text overflow indicator"}, 1, 1060},
}};

namespace {

constexpr size_t kCaretRow = 6;
constexpr size_t kTextSplineRow = 3;
constexpr size_t kGraphicSplineRow = 4;
constexpr size_t kBaselineRow = 5;
constexpr size_t kRangeRow = 15;
constexpr size_t kHorizontalTabsRow = 21;
constexpr size_t kVerticalTabsRow = 22;
constexpr size_t kControlPointRow = 24;
constexpr size_t kSelectedControlPointRow = 25;
constexpr size_t kOverflowRow = 35;
// The handle controls: line row and end row of current forward, current backward, previous forward,
// next backward.
constexpr size_t kHandleLineRows[4] = {27, 29, 31, 33};
// Entries pair up by control with the line rows above: control 0 draws its line under row 27 and
// its end under row 26.
constexpr size_t kHandleEndRows[4] = {26, 28, 30, 32};
constexpr double kHandleLineWidth = 1.2;
constexpr double kMarkLineWidth = 1.0;
// A horizontal or vertical segment has bounds without height or width, and its intersection with
// the view would count as degenerate. Growing the bounds first gives it an area: a baseline at y =
// 100 becomes the band from 98.5 to 101.5.
constexpr double kInViewMargin = 1.5;
// Control point parts of the document.
constexpr uint32_t kPointPart = 1, kForwardPart = 2, kBackwardPart = 3;

bool MeetsView(const Rect& bounds, const Rect& visible) {
    return !IsDegenerateSize(IntersectBoxes(bounds, visible));
}

} // namespace

// This tests bounds, not the segment itself, so it can accept a segment that only passes near the
// view. With a view of 0 to 100 both ways, the segment from (-50, 20) to (20, -50) misses the
// corner, yet its bounds overlap the view and it counts as visible.
bool SegmentInView(const Point& a, const Point& b, const Rect& visible) {
    const Point ends[2] = {a, b};
    return MeetsView(InflateRect(BoundsOfPoints(ends, ends + 2), kInViewMargin), visible);
}

// Only the key paths are filled in here. Each row keeps group 0 and on = true until something else
// sets them, and last points one past the final key, so row 0 has first equal to last.
AdornmentPreferenceState::AdornmentPreferenceState() {
    for (size_t i = 0; i < kAdornmentRowCount; ++i) {
        const AdornmentPreferenceRow& row = kAdornmentPreferenceRows[i];
        rows_[i].first = row.keys.data();
        rows_[i].last = row.keys.data() + row.length;
    }
}

// Flags are compared with their previous values, which start as true, so a first read that finds
// every row on would report no change.
bool AdornmentPreferenceState::ReadOnFlags() {
    bool changed = false;
    for (Row& row : rows_) {
        bool on = false;
        Lumaret::ReadOnlyStructure* found = nullptr;
        if (FindAdornmentStructure(row.first, row.last, &found) && found != nullptr) {
            // Row 0 names the preferences structure itself, which holds no "on": off.
            if (found->GetBoolean("on", &on) != 0) on = false;
            found->Release();
        }
        // The comparison has to come before the assignment below. The assignment is a statement of
        // its own so that every row is stored even after a change has been found and the
        // comparison is short-circuited.
        changed = changed || on != row.on;
        row.on = on;
    }
    return changed;
}

// The first match wins, so the order of the tests is the priority. Selected text with a caret (0x1
// + 0x4 + 0x40 = 0x45) gives 14, not 12, and unselected text that is both in the selected chain
// and its next object (0x1 + 0x8 + 0x20 = 0x29) gives 11, not 9. Row 0 is the answer for an object
// that is neither text nor graphic, unless it is selected with a caret or range.
size_t BoxRowOf(uint32_t f) {
    if ((f & kObjectSelected) != 0) {
        if ((f & (kObjectCaret | kObjectRange)) != 0) return 14;
        if ((f & kObjectText) != 0) return 12;
        if ((f & kObjectGraphic) != 0) return 13;
        return 0;
    }
    if ((f & kObjectText) != 0) {
        if ((f & kObjectHighlighted) != 0) return 16;
        if ((f & kObjectChainPrevious) != 0) return 10;
        if ((f & kObjectChainNext) != 0) return 11;
        if ((f & kObjectInSelectedChain) != 0) return 9;
        if ((f & kObjectEmpty) != 0) return 7;
        return 1;
    }
    if ((f & kObjectGraphic) != 0) {
        if ((f & kObjectHighlighted) != 0) return 17;
        if ((f & kObjectEmpty) != 0) return 8;
        return 2;
    }
    return 0;
}

ObjectAdornmentSet::ObjectAdornmentSet(AdornmentManager* manager, AdornmentPreferenceState* preferences,
                                       LayoutRecState* state)
    : manager_(manager), preferences_(preferences), state_(state),
      box_(manager, std::make_unique<BoundingBoxAdornment>(kUnplacedPath, kUnplacedPath)),
      caret_(manager, std::make_unique<CursorAdornment>(kUnplacedPath, kUnplacedPath)),
      overflowMark_(manager, std::make_unique<OverflowAdornment>(kUnplacedPath, kUnplacedPath)),
      pathOutline_(manager, std::make_unique<SplineObjectAdornment>(kUnplacedPath, kUnplacedPath)),
      baselines_(
          manager,
          [] { return std::make_unique<LineAdornment>(kUnplacedPath, kUnplacedPath, kMarkLineWidth); }),
      tabMarks_(manager,
                [] { return std::make_unique<LineAdornment>(kUnplacedPath, kUnplacedPath, kMarkLineWidth); }),
      rangeHighlights_(manager,
                       [] { return std::make_unique<PolygonAdornment>(kUnplacedPath, kUnplacedPath); }),
      controlPointHandles_(
          manager, [] { return std::make_unique<PrettyCenteredRectangle>(kUnplacedPath, kUnplacedPath); }) {
    // The handle controls get their rows only here, while the other slots get theirs during
    // builds. The groups in the preference state must therefore be set before a set is
    // constructed: a slot whose row still has group 0 is not added to the adornment manager.
    for (size_t i = 0; i < 4; ++i) {
        handleLines_[i] = std::make_unique<AdornmentSlot<LineAdornment>>(
            manager, std::make_unique<LineAdornment>(kUnplacedPath, kUnplacedPath, kHandleLineWidth));
        handleLines_[i]->SetPreference(*preferences_, kHandleLineRows[i]);
        handleEnds_[i] = std::make_unique<AdornmentSlot<PrettyCenteredRectangle>>(
            manager, std::make_unique<PrettyCenteredRectangle>(kUnplacedPath, kUnplacedPath));
        handleEnds_[i]->SetPreference(*preferences_, kHandleEndRows[i]);
        (*handleEnds_[i])->SetHalfSize(1);
    }
}

void ObjectAdornmentSet::ReleaseObjectAdornments() {
    if (objectId_ == 0 && flags_ == 0) return;
    objectId_ = 0;
    flags_ = 0;
    // With id and flags already cleared, the ordinary build takes the hiding branch in every step
    // and also cuts the slot lists down to one slot. It counts as a build in Builds().
    BuildObjectAdornments(0, Corners{});
    caret_->SetBlinkPhase(true);
}

// The id comes from the set, so SetObject must have been called for the object first. Line and
// range steps cull against the visible rectangle of the moment, so their result is valid only
// until the view moves.
void ObjectAdornmentSet::BuildObjectAdornments(uint32_t f, const Corners& c) {
    ++builds_;
    flags_ = f;
    const uint16_t i = objectId_;
    const AdornmentPreferenceState& on = *preferences_;

    // 1. The box.
    const size_t boxRow = BoxRowOf(f);
    box_.SetPreference(on, boxRow);
    if (i != 0 && on.IsOn(boxRow)) {
        // The corners run around the outline, but the box takes both top corners and then bottom
        // left before bottom right, hence index 3 before 2.
        box_->SetCorners(c[0], c[1], c[3], c[2]);
        box_->Show();
    } else {
        box_->Hide();
    }

    // 2. The caret.
    caret_.SetPreference(on, kCaretRow);
    ObjectTextPosition caret;
    Point top, bottom;
    // The conditions run from cheap to costly, and GetCaret must succeed before its id and index
    // are used to ask for the caret's line.
    if ((f & kObjectCaret) != 0 && i != 0 && on.IsOn(kCaretRow) && state_->GetCaret(&caret) &&
        state_->GetCaretLine(caret.id, caret.index, &top, &bottom)) {
        caret_->SetEnds(top, bottom);
        caret_->Show();
    } else {
        caret_->Hide();
    }

    // 3. The path, its control point handles and the current point's handle controls.
    if ((f & kObjectPathEdited) != 0 && (f & kObjectOnlySelected) != 0) {
        const size_t row = (f & kObjectText) != 0 ? kTextSplineRow : kGraphicSplineRow;
        pathOutline_.SetPreference(on, row);
        if (on.IsOn(row)) {
            pathOutline_->SetObject(i, state_);
            // A rebuild can bring the same id with a changed path, so the geometry is invalidated
            // even if the object stays the same.
            pathOutline_->InvalidateGeometry();
            pathOutline_->Show();
        } else {
            pathOutline_->SetObject(0, state_);
            pathOutline_->Hide();
        }
        uint16_t pointObject = 0;
        int32_t pointIndex = 0;
        const bool pointSelected = state_->GetSelectedControlPoint(&pointObject, &pointIndex);
        std::vector<Point> points;
        if (state_->GetControlPoints(i, &points)) {
            // Handles are placed whether or not the outline's row is on, since they have rows of
            // their own. Passing -1 means that no point is selected, and object 0 in the next call
            // hides all four handle controls.
            PlaceControlPointHandles(points, pointSelected ? pointIndex : -1);
            UpdateHandleControls(pointSelected ? pointObject : 0, pointIndex);
        }
    } else {
        pathOutline_->SetObject(0, state_);
        pathOutline_->Hide();
        controlPointHandles_.HideAll(1);
        HideHandleControls();
    }

    // 4. The overflow mark.
    overflowMark_.SetPreference(on, kOverflowRow);
    Point overflow;
    const bool textOnlySelected = (f & kObjectText) != 0 && (f & kObjectOnlySelected) != 0;
    if (textOnlySelected && on.IsOn(kOverflowRow) && GetOverflowPosition(state_, i, &overflow)) {
        overflowMark_->SetPosition(overflow);
        overflowMark_->Show();
    } else {
        overflowMark_->Hide();
    }

    // 5 and 6. Baselines and tab marks.
    BuildLines(baselines_, kBaselineRow, textOnlySelected, false);
    // The text direction is queried only when marks are wanted; otherwise the row does not matter,
    // because BuildLines hides the list before looking at it.
    const size_t tabRow =
        textOnlySelected && state_->IsVerticalText(i) ? kVerticalTabsRow : kHorizontalTabsRow;
    BuildLines(tabMarks_, tabRow, textOnlySelected, true);

    // 7. The range highlight.
    BuildRange((f & kObjectRange) != 0 && (f & kObjectSelected) != 0 && on.IsOn(kRangeRow));
}

// Segments in view are packed into the first slots: if 3 of 5 are visible, slots 0 to 2 show them
// and the rest are hidden but kept for reuse. If the lines are not wanted, the query fails or
// nothing is in view, control falls through to HideAll, which keeps a single slot.
void ObjectAdornmentSet::BuildLines(AdornmentSlotList<LineAdornment>& lines, size_t row, bool wanted,
                                    bool tabs) {
    std::vector<LineSegment> segments;
    const Rect visible = manager_->GetVisibleRect();
    if (wanted && preferences_->IsOn(row) &&
        (tabs ? state_->GetTabLines(objectId_, &segments) : state_->GetBaselines(objectId_, &segments))) {
        size_t shown = 0;
        for (const LineSegment& s : segments) {
            if (!SegmentInView(s.start, s.end, visible)) continue;
            AdornmentSlot<LineAdornment>& line = lines.At(shown++);
            // This is repeated for each slot because At may just have made it, still without a
            // group or path, and because tab marks can switch between the horizontal and vertical
            // rows.
            line.SetPreference(*preferences_, row);
            line->SetEnds(s.start, s.end);
            line->Show();
        }
        if (shown != 0) {
            lines.HideFrom(shown);
            return;
        }
    }
    lines.HideAll(1);
}

void ObjectAdornmentSet::BuildRange(bool wanted) {
    int32_t start = 0, end = 0;
    std::vector<Polygon> polygons;
    const Rect visible = manager_->GetVisibleRect();
    if (wanted && state_->GetRangeInObject(objectId_, &start, &end) &&
        state_->GetSelectionRegion(objectId_, start, end, &polygons)) {
        size_t shown = 0;
        for (const Polygon& polygon : polygons) {
            // Empty polygons are skipped before their bounds are taken. No margin is added here,
            // unlike for segments, so a polygon without width or height is not shown.
            if (polygon.empty() ||
                !MeetsView(BoundsOfPoints(polygon.data(), polygon.data() + polygon.size()), visible))
                continue;
            AdornmentSlot<PolygonAdornment>& highlight = rangeHighlights_.At(shown++);
            highlight.SetPreference(*preferences_, kRangeRow);
            highlight->SetLayoutPoints(polygon.data(), polygon.data() + polygon.size());
            highlight->Show();
        }
        if (shown != 0) {
            rangeHighlights_.HideFrom(shown);
            return;
        }
    }
    rangeHighlights_.HideAll(1);
}

void ObjectAdornmentSet::PlaceControlPointHandles(const std::vector<Point>& points, int32_t d) {
    const AdornmentPreferenceState& on = *preferences_;
    // Without a selected point, or with the selected point's row off, the ordinary row stands in.
    // A selected point then still stands out by its half size of 4 instead of 3.
    const size_t selectedRow =
        !on.IsOn(kSelectedControlPointRow) || d == -1 ? kControlPointRow : kSelectedControlPointRow;
    if (!on.IsOn(kControlPointRow) && !on.IsOn(selectedRow)) {
        controlPointHandles_.HideAll(1);
        return;
    }
    for (size_t k = 0; k < points.size(); ++k) {
        // Both sides are widened to a signed type so that -1 matches no index; a mixed comparison
        // would convert it to a huge unsigned value.
        const bool selected = int64_t(k) == int64_t(d);
        AdornmentSlot<PrettyCenteredRectangle>& handle = controlPointHandles_.At(k);
        handle.SetPreference(on, selected ? selectedRow : kControlPointRow);
        handle->SetHalfSize(selected ? 4 : 3);
        handle->SetCentre(points[k]);
        handle->Show();
    }
    controlPointHandles_.HideFrom(points.size());
}

// The offset is relative to the control point: from (100, 50) with offset (20, -10) the line ends
// at (120, 40), where the end mark is centred.
void ObjectAdornmentSet::ShowHandleControl(size_t i, const Point& from, const Point& offset) {
    const Point to = PointAdd(from, offset);
    (*handleLines_[i])->SetEnds(from, to);
    (*handleLines_[i])->Show();
    (*handleEnds_[i])->SetCentre(to);
    (*handleEnds_[i])->Show();
}

void ObjectAdornmentSet::HideHandleControl(size_t i) {
    (*handleLines_[i])->Hide();
    (*handleEnds_[i])->Hide();
}

void ObjectAdornmentSet::HideHandleControls() {
    for (size_t i = 0; i < 4; ++i) HideHandleControl(i);
}

// Up to four controls are shown: both handles of point k, the forward handle of the point before
// it and the backward handle of the point after it.
void ObjectAdornmentSet::UpdateHandleControls(uint16_t o, int32_t k) {
    if (o == 0) {
        HideHandleControls();
        return;
    }
    // Shows control i from the point at index with the part's offset; hidden when a part is missing.
    const auto show = [&](size_t i, int32_t index, uint32_t part) {
        Point point, offset;
        if (state_->GetControlPointPart(o, index, 0, kPointPart, &point) &&
            state_->GetControlPointPart(o, index, 0, part, &offset)) {
            ShowHandleControl(i, point, offset);
        } else {
            HideHandleControl(i);
        }
    };
    show(0, k, kForwardPart);
    show(1, k, kBackwardPart);
    // Neighbours wrap around the ends. With 4 points, last is 3: k = 3 gives next 0 and previous
    // 2, and k = 0 gives next 1 and previous 3. The clamp keeps last at 0 when the count is 0.
    const int32_t last = std::max(state_->GetControlPointCount(o) - 1, 0);
    const int32_t n = k >= last ? 0 : k + 1;
    const int32_t q = k == 0 ? last : k - 1;
    // With a single point both neighbours wrap to k itself, and its own handles would be drawn a
    // second time as those of a neighbour, so these two controls are hidden. With two points both
    // neighbours are the same other point, and each control shows a different handle of it.
    if (n == k) {
        HideHandleControl(3);
    } else {
        show(3, n, kBackwardPart);
    }
    if (q == k) {
        HideHandleControl(2);
    } else {
        show(2, q, kForwardPart);
    }
}

} // namespace Lumaret::Implementation
