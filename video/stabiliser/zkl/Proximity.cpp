// The x-sorted proximity search: two binary searches bound the strip of width 2 x radius around the
// query, a distance test picks within it.
#include "video/stabiliser/zkl/Proximity.h"

#include <algorithm>

zkl_proximity_euclidean::zkl_proximity_euclidean(const std::vector<vgl_point_2d<float>>& points, float radius)
    : radius_(radius) {
    entries_.reserve(points.size());
    // The index is stored because the sort below loses the order of the caller's array.
    for (std::size_t i = 0; i < points.size(); ++i)
        entries_.push_back({points[i].x(), points[i].y(), int32_t(i)});
    std::sort(entries_.begin(), entries_.end(), [](const entry& a, const entry& b) { return a.x < b.x; });
}

void zkl_proximity_euclidean::query(const vgl_point_2d<float>& point, std::vector<int32_t>& indices) const {
    indices.clear();
    const float x = point.x(), y = point.y();
    const float lo = x - radius_, hi = x + radius_;
    const float r2 = radius_ * radius_;
    const auto first = std::lower_bound(entries_.begin(), entries_.end(), lo,
                                        [](const entry& e, float v) { return e.x < v; });
    // Searching from first keeps last from preceding it, so a strip without points gives an empty
    // loop.
    const auto last =
        std::upper_bound(first, entries_.end(), hi, [](float v, const entry& e) { return v < e.x; });
    for (auto it = first; it != last; ++it) {
        // The strip includes its ends but the distance test is strict: with radius 2 and a query
        // at x = 5, a point at x = 7 on the same y is scanned, then dropped as 4 < 4 fails.
        const double dx = double(it->x) - x, dy = double(it->y) - y;
        if (dx * dx + dy * dy < double(r2)) indices.push_back(it->index);
    }
}
