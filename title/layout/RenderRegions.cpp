// The location lists, changed region and grid coalescing of a render-queue entry.
#include "title/layout/RenderRegions.h"

#include <algorithm>
#include <cmath>
#include <tuple>

namespace Lumaret::Implementation {

namespace {

// Two slices of one row closer than this join into one run.
constexpr double kRunTolerance = 1e-4;
// Grid origins and extents stay within this, so that they convert to integers safely.
constexpr double kGridReach = 1073741824.0; // 2^30

Box EmptyOr(const Box& box) {
    // Negative sizes count as thin too, so a part computed inside out becomes zeros as well.
    return IsThinBox(box) ? Box{} : box;
}

bool BoundsDiffer(const Box& a, const Box& b) {
    // Compared with a tolerance, so rounding noise in the reported bounds does not count as a
    // move.
    return std::fabs(a.x - b.x) >= kThinLimit || std::fabs(a.y - b.y) >= kThinLimit ||
           std::fabs(a.width - b.width) >= kThinLimit || std::fabs(a.height - b.height) >= kThinLimit;
}

bool FiniteEdges(const Box& box) {
    // The far edges are tested as sums because a finite position and a finite size can still add
    // up to infinity.
    return std::isfinite(box.x) && std::isfinite(box.y) && std::isfinite(box.x + box.width) &&
           std::isfinite(box.y + box.height);
}

// The integer quotient rounded up, for positive divisors.
int64_t DivideUp(int64_t value, int64_t divisor) {
    // A span of 1000 with cells of 256 gives 3 and a remainder of 232, hence 4 cells.
    return value / divisor + (value % divisor != 0 ? 1 : 0);
}

} // namespace

Box BoundingBox(const Box* first, const Box* last) {
    bool any = false;
    double left = 0, top = 0, right = 0, bottom = 0;
    for (const Box* box = first; box != last; ++box) {
        if (IsThinBox(*box)) continue;
        // The first non-empty box sets the edges outright; taking the minimum with the initial
        // zeros would stretch the result to the origin.
        left = any ? std::min(left, box->x) : box->x;
        top = any ? std::min(top, box->y) : box->y;
        right = any ? std::max(right, box->x + box->width) : box->x + box->width;
        bottom = any ? std::max(bottom, box->y + box->height) : box->y + box->height;
        any = true;
    }
    return any ? EmptyOr(Box{left, top, right - left, bottom - top}) : Box{};
}

std::array<Box, 4> SubtractBox(const Box& a, const Box& b) {
    // Without an overlap the answer is four empty boxes, not a itself, so a caller that needs a
    // must test the overlap first, as AppendChangedRegion does.
    if (IsThinBox(IntersectBoxes(a, b))) return {};
    // Top and bottom span the full width of a, while left and right keep to the rows of b, so the
    // parts do not overlap. For a = (0, 0, 100, 100) and b = (50, 50, 100, 100), top is (0, 0,
    // 100, 50), left is (0, 50, 50, 50), and bottom gets height -50 and is zeroed.
    const Box top{a.x, a.y, a.width, b.y - a.y};
    const Box bottom{a.x, b.y + b.height, a.width, a.y + a.height - (b.y + b.height)};
    const Box left = IntersectBoxes(Box{a.x, b.y, b.x - a.x, b.height}, a);
    const Box right = IntersectBoxes(Box{b.x + b.width, b.y, a.x + a.width - (b.x + b.width), b.height}, a);
    return {EmptyOr(top), EmptyOr(bottom), EmptyOr(left), EmptyOr(right)};
}

void LocationListBuilder::Visit(uint16_t id, restrel::Bounds rect, uint32_t flag) {
    Box bounds{rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top};
    if (!IsThinBox(bounds)) {
        const double x = std::floor(bounds.x), y = std::floor(bounds.y);
        // The width is measured from the floored left edge: x 10.2 with width 5.5 ends at 15.7 and
        // becomes 10 with width 6.
        bounds = Box{x, y, std::ceil(bounds.x + bounds.width) - x, std::ceil(bounds.y + bounds.height) - y};
    }
    // The unclipped bounds are stored beside the clip so that a move can be detected even where
    // the clipped part stays the same.
    out_.push_back(LocationEntry{id, bounds, IntersectBoxes(bounds, area_), int32_t(flag)});
}

void BuildLocationList(LocationList& out, const Box& area, LDLayout document) {
    if (document == nullptr || !FiniteEdges(area)) return;
    LocationListBuilder builder(out, area);
    const double corners[4] = {area.x, area.y, area.x + area.width, area.y + area.height};
    LDEnumRenderRects(document, &builder, corners);
}

// Walks both lists in step by id, like a merge, with a third cursor over the changes; all three
// must ascend by id. With an empty previous list, as on a first pass, each current entry is
// appended.
void AppendChangedRegion(const LocationList& previous, const LocationList& current,
                         const ChangedObject* first, const ChangedObject* last, std::vector<Box>& out,
                         const Box& area) {
    out.reserve(out.size() + 2 * size_t(last - first));
    // An old entry was clipped to the area of its own pass, which may differ from today's, so it
    // is clipped again.
    const auto clipped = [&area](const LocationEntry& entry) { return IntersectBoxes(entry.clip, area); };
    size_t p = 0, c = 0;
    const ChangedObject* cursor = first;
    while (p < previous.size() && c < current.size()) {
        const LocationEntry& old = previous[p];
        const LocationEntry& now = current[c];
        if (old.id < now.id) { // gone
            out.push_back(clipped(old));
            ++p;
            continue;
        }
        if (now.id < old.id) { // new
            out.push_back(clipped(now));
            ++c;
            continue;
        }
        while (cursor != last && cursor->id < now.id) ++cursor;
        if (cursor != last && cursor->id == now.id) {
            const Box a = clipped(old), b = clipped(now);
            // Only the difference is repainted when bit 1 of the change flags is clear and both
            // entries carry the same incremental value with bit 0 set. Otherwise the contents may
            // differ anywhere, and both places are repainted whole.
            if ((cursor->flags & 2u) == 0 && (now.incremental & 1) != 0 &&
                old.incremental == now.incremental) {
                // SubtractBox yields nothing for boxes that do not overlap, so both places are
                // added whole.
                if (IsThinBox(IntersectBoxes(a, b))) {
                    out.push_back(a);
                    out.push_back(b);
                } else {
                    // An object that grows from width 100 to 120 at the same place loses nothing
                    // and gains one strip 20 wide, the only part repainted.
                    for (const Box& part : SubtractBox(a, b)) out.push_back(part);
                    for (const Box& part : SubtractBox(b, a)) out.push_back(part);
                }
            } else {
                out.push_back(b);
                out.push_back(a);
            }
        } else if (BoundsDiffer(old.bounds, now.bounds)) {
            // Moved without being reported: the old place and the new one both show stale pixels.
            out.push_back(clipped(old));
            out.push_back(clipped(now));
        }
        ++p;
        ++c;
    }
    // One list has ended: the rest of the previous one is gone, the rest of the current one is
    // new.
    for (; p < previous.size(); ++p) out.push_back(clipped(previous[p]));
    for (; c < current.size(); ++c) out.push_back(clipped(current[c]));
}

void RegionGrid::Reset(int32_t cellWidth, int32_t cellHeight, const Box& area) {
    for (std::unique_ptr<CellList>& cell : cells_) {
        if (!cell) continue;
        cell->clear();
        // The pool keeps the list objects but asks them to give up their storage, so one crowded
        // pass does not hold on to memory. Lists beyond the pool limit are freed by the clear
        // below.
        cell->shrink_to_fit();
        if (pool_.size() < kPoolLimit) pool_.push_back(std::move(cell));
    }
    cells_.clear();
    cellWidth_ = std::max(cellWidth, 1);
    cellHeight_ = std::max(cellHeight, 1);
    area_ = area;
    x0_ = y0_ = 0;
    columns_ = rows_ = 0;
    // From here on a return leaves zero columns and rows, with which Add and Collect do nothing.
    if (IsThinBox(area) || !FiniteEdges(area)) return;
    const double right = std::ceil(area.x + area.width), bottom = std::ceil(area.y + area.height);
    if (std::fabs(area.x) > kGridReach || std::fabs(area.y) > kGridReach || std::fabs(right) > kGridReach ||
        std::fabs(bottom) > kGridReach)
        return;
    x0_ = int64_t(std::floor(area.x));
    y0_ = int64_t(std::floor(area.y));
    const int64_t spanX = int64_t(right) - x0_, spanY = int64_t(bottom) - y0_;
    // Within the reach limit a span is at most 2^31, so the product of columns and rows fits in 64
    // bits even with cells of one unit.
    int64_t columns = DivideUp(spanX, cellWidth_), rows = DivideUp(spanY, cellHeight_);
    // A host's visible area far larger than the render size would lay out millions of cells.
    while (columns * rows > kCellLimit) {
        // Doubling is done in 64 bits and capped at the span, so the loop ends at one cell at the
        // latest; a cell already wider than the span keeps its width. A 100000 by 100000 area with
        // cells of 256 goes from 391 x 391 cells through 196 x 196 and 98 x 98 to 49 x 49 = 2401.
        cellWidth_ =
            int32_t(std::min<int64_t>(int64_t(cellWidth_) * 2, std::max<int64_t>(spanX, cellWidth_)));
        cellHeight_ =
            int32_t(std::min<int64_t>(int64_t(cellHeight_) * 2, std::max<int64_t>(spanY, cellHeight_)));
        columns = DivideUp(spanX, cellWidth_);
        rows = DivideUp(spanY, cellHeight_);
    }
    columns_ = int32_t(columns);
    rows_ = int32_t(rows);
    // The cells start as null pointers; CellAt gives a cell its list when the first portion
    // arrives.
    cells_.resize(size_t(columns * rows));
}

RegionGrid::CellList& RegionGrid::CellAt(int32_t column, int32_t row) {
    // Row-major index; column and row must lie within the grid, as nothing checks them here.
    std::unique_ptr<CellList>& cell = cells_[size_t(column) + size_t(row) * size_t(columns_)];
    if (!cell) {
        if (!pool_.empty()) {
            // Reset emptied the list before pooling it, so it can be used as it is.
            cell = std::move(pool_.back());
            pool_.pop_back();
        } else {
            cell = std::make_unique<CellList>();
        }
    }
    return *cell;
}

void RegionGrid::Add(const Box& box) {
    if (columns_ == 0 || rows_ == 0) return;
    // The grid covers whole cells and can reach past the area: 1000 units in cells of 256 make 4
    // columns, 1024 wide. Boxes are not clipped to the area here, so callers do that beforehand.
    const Box grid{double(x0_), double(y0_), double(int64_t(columns_) * cellWidth_),
                   double(int64_t(rows_) * cellHeight_)};
    const Box inside = IntersectBoxes(box, grid);
    if (IsThinBox(inside)) return;
    // Maps an interval to its first and last cell. With origin 0 and cells of 256, 200 to 300
    // gives cells 0 and 1. An end exactly at 256 also gives cell 1, whose portion is empty and is
    // dropped below.
    const auto span = [](double low, double high, int64_t origin, int32_t cell, int32_t count) {
        const int64_t first = (std::max(int64_t(std::floor(low)), origin) - origin) / cell;
        const int64_t end = std::min(int64_t(std::ceil(high)), origin + int64_t(count) * cell);
        const int64_t last = std::min<int64_t>((end - origin) / cell, count - 1);
        return std::pair<int32_t, int32_t>(int32_t(first), int32_t(last));
    };
    const auto [firstColumn, lastColumn] = span(inside.x, inside.x + inside.width, x0_, cellWidth_, columns_);
    const auto [firstRow, lastRow] = span(inside.y, inside.y + inside.height, y0_, cellHeight_, rows_);
    for (int32_t row = firstRow; row <= lastRow; ++row) {
        for (int32_t column = firstColumn; column <= lastColumn; ++column) {
            const Box cell{double(x0_ + int64_t(column) * cellWidth_),
                           double(y0_ + int64_t(row) * cellHeight_), double(cellWidth_), double(cellHeight_)};
            const Box portion = IntersectBoxes(cell, box);
            // Testing before CellAt keeps untouched cells without a list, and Collect skips those.
            if (!IsThinBox(portion)) CellAt(column, row).push_back(portion);
        }
    }
}

void RegionGrid::Collect(std::vector<Box>& out) {
    // Rectangles are not joined across cells, so a box spanning two cells comes out as two that
    // share an edge. The lists keep their contents until Reset.
    for (std::unique_ptr<CellList>& cell : cells_) {
        if (!cell) continue;
        if (cell->size() > kMergeLimit) {
            // Past the limit, one box that may cover unchanged pixels replaces the sorting and
            // slicing of many small ones.
            const Box bounds = BoundingBox(cell->data(), cell->data() + cell->size());
            cell->assign(1, bounds);
        } else {
            MergeBands(*cell);
        }
        out.insert(out.end(), cell->begin(), cell->end());
    }
}

void RegionGrid::MergeBands(CellList& boxes) {
    std::sort(boxes.begin(), boxes.end(), [](const Box& a, const Box& b) { return a.y < b.y; });
    // Worked case: (0, 0, 10, 10) and (5, 5, 10, 10) give the edges 0, 5, 10 and 15. The slices
    // then merge into three bands: y 0 with x 0 to 10, y 5 with x 0 to 15, and y 10 with x 5 to
    // 15.
    edges_.clear();
    for (const Box& box : boxes) {
        if (IsThinBox(box)) continue;
        edges_.push_back(box.y);
        edges_.push_back(box.y + box.height);
    }
    std::sort(edges_.begin(), edges_.end());
    edges_.erase(std::unique(edges_.begin(), edges_.end()), edges_.end());

    // Every box cut at the edges inside it: slices of one row then share their top and height.
    slices_.clear();
    for (const Box& box : boxes) {
        if (IsThinBox(box)) continue;
        const double bottom = box.y + box.height;
        double top = box.y;
        // Starts at the first edge clearly below the top of the box, so its own top edge does not
        // cut an empty slice.
        auto edge =
            std::find_if(edges_.begin(), edges_.end(), [&box](double e) { return e - box.y >= kThinLimit; });
        for (; edge != edges_.end() && *edge <= bottom; ++edge) {
            const Box slice{box.x, top, box.width, *edge - top};
            if (!IsThinBox(slice)) slices_.push_back(slice);
            top = *edge;
        }
        // The bottom of the box is itself one of the edges, so this rest is normally empty.
        const Box rest{box.x, top, box.width, bottom - top};
        if (!IsThinBox(rest)) slices_.push_back(rest);
    }
    std::sort(slices_.begin(), slices_.end(), [](const Box& a, const Box& b) {
        return std::tie(a.y, a.x, a.height, a.width) < std::tie(b.y, b.x, b.height, b.width);
    });

    boxes.clear();
    size_t rowStart = 0;
    while (rowStart < slices_.size()) {
        size_t rowEnd = rowStart + 1;
        while (rowEnd < slices_.size() && slices_[rowEnd].y < slices_[rowStart].y + kRunTolerance) ++rowEnd;
        // Tops within the tolerance can still differ slightly, which would leave the row out of x
        // order; the run merge below needs it strictly left to right.
        std::sort(slices_.begin() + std::ptrdiff_t(rowStart), slices_.begin() + std::ptrdiff_t(rowEnd),
                  [](const Box& a, const Box& b) { return a.x < b.x; });
        const auto emit = [&boxes](const Box& head, double right) {
            if (std::fabs(right - head.x) > kThinLimit)
                boxes.push_back(Box{head.x, head.y, right - head.x, head.height});
        };
        Box head = slices_[rowStart];
        double right = head.x + head.width;
        for (size_t n = rowStart + 1; n < rowEnd; ++n) {
            const Box& slice = slices_[n];
            // Touching or overlapping slices extend the run: 0 to 10 and 10 to 20 become 0 to 20.
            // The maximum matters for a slice inside the run, as 5 to 10 within 0 to 30 must not
            // shorten it.
            if (slice.x <= right + kRunTolerance) {
                right = std::max(right, slice.x + slice.width);
            } else {
                emit(head, right);
                head = slice;
                right = slice.x + slice.width;
            }
        }
        // The loop emits a run only when a gap follows, so the last run of the row is written
        // here.
        emit(head, right);
        rowStart = rowEnd;
    }
}

} // namespace Lumaret::Implementation
