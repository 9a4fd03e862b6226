// The editing state's alignment and distribution: one coordinate of many bounding boxes set at once
// (the objects of one text chain in chain order, so that each line lands where the ones before it
// left it), objects sorted by a coordinate, and objects spread evenly by coordinate or by gap.
#include <algorithm>
#include <tuple>

#include "title/editing/LayoutStateEdit.h"
#include "title/editing/NavigationReading.h"

namespace Lumaret::Implementation {

namespace {

struct AlignmentTarget {
    uint16_t id = 0;
    uint32_t chain = 0;
    double value = 0;
};

bool TargetBefore(const AlignmentTarget& a, const AlignmentTarget& b) {
    return std::tie(a.chain, a.id) < std::tie(b.chain, b.id);
}

using TargetRun = std::vector<AlignmentTarget>::const_iterator;

// A run of one chain, sorted by id: the chain's objects in chain order, each that has a target in the run.
void SetChainAlignment(LayoutStateEdit& state, int32_t mode, TargetRun run, TargetRun end) {
    std::vector<uint16_t> chained;
    state.GetChainObjects(run->chain, &chained);
    for (const uint16_t id : chained) {
        const AlignmentTarget key{id, run->chain, 0};
        const auto found = std::lower_bound(run, end, key, TargetBefore);
        if (found != end && found->id == id) state.SetAlignmentCoordinate(mode, id, found->value);
    }
}

} // namespace

bool LayoutStateEdit::SetAlignmentCoordinates(int32_t mode, const std::vector<uint16_t>& ids,
                                              const std::vector<double>& values) {
    const WriteLock lock(Document());
    if (!lock.IsLocked() || ids.size() != values.size()) return false;
    std::vector<AlignmentTarget> targets;
    targets.reserve(ids.size());
    for (size_t i = 0; i < ids.size(); ++i) targets.push_back({ids[i], GetChainOfObject(ids[i]), values[i]});
    std::sort(targets.begin(), targets.end(), TargetBefore);
    for (auto run = targets.cbegin(); run != targets.cend();) {
        auto end = run + 1;
        if (run->chain != 0)
            while (end != targets.cend() && end->chain == run->chain) ++end;
        if (end - run == 1)
            SetAlignmentCoordinate(mode, run->id, run->value);
        else
            SetChainAlignment(*this, mode, run, end);
        run = end;
    }
    return true;
}

bool LayoutStateEdit::AlignObjects(double value, int32_t mode, const std::vector<uint16_t>& ids) {
    return SetAlignmentCoordinates(mode, ids, std::vector<double>(ids.size(), value));
}

bool LayoutStateEdit::SortByAlignmentCoordinate(int32_t mode, std::vector<uint16_t>* ids) {
    const ReadLock lock(Document());
    if (!lock.IsLocked()) return false;
    // Each coordinate read once; the sort compares the values.
    std::vector<std::pair<double, uint16_t>> keyed;
    keyed.reserve(ids->size());
    for (const uint16_t id : *ids) keyed.emplace_back(GetAlignmentCoordinate(mode, id), id);
    std::sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (size_t i = 0; i < keyed.size(); ++i) (*ids)[i] = keyed[i].second;
    return true;
}

bool LayoutStateEdit::DistributeObjects(uint16_t first, uint16_t last, int32_t mode,
                                        const std::vector<uint16_t>& ids) {
    const WriteLock lock(Document());
    if (!lock.IsLocked() || ids.empty()) return false;
    const double low = GetAlignmentCoordinate(mode, first);
    const double high = GetAlignmentCoordinate(mode, last);
    DistributeCoordinates(low, high - low, mode, ids);
    return true;
}

void LayoutStateEdit::DistributeCoordinates(double start, double span, int32_t mode,
                                            const std::vector<uint16_t>& ids) {
    const size_t n = ids.size();
    const double step = n > 1 ? span / double(n - 1) : 0;
    std::vector<double> values;
    values.reserve(n);
    double value = start;
    for (size_t i = 0; i < n; ++i) {
        values.push_back(value);
        value += step;
    }
    SetAlignmentCoordinates(mode, ids, values);
}

bool LayoutStateEdit::DistributeGaps(uint16_t first, uint16_t last, bool horizontal,
                                     const std::vector<uint16_t>& ids) {
    const WriteLock lock(Document());
    if (!lock.IsLocked() || ids.empty()) return false;
    const int32_t startMode = horizontal ? kAlignLeft : kAlignTop;
    const int32_t endMode = horizontal ? kAlignRight : kAlignBottom;
    const double start = GetAlignmentCoordinate(startMode, first);
    const double end = GetAlignmentCoordinate(endMode, last);
    DistributeGapsBy(start, end - start, startMode, ids, horizontal);
    return true;
}

double LayoutStateEdit::SumOfSides(const std::vector<uint16_t>& ids, bool horizontal) {
    double total = 0;
    for (const uint16_t id : ids) {
        Lumaret::Box box;
        if (GetObjectBounds(id, &box)) total += horizontal ? box.width : box.height;
    }
    return total;
}

double LayoutStateEdit::SumOfWidths(const std::vector<uint16_t>& ids) {
    return SumOfSides(ids, true);
}

double LayoutStateEdit::SumOfHeights(const std::vector<uint16_t>& ids) {
    return SumOfSides(ids, false);
}

void LayoutStateEdit::DistributeGapsBy(double start, double span, int32_t mode,
                                       const std::vector<uint16_t>& ids, bool horizontal) {
    const size_t n = ids.size();
    if (n == 0) return;
    const double gap = n > 1 ? (span - SumOfSides(ids, horizontal)) / double(n - 1) : 0;
    std::vector<double> values;
    values.reserve(n);
    double value = start;
    for (size_t i = 0; i < n; ++i) {
        values.push_back(value);
        Lumaret::Box box;
        const double side = GetObjectBounds(ids[i], &box) ? (horizontal ? box.width : box.height) : 0;
        value += side + gap;
    }
    SetAlignmentCoordinates(mode, ids, values);
}

void LayoutStateEdit::DistributeHorizontalGaps(double start, double span, int32_t mode,
                                               const std::vector<uint16_t>& ids) {
    DistributeGapsBy(start, span, mode, ids, true);
}

void LayoutStateEdit::DistributeVerticalGaps(double start, double span, int32_t mode,
                                             const std::vector<uint16_t>& ids) {
    DistributeGapsBy(start, span, mode, ids, false);
}

} // namespace Lumaret::Implementation
