// The adornments' own queries of the editing state, each under the edited layout's read lock.
#include "title/editing/tools/AdornmentQueries.h"

#include <algorithm>
#include <cmath>

#include "title/editing/NavigationReading.h"

namespace Lumaret::Implementation {

bool GetOverflowPosition(LayoutStateNavigation* state, uint16_t id, Point* out) {
    if (state == nullptr || out == nullptr) return false;
    const NavigationReading reading(state->GetNavigationLayout());
    double point[2] = {0, 0};
    if (reading.Handle() == nullptr || LDGetChainOverflowPoint(reading.Handle(), id, point) == 0)
        return false;
    if (!std::isfinite(point[0]) || !std::isfinite(point[1])) return false;
    *out = {point[0], point[1]};
    return true;
}

bool GetOutlinePoints(LayoutStateNavigation* state, uint16_t id, std::vector<Point>* points, double scaleX,
                      double scaleY) {
    if (state == nullptr || points == nullptr) return false;
    points->clear();
    if (!std::isfinite(scaleX) || !std::isfinite(scaleY) || scaleX == 0 || scaleY == 0) return false;
    const NavigationReading reading(state->GetNavigationLayout());
    if (reading.Handle() == nullptr) return false;
    uint32_t count = 0;
    if (LDGetPathOutlinePoints(reading.Handle(), id, scaleX, scaleY, kOutlineTolerance, nullptr, &count) ==
            0 ||
        count == 0 || count > kMaximumOutlinePoints)
        return false;
    std::vector<double> values(size_t(count) * 2);
    uint32_t written = count;
    if (LDGetPathOutlinePoints(reading.Handle(), id, scaleX, scaleY, kOutlineTolerance, values.data(),
                               &written) == 0)
        return false;
    // The library answers how many it wrote; never more than the buffer holds.
    written = std::min(written, count);
    points->reserve(written);
    for (uint32_t i = 0; i < written; ++i) points->push_back({values[2 * i], values[2 * i + 1]});
    return !points->empty();
}

bool GetSelectedChain(LayoutStateSelection* selection, uint32_t* chain, uint16_t* previous, uint16_t* next) {
    if (selection == nullptr) return false;
    const ReadLock lock(selection->GetNavigationLayout());
    std::vector<uint16_t> texts;
    if (!lock.IsLocked() || !selection->GetSelectedTextObjects(&texts)) return false;
    for (const uint16_t id : texts) {
        const uint32_t key = selection->GetChainOfObject(id);
        if (key == 0) continue;
        std::vector<uint16_t> objects;
        if (!selection->GetChainObjects(key, &objects)) continue;
        const auto at = std::find(objects.begin(), objects.end(), id);
        if (at == objects.end()) continue;
        *chain = key;
        *previous = at != objects.begin() ? *(at - 1) : 0;
        *next = at + 1 != objects.end() ? *(at + 1) : 0;
        return true;
    }
    return false;
}

} // namespace Lumaret::Implementation
