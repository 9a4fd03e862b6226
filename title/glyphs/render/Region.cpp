// Region decomposition: the edges of every region cut the plane into cells, each cell collects the
// plans of the regions over it, and equal neighbours along the inner axis merge again.
#include "title/glyphs/render/Region.h"

#include <algorithm>
#include <cmath>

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

bool RegionsOverlap(const CRegion& a, const CRegion& b) {
    return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}

// The axis the outer loop runs over: x in column-major order, y in row-major order.
struct Axis {
    bool columns;
    int32_t Lead(const CRegion& r) const { return columns ? r.x : r.y; }
    int32_t Extent(const CRegion& r) const { return columns ? r.width : r.height; }
    int32_t Cross(const CRegion& r) const { return columns ? r.y : r.x; }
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
    std::sort(regions.begin(), regions.end(), [&](const CRegion& a, const CRegion& b) {
        return axis.Lead(a) != axis.Lead(b) ? axis.Lead(a) < axis.Lead(b) : axis.Cross(a) < axis.Cross(b);
    });
    std::vector<CRegion> cells;
    if (columns.size() >= 2 && rows.size() >= 2) {
        const std::vector<int32_t>& outer = axis.columns ? columns : rows;
        const std::vector<int32_t>& inner = axis.columns ? rows : columns;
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
    }
    // Every region gives its plans to the cells it overlaps; the cells of its lead range lie between
    // a cursor that only moves forward and the first cell at or beyond its trailing edge.
    size_t cursor = 0;
    for (const CRegion& r : regions) {
        if (r.planIndexes.empty()) continue;
        while (cursor < cells.size() && axis.Lead(cells[cursor]) + axis.Extent(cells[cursor]) < axis.Lead(r))
            ++cursor;
        const int32_t trailing = axis.Lead(r) + axis.Extent(r);
        const auto endCell = std::partition_point(cells.begin() + std::ptrdiff_t(cursor), cells.end(),
                                                  [&](const CRegion& c) { return axis.Lead(c) < trailing; });
        for (auto c = cells.begin() + std::ptrdiff_t(cursor); c != endCell; ++c) {
            if (!RegionsOverlap(*c, r)) continue;
            c->planIndexes.insert(c->planIndexes.end(), r.planIndexes.begin(), r.planIndexes.end());
            SortUnique(c->planIndexes);
        }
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
