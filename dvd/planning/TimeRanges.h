// Time ranges of the compilation planning and their intersection.
#pragma once

#include <cstdint>

// A range of times on one clock (the unit is the caller's: 27 MHz ticks for stream timelines). Each
// end is either part of the range or only bounds it.
struct TimeRange {
    int64_t start = 0;
    int64_t end = 0;
    bool startIncluded = true;
    bool endIncluded = true;
};

// True when `point` lies in `range`, with the ends counted as the range's flags say.
bool TimeRangeContains(const TimeRange& range, int64_t point) noexcept;

// The intersection of `a` and `b` into *out: the later start and the earlier end, each end counted
// as included only when the point lies in both ranges. Disjoint ranges give a start after the end,
// or equal ends not both included (see IsTimeRangeEmpty). `out` may be `&a` or `&b`.
void IntersectTimeRanges(TimeRange* out, const TimeRange& a, const TimeRange& b) noexcept;

// True when no point lies in the range: the start after the end, or start equal to end without both
// ends included.
bool IsTimeRangeEmpty(const TimeRange& range) noexcept;

// The largest multiple of 300 ticks (one 90 kHz tick of a 27 MHz clock) not above `time`: rounds
// towards minus infinity, so a negative time off the grid goes to the earlier tick.
int64_t FloorTo90kHz(int64_t time) noexcept;
