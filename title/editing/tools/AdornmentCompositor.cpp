// The scanline compositor: the damaged pixels of the host's overlay cleared and repainted row by row,
// each group of the draw list merged by larger alpha in a row buffer and laid over the earlier groups
// (copied where nothing was painted yet). Pixels outside the damage are never touched, and an
// adornment is asked only for pixels inside both its own area and the damage.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "title/editing/tools/AdornmentManager.h"
#include "title/layout/ImageInterfaces.h"

namespace Lumaret::Implementation {

namespace {

constexpr size_t kSpansPerRowAbove = 20;

// Whole display rows and columns, clamped to 32 bits (the view was checked to lie well within).
int32_t FloorToInt(double value) {
    const double f = std::floor(value);
    if (!(f > std::numeric_limits<int32_t>::min())) return std::numeric_limits<int32_t>::min();
    if (!(f < std::numeric_limits<int32_t>::max())) return std::numeric_limits<int32_t>::max();
    return static_cast<int32_t>(f);
}

void MoveInto(std::vector<Rect>& from, std::vector<Rect>& into) {
    into.insert(into.end(), from.begin(), from.end());
    from.clear();
    SortAndMergeSpans(into);
}

// Whether a row (its top edge) lies within [top, bottom) of an area.
bool RowReaches(const std::pair<double, double>& rows, int32_t row) {
    return rows.first <= row && row < rows.second;
}

bool OverlapsList(const Rect& span, const std::vector<Rect>& list) {
    return std::any_of(list.begin(), list.end(), [&](const Rect& s) { return RectsOverlap(span, s); });
}

} // namespace

namespace {

// A span clipped to the accessed image: the offset of its first pixel from column left, and its count.
struct Clipped {
    int32_t x0 = 0;
    int32_t offset = 0;
    int32_t count = 0;
};

bool Clip(const DrawingContext& context, const Rect& span, Clipped& out) {
    const int64_t x0 = std::max<int64_t>(context.left, FloorToInt(span.x));
    const int64_t x1 =
        std::min<int64_t>(int64_t{context.left} + context.width, FloorToInt(span.x + span.width));
    if (x1 <= x0) return false;
    out.x0 = static_cast<int32_t>(x0);
    out.offset = static_cast<int32_t>(x0 - context.left);
    out.count = static_cast<int32_t>(x1 - x0);
    return true;
}

} // namespace

void ActualAdornmentManager::EndAccess() {
    DrawingContext& c = drawing_;
    if (c.image != nullptr) {
        if (c.accessToken != nullptr) static_cast<Lumaret::ImageAccess*>(c.image)->EndAccess(c.accessToken);
        static_cast<Lumaret::ReferenceCount*>(c.image)->Release();
    }
    c.image = nullptr;
    c.accessToken = nullptr;
    c.pixels = nullptr;
}

void ActualAdornmentManager::Coverage(const AdornmentEntry& entry, int32_t row,
                                      const std::vector<Rect>& spans, std::vector<Rect>& out) {
    out.clear();
    for (const Rect& r : entry.displayArea) {
        if (!(r.y <= row && row < r.y + r.height)) continue;
        const Rect slice{r.x, 0, r.width, 1};
        if (!(slice.width >= kGeometryTolerance)) continue;
        for (const Rect& span : spans) {
            const Rect part = IntersectBoxes(slice, span);
            if (!IsDegenerateSize(part)) out.push_back(SnapRectOutward(part));
        }
    }
    SortAndMergeSpans(out);
}

void ActualAdornmentManager::PaintGroup(size_t first, size_t last, int32_t row, uint32_t* imageRow) {
    DrawingContext& c = drawing_;
    const auto ask = [&](AdornmentInterface* adornment, uint32_t* buffer, const Rect& span) {
        Clipped clipped;
        if (!Clip(c, span, clipped)) return;
        adornment->DrawSpan(buffer + clipped.offset, clipped.x0, clipped.count, row);
    };
    if (last - first == 1) {
        const AdornmentEntry& entry = drawList_[first];
        Coverage(entry, row, rowSpans_, coverage_);
        for (const Rect& s : coverage_) {
            if (OverlapsList(s, c.drawnSpans)) {
                ask(entry.adornment, c.rowBuffer.data(), s);
                c.bufferedSpans.push_back(s);
            } else {
                ask(entry.adornment, imageRow, s);
                c.directSpans.push_back(s);
            }
        }
        return;
    }
    bool firstPainted = false;
    for (size_t i = first; i < last; ++i) {
        const AdornmentEntry& entry = drawList_[i];
        Coverage(entry, row, rowSpans_, coverage_);
        if (coverage_.empty()) continue;
        for (const Rect& s : coverage_) {
            if (firstPainted && OverlapsList(s, c.groupSpans)) {
                ask(entry.adornment, c.mergeBuffer.data(), s);
                c.mergeSpans.push_back(s);
            } else {
                ask(entry.adornment, c.rowBuffer.data(), s);
                c.bufferedSpans.push_back(s);
            }
        }
        firstPainted = true;
        // The merge step: the larger alpha stays, the later adornment's pixel on equal alpha.
        SortAndMergeSpans(c.mergeSpans);
        for (const Rect& s : c.mergeSpans) {
            Clipped clipped;
            if (!Clip(c, s, clipped)) continue;
            uint32_t* const into = c.rowBuffer.data() + clipped.offset;
            uint32_t* const merge = c.mergeBuffer.data() + clipped.offset;
            c.maxAlpha(into, merge, into, clipped.count);
            c.clearRun(merge, clipped.count);
        }
        c.bufferedSpans.insert(c.bufferedSpans.end(), c.mergeSpans.begin(), c.mergeSpans.end());
        c.mergeSpans.clear();
        if (!c.bufferedSpans.empty()) MoveInto(c.bufferedSpans, c.groupSpans);
    }
}

void ActualAdornmentManager::PlaceGroup(uint32_t* imageRow) {
    DrawingContext& c = drawing_;
    MoveInto(c.bufferedSpans, c.groupSpans);
    MoveInto(c.directSpans, c.drawnSpans);
    for (const Rect& s : c.groupSpans) {
        Clipped clipped;
        if (!Clip(c, s, clipped)) continue;
        uint32_t* const target = imageRow + clipped.offset;
        uint32_t* const buffered = c.rowBuffer.data() + clipped.offset;
        if (OverlapsList(s, c.drawnSpans)) {
            c.compositeOver(target, buffered, target, clipped.count);
        } else {
            c.copyRun(target, buffered, clipped.count);
        }
        c.clearRun(buffered, clipped.count);
    }
    MoveInto(c.groupSpans, c.drawnSpans);
}

void ActualAdornmentManager::PaintRow(int32_t row, const std::vector<Rect>& spans) {
    DrawingContext& c = drawing_;
    if (spans.empty() || c.pixels == nullptr) return;
    if (row < c.top || int64_t{row} >= int64_t{c.top} + c.height) return;
    uint8_t* const address = c.pixels + static_cast<ptrdiff_t>(row - c.top) * c.stride;
    if (address == nullptr) return;
    auto* const imageRow = reinterpret_cast<uint32_t*>(address);
    for (const Rect& s : spans) {
        Clipped clipped;
        if (Clip(c, s, clipped)) c.clearRun(imageRow + clipped.offset, clipped.count);
    }
    size_t first = 0;
    while (first < drawList_.size()) {
        size_t last = first + 1;
        bool reaches = RowReaches(drawListRows_[first], row);
        while (last < drawList_.size() && drawList_[last].group == drawList_[first].group) {
            reaches = reaches || RowReaches(drawListRows_[last], row);
            ++last;
        }
        // A group none of whose areas reaches the row has no coverage on it: nothing to paint or place.
        if (reaches) {
            PaintGroup(first, last, row, imageRow);
            PlaceGroup(imageRow);
        }
        first = last;
    }
}

void ActualAdornmentManager::Composite() {
    if (host_ == nullptr || damage_.empty()) return;
    DrawingContext& c = drawing_;
    const Rect bbox = SnapRectOutward(BoundingRect(damage_));

    // Begin the access.
    EndAccess();
    c.left = c.top = c.width = c.height = c.stride = 0;
    c.drawnSpans.clear();
    c.groupSpans.clear();
    c.mergeSpans.clear();
    c.bufferedSpans.clear();
    c.directSpans.clear();
    auto* const view = static_cast<Lumaret::HostView*>(host_);
    c.view = Lumaret::ViewTransform{};
    view->GetViewTransform(&c.view);
    constexpr double kOriginLimit = 1 << 30;
    if (!(std::fabs(c.view.originX) < kOriginLimit) || !(std::fabs(c.view.originY) < kOriginLimit)) return;
    c.left = -FloorToInt(c.view.originX);
    c.top = -FloorToInt(c.view.originY);
    Lumaret::Image* image = nullptr;
    if (view->GetImage(&image) != 0 || image == nullptr) return;
    c.image = image;
    uint8_t* pixels = nullptr;
    int32_t width = 0, height = 0, stride = 0;
    c.accessToken = static_cast<Lumaret::ImageAccess*>(image)->BeginAccess(&pixels, &width, &height, &stride);
    if (c.accessToken == nullptr) {
        EndAccess();
        return;
    }
    // An image with no pixels, or whose rows are shorter than its width, is not painted.
    if (pixels == nullptr || width <= 0 || height <= 0 || std::llabs(int64_t{stride}) < 4 * int64_t{width}) {
        EndAccess();
        return;
    }
    c.pixels = pixels;
    c.width = width;
    c.height = height;
    c.stride = stride;
    if (c.rowBuffer.size() < static_cast<size_t>(width)) {
        c.rowBuffer.resize(static_cast<size_t>(width), 0);
        c.mergeBuffer.resize(static_cast<size_t>(width), 0);
    }

    // The rows each draw-list entry's area spans, so that rows it misses skip it at once.
    drawListRows_.clear();
    for (const AdornmentEntry& entry : drawList_) {
        const Rect extent = BoundingRect(entry.displayArea);
        drawListRows_.push_back({extent.y, extent.y + extent.height});
    }
    const int64_t firstRow = std::max<int64_t>(c.top, FloorToInt(bbox.y));
    const int64_t endRow = std::min<int64_t>(int64_t{c.top} + c.height, FloorToInt(bbox.y + bbox.height));
    size_t start = 0, end = 0;
    for (int64_t row = firstRow; row < endRow; ++row) {
        while (start < damage_.size() && damage_[start].y + damage_[start].height <= row) ++start;
        end = std::max(end, start);
        while (end < damage_.size() && damage_[end].y < row + 1) ++end;
        if (start >= damage_.size()) break;
        if (start == end) continue;
        rowSpans_.clear();
        for (size_t i = start; i < end; ++i) {
            const Rect& r = damage_[i];
            if (r.y <= row && row < r.y + r.height) rowSpans_.push_back({r.x, 0, r.width, 1});
        }
        SortAndMergeSpans(rowSpans_);
        if (rowSpans_.size() > kSpansPerRowAbove) rowSpans_.assign(1, BoundingRect(rowSpans_));
        PaintRow(static_cast<int32_t>(row), rowSpans_);
        c.drawnSpans.clear();
    }
    EndAccess();
}

} // namespace Lumaret::Implementation
