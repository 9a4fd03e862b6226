// The damage pass at the start of every paint: the view brought up to date, the changed adornments
// recomputed, and the damage list (display pixels) and the draw list (in paint order) produced, with
// coarse fall-backs when very much changed.
#include <algorithm>
#include <cmath>

#include "title/editing/tools/AdornmentManager.h"

namespace Lumaret::Implementation {

namespace {

constexpr size_t kWholeViewAbove = 5000;  // invalid rectangles beyond which the whole view repaints
constexpr size_t kBoundingBoxAbove = 100; // beyond which their bounding box repaints
constexpr size_t kDamageRectsAbove = 40;  // damage rectangles beyond which they collapse
constexpr double kUnionTolerance = 1e-4;
constexpr double kSmallDamageShare = 0.7;

bool Live(const AdornmentEntry& entry) {
    return entry.adornment != nullptr && entry.handle != 0 && entry.group != 0;
}

double Area(const Rect& r) {
    return IsDegenerateSize(r) ? 0.0 : r.width * r.height;
}

} // namespace

void ActualAdornmentManager::RunDamagePass() {
    const bool scaleChanged = UpdateScale();
    if (scaleChanged) {
        invalidRects_.clear();
        fullRedraw_ = true;
    }
    const bool rectChanged = UpdateVisibleRect();
    for (const auto& [manager, id] : subManagers_)
        manager->Refresh(rectChanged, scaleChanged, preferencesChanged_);
    entries_.erase(
        std::remove_if(entries_.begin(), entries_.end(), [](const AdornmentEntry& e) { return !Live(e); }),
        entries_.end());
    for (size_t i = 0; i < entries_.size(); ++i) {
        AdornmentInterface* const adornment = entries_[i].adornment;
        if (scaleChanged) adornment->SetScale(view_.scaleX, view_.scaleY);
        if (rectChanged) adornment->SetVisibleRect(view_.visibleRect);
        if (preferencesChanged_) adornment->PreferencesChanged();
    }
    // A changed visible rectangle changes every clipped area, so the pass goes on for it too (the
    // adornments that clip themselves mark themselves dirty; the others would otherwise keep the
    // areas of the old view).
    if (!fullRedraw_ && !preferencesChanged_ && !rectChanged && invalidRects_.empty() &&
        dirtyHandles_.empty()) {
        damage_.clear();
        drawList_.clear();
        return;
    }
    // A view that cannot be painted (a scale of 0, negative or NaN, a visible rectangle that is NaN or
    // beyond 32-bit pixels) shows nothing: every area clips to the empty rectangle.
    const bool usable = ViewUsable();
    const Rect screenVisible = usable ? SnapRectOutward(ToDisplayRect(view_.visibleRect)) : Rect{};

    pendingHandles_.swap(dirtyHandles_);
    dirtyHandles_.clear();
    std::sort(pendingHandles_.begin(), pendingHandles_.end());
    pendingHandles_.erase(std::unique(pendingHandles_.begin(), pendingHandles_.end()), pendingHandles_.end());

    const double toLayoutX = std::fabs(view_.scaleX) < kGeometryTolerance ? 0.0 : 1 / view_.scaleX;
    const double toLayoutY = std::fabs(view_.scaleY) < kGeometryTolerance ? 0.0 : 1 / view_.scaleY;
    for (size_t i = 0; i < entries_.size(); ++i) {
        AdornmentEntry& entry = entries_[i];
        AdornmentInterface* const adornment = entry.adornment;
        const bool recompute =
            scaleChanged || rectChanged ||
            std::binary_search(pendingHandles_.begin(), pendingHandles_.end(), entry.handle);
        if (recompute) {
            if (!fullRedraw_)
                invalidRects_.insert(invalidRects_.end(), entry.displayArea.begin(), entry.displayArea.end());
            adornment->Update();
            entry.layoutArea.clear();
            entry.displayArea.clear();
            if (adornment->IsVisible()) {
                if (adornment->AddLayoutExtent(entry.layoutArea)) {
                    for (const Rect& r : entry.layoutArea) {
                        entry.displayArea.push_back({r.x * view_.scaleX, r.y * view_.scaleY,
                                                     r.width * view_.scaleX, r.height * view_.scaleY});
                    }
                } else if (adornment->AddDisplayExtent(entry.displayArea)) {
                    for (const Rect& r : entry.displayArea) {
                        entry.layoutArea.push_back(
                            {r.x * toLayoutX, r.y * toLayoutY, r.width * toLayoutX, r.height * toLayoutY});
                    }
                }
                for (Rect& r : entry.displayArea) r = SnapRectOutward(r);
            }
            // Clipped to the visible area; rectangles that are not finite clip to nothing.
            size_t kept = 0;
            for (const Rect& r : entry.displayArea) {
                if (!IsFinite(r)) continue;
                const Rect clipped = IntersectBoxes(r, screenVisible);
                if (!IsDegenerateSize(clipped)) entry.displayArea[kept++] = clipped;
            }
            entry.displayArea.resize(kept);
            if (!fullRedraw_)
                invalidRects_.insert(invalidRects_.end(), entry.displayArea.begin(), entry.displayArea.end());
        }
        if (!entry.displayArea.empty() && adornment->IsVisible()) drawList_.push_back(entry);
    }

    damage_.clear();
    if (fullRedraw_ || invalidRects_.size() > kWholeViewAbove) {
        damage_.push_back(screenVisible);
    } else if (invalidRects_.size() > kBoundingBoxAbove) {
        damage_.push_back(BoundingRect(invalidRects_));
    } else {
        DisjointUnion(damage_, invalidRects_, scratchEdges_, kUnionTolerance);
    }
    // Invalid rectangles are the callers' (removed areas, host repaints): past the usable view nothing
    // is painted, and a view that cannot be painted gets no damage at all.
    if (!usable) damage_.clear();
    const Rect bbox = BoundingRect(damage_);
    if (IsDegenerateSize(bbox)) {
        damage_.clear();
        drawList_.clear();
        return;
    }
    if (damage_.size() > kDamageRectsAbove) damage_.assign(1, bbox);

    const double visibleArea = Area(screenVisible);
    if (visibleArea > 0 && Area(bbox) / visibleArea < kSmallDamageShare) {
        drawList_.erase(std::remove_if(drawList_.begin(), drawList_.end(),
                                       [&](const AdornmentEntry& e) {
                                           return std::none_of(
                                               e.displayArea.begin(), e.displayArea.end(),
                                               [&](const Rect& r) { return RectsOverlap(r, bbox); });
                                       }),
                        drawList_.end());
    }
    // Stable, so that within a group the later registered adornment stays later (it wins equal alphas).
    std::stable_sort(drawList_.begin(), drawList_.end(),
                     [](const AdornmentEntry& a, const AdornmentEntry& b) {
                         return a.depth != b.depth ? a.depth < b.depth : a.group < b.group;
                     });
}

} // namespace Lumaret::Implementation
