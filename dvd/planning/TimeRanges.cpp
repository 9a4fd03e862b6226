// Time ranges of the compilation planning and their intersection.
#include "dvd/planning/TimeRanges.h"

#include <algorithm>

// Tests, intersects and rounds times with plain integer arithmetic, where the inclusion flags
// decide whether an end point counts.
bool TimeRangeContains(const TimeRange& range, int64_t point) noexcept {
    const bool afterStart = point > range.start || (point == range.start && range.startIncluded);
    const bool beforeEnd = point < range.end || (point == range.end && range.endIncluded);
    return afterStart && beforeEnd;
}

void IntersectTimeRanges(TimeRange* out, const TimeRange& a, const TimeRange& b) noexcept {
    TimeRange result;
    result.start = std::max(a.start, b.start);
    result.end = std::min(a.end, b.end);
    // Each end is tested against both ranges: 0 to 10 without its end, met with 5 to 10 inclusive,
    // gives 5 to 10 without its end.
    result.startIncluded = TimeRangeContains(a, result.start) && TimeRangeContains(b, result.start);
    result.endIncluded = TimeRangeContains(a, result.end) && TimeRangeContains(b, result.end);
    *out = result;
}

bool IsTimeRangeEmpty(const TimeRange& range) noexcept {
    if (range.start > range.end) return true;
    return range.start == range.end && !(range.startIncluded && range.endIncluded);
}

int64_t FloorTo90kHz(int64_t time) noexcept {
    int64_t q = time / 300;
    // Division truncates towards zero, so -1 gives 0 and must step down to -1, hence -300; -300
    // itself has no remainder and stays.
    if (time % 300 != 0 && time < 0) --q;
    return q * 300;
}
