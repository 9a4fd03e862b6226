// Region decomposition: the edges of every region cut the plane into cells, each cell collects the
// plans of the regions over it, and equal neighbours along the inner axis merge again.
#include "title/glyphs/render/Region.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <utility>

namespace glyphs {

void SortUnique(std::vector<int32_t>& v) {
    std::sort(v.begin(), v.end());
    v.erase(std::unique(v.begin(), v.end()), v.end());
}

int32_t FloorInt(double v) {
    const double f = std::floor(v);
    return std::isfinite(f) && std::fabs(f) < 1073741824.0 ? int32_t(f) : 0;
}

namespace {

// The axis the outer loop runs over: x in column-major order, y in row-major order.
struct Axis {
    bool columns;
    int32_t Lead(const CRegion& r) const { return columns ? r.x : r.y; }
    int32_t Extent(const CRegion& r) const { return columns ? r.width : r.height; }
    int32_t Cross(const CRegion& r) const { return columns ? r.y : r.x; }
    int32_t CrossExtent(const CRegion& r) const { return columns ? r.height : r.width; }
};

} // namespace

bool Overlaps(const CRegion& a, const ClipRect& b) {
    return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}

void IntersectRegion(CRegion& region, const ClipRect& clip) {
    const int32_t x = std::max(region.x, clip.x), y = std::max(region.y, clip.y);
    region.width = std::min(region.x + region.width, clip.x + clip.width) - x;
    region.height = std::min(region.y + region.height, clip.y + clip.height) - y;
    region.x = x;
    region.y = y;
}

void DecomposeRegions(std::vector<CRegion>& regions, const ClipRect& clip) {
    std::erase_if(regions, [&](const CRegion& r) { return !Overlaps(r, clip); });
    for (CRegion& r : regions)
        if (!r.planIndexes.empty()) IntersectRegion(r, clip);
    std::vector<int32_t> columns, rows;
    for (const CRegion& r : regions) {
        if (r.planIndexes.empty()) continue;
        columns.push_back(r.x);
        columns.push_back(r.x + r.width);
        rows.push_back(r.y);
        rows.push_back(r.y + r.height);
    }
    SortUnique(columns);
    SortUnique(rows);
    const Axis axis{columns.size() >= rows.size()};
    std::vector<CRegion> cells;
    const std::vector<int32_t>& outer = axis.columns ? columns : rows;
    const std::vector<int32_t>& inner = axis.columns ? rows : columns;
    if (outer.size() >= 2 && inner.size() >= 2) {
        cells.reserve((outer.size() - 1) * (inner.size() - 1));
        for (size_t i = 0; i + 1 < outer.size(); ++i)
            for (size_t j = 0; j + 1 < inner.size(); ++j) {
                CRegion c;
                const int32_t o = outer[i], oe = outer[i + 1] - outer[i];
                const int32_t n = inner[j], ne = inner[j + 1] - inner[j];
                if (axis.columns) {
                    c.x = o, c.width = oe, c.y = n, c.height = ne;
                } else {
                    c.y = o, c.height = oe, c.x = n, c.width = ne;
                }
                cells.push_back(std::move(c));
            }
        // Every region gives its plans to the cells it overlaps (each starting before the region ends
        // and ending after it starts, on both axes): a range of edges found by search on each axis. A
        // cell's plans are sorted and their repeats dropped once, after the last region, so that a cell
        // under many regions costs what its plans do.
        const size_t across = inner.size() - 1;
        const auto range = [](const std::vector<int32_t>& edges, int32_t start, int32_t end) {
            const size_t first = size_t(std::upper_bound(edges.begin(), edges.end(), start) - edges.begin());
            const size_t last = size_t(std::lower_bound(edges.begin(), edges.end(), end) - edges.begin());
            return std::pair<size_t, size_t>{first > 0 ? first - 1 : 0, std::min(last, edges.size() - 1)};
        };
        for (const CRegion& r : regions) {
            if (r.planIndexes.empty()) continue;
            const auto [i0, i1] = range(outer, axis.Lead(r), axis.Lead(r) + axis.Extent(r));
            const auto [j0, j1] = range(inner, axis.Cross(r), axis.Cross(r) + axis.CrossExtent(r));
            for (size_t i = i0; i < i1; ++i)
                for (size_t j = j0; j < j1; ++j) {
                    std::vector<int32_t>& plans = cells[i * across + j].planIndexes;
                    plans.insert(plans.end(), r.planIndexes.begin(), r.planIndexes.end());
                }
        }
        for (CRegion& cell : cells) SortUnique(cell.planIndexes);
    }
    std::vector<CRegion> out;
    CRegion accumulated;
    for (CRegion& cell : cells) {
        if (!axis.columns && cell.planIndexes.empty()) continue;
        const bool joins = !accumulated.planIndexes.empty() && accumulated.planIndexes == cell.planIndexes &&
                           (axis.columns ? cell.x == accumulated.x && cell.width == accumulated.width &&
                                               cell.y == accumulated.y + accumulated.height
                                         : cell.y == accumulated.y && cell.height == accumulated.height &&
                                               cell.x == accumulated.x + accumulated.width);
        if (joins) {
            (axis.columns ? accumulated.height : accumulated.width) +=
                axis.columns ? cell.height : cell.width;
            continue;
        }
        if (!accumulated.planIndexes.empty()) out.push_back(std::move(accumulated));
        accumulated = std::move(cell);
    }
    if (!accumulated.planIndexes.empty()) out.push_back(std::move(accumulated));
    regions = std::move(out);
}

} // namespace glyphs
