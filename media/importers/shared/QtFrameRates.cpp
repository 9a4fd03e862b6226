// The QuickTime importer report's frame-rate grouping, duration fractions and quality words.
#include "media/importers/shared/QtFrameRates.h"

#include <algorithm>
#include <map>

namespace media {

namespace {

constexpr int32_t kDefaultScale = 600;
constexpr int32_t kNtscScale = 2997;

} // namespace

std::vector<QtDurationCount> GroupQtDurations(const std::vector<int32_t>& durations, int32_t scale) {
    std::map<int32_t, int64_t> counts;
    for (int32_t d : durations) {
        // 29.97 frames a second at 600 units alternate 20 and 21 or 19 and 21: one rate.
        if (scale == kDefaultScale && (d == 19 || d == 21)) d = 20;
        ++counts[d];
    }
    std::vector<QtDurationCount> groups;
    for (const auto& [duration, count] : counts) groups.push_back({duration, count});
    if (groups.empty()) return groups;
    const auto most = std::max_element(groups.begin(), groups.end(),
                                       [](const auto& a, const auto& b) { return a.count < b.count; });
    const QtDurationCount main = *most;
    QtDurationCount merged = main;
    std::vector<QtDurationCount> rest;
    for (const QtDurationCount& g : groups) {
        if (g.duration == main.duration) continue;
        const int64_t difference = g.duration > main.duration ? int64_t(g.duration) - main.duration
                                                              : int64_t(main.duration) - g.duration;
        const bool near = difference * 100 <= int64_t(main.duration) * 15;
        const bool doubled = g.duration / 2 == main.duration && g.count * 1000 <= main.count;
        if (near || doubled)
            merged.count += g.count;
        else
            rest.push_back(g);
    }
    rest.push_back(merged);
    std::sort(rest.begin(), rest.end(), [](const auto& a, const auto& b) { return a.duration < b.duration; });
    return rest;
}

QtFraction QtDurationFraction(int32_t duration, int32_t scale) {
    QtFraction f{duration, scale};
    if (scale == kNtscScale) return f;
    if (f.numerator % 20 == 0 && f.denominator % 20 == 0) {
        f.numerator /= 20;
        f.denominator /= 20;
    } else if (f.numerator % 24 == 0 && f.denominator % 24 == 0) {
        f.numerator /= 24;
        f.denominator /= 24;
    }
    for (int64_t factor = 2; factor <= 29; ++factor) {
        while (f.numerator % factor == 0 && f.denominator % factor == 0 && f.denominator > 0) {
            f.numerator /= factor;
            f.denominator /= factor;
        }
    }
    return f;
}

int32_t QtQualityWord(int32_t quality) {
    if (quality <= 127) return 1;
    if (quality <= 383) return 2;
    if (quality <= 639) return 3;
    if (quality <= 795) return 4;
    return 5;
}

int32_t QtQualityNumber(int32_t quality) {
    return int32_t(int64_t(std::clamp(quality, 0, 1023)) * 400 / 1023 + 100);
}

} // namespace media
