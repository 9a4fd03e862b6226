// How the QuickTime importer's report groups a movie's picture sample durations into the frame rates it
// lists, writes a duration as a fraction of a second, and words a compression quality.
#pragma once

#include <cstdint>
#include <vector>

namespace media {

struct QtDurationCount {
    int32_t duration = 0;
    int64_t count = 0;
};

// The durations counted per value (at scale 600, 19 and 21 count as 20); then the most frequent one
// takes in every duration within 15 % of it and every one whose half (rounded down) is it and whose
// count is at most a thousandth of its own; sorted by duration.
std::vector<QtDurationCount> GroupQtDurations(const std::vector<int32_t>& durations, int32_t scale);

// A duration of the scale as a fraction of a second: both divided by 20, or else by 24, when both
// allow it, then by every common factor from 2 to 29; scale 2997 is left as it is.
struct QtFraction {
    int64_t numerator = 0;
    int64_t denominator = 1;
};
QtFraction QtDurationFraction(int32_t duration, int32_t scale);

// A quality of 0 to 1023: its word (1 to 5 of the report's quality words) and its number a = q x 400 /
// 1023 + 100, which the report writes as a / 100 with two decimals (1.00 to 5.00).
int32_t QtQualityWord(int32_t quality);
int32_t QtQualityNumber(int32_t quality);

} // namespace media
