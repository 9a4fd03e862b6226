// The QuickTime report's duration grouping, fractions of a second and quality words, against the cases
// the importer's report must show.
#include "media/importers/shared/QtFrameRates.h"

#include <gtest/gtest.h>

namespace media {
namespace {

// `count` durations of one value, then the extra ones.
std::vector<int32_t> Many(int32_t duration, size_t count, std::vector<int32_t> extra) {
    // Round brackets pick the constructor that makes `count` copies. The extras go behind them, so
    // Many(24, 1000, {48}) gives 1001 entries with the 48 last.
    std::vector<int32_t> durations(count, duration);
    durations.insert(durations.end(), extra.begin(), extra.end());
    return durations;
}

TEST(QtFrameRates, GroupsDurationsIntoTheRatesTheReportLists) {
    struct Case {
        const char* name;
        std::vector<int32_t> durations;
        int32_t scale;
        std::vector<std::pair<int32_t, int64_t>> groups;
    };
    // Neighbours join within 15 % of the common duration: 114 and 86 lie 14 off 100 and join it,
    // 116 and 84 lie 16 off and stay apart. The pair 19 and 21 becomes 20 only at scale 600; at
    // 2400 it still merges, but under 19. One doubled frame is absorbed beside 1000 plain ones and
    // listed beside 999.
    const Case cases[] = {
        {"19 and 21 at 600", {19, 21, 19, 21, 19, 21}, 600, {{20, 6}}},
        {"20 and 21 at 600", {20, 20, 21, 20, 20, 21}, 600, {{20, 6}}},
        {"19 and 21 elsewhere stay", {19, 21, 19, 21}, 2400, {{19, 4}}},
        {"within 15 %", {100, 100, 100, 114, 86}, 2500, {{100, 5}}},
        {"beyond 15 %", {100, 100, 100, 116, 84}, 2500, {{84, 1}, {100, 3}, {116, 1}}},
        {"a rare doubled frame", Many(24, 1000, {48}), 600, {{24, 1001}}},
        {"a doubled frame just too often", Many(24, 999, {48}), 600, {{24, 999}, {48, 1}}},
        {"a doubled frame too often", {24, 24, 48}, 600, {{24, 2}, {48, 1}}},
        {"29.97 at 2997", {100, 100, 100}, 2997, {{100, 3}}},
    };
    for (const Case& c : cases) {
        std::vector<std::pair<int32_t, int64_t>> got;
        // The groups are compared as an ordered list, so they must also come out by rising
        // duration, as 84, 100, 116 do.
        for (const auto& g : GroupQtDurations(c.durations, c.scale)) got.emplace_back(g.duration, g.count);
        EXPECT_EQ(got, c.groups) << c.name;
    }
}

TEST(QtFrameRates, WritesDurationsAsFractionsOfASecond) {
    struct Case {
        int32_t duration, scale;
        int64_t numerator, denominator;
    };
    const Case cases[] = {
        {100, 2997, 100, 2997}, // left for "29.97" over 100 / 100
        {24, 600, 1, 25},       // by 24
        {20, 600, 1, 30},       // by 20
        {600, 600, 1, 1},       // whole seconds
        {1200, 600, 2, 1},      {1001, 30000, 1001, 30000}, {512, 12800, 1, 25}, {40, 1000, 1, 25},
    };
    for (const Case& c : cases) {
        const QtFraction f = QtDurationFraction(c.duration, c.scale);
        // Both terms are checked, since 24/600 has the right value but is not the reduced 1/25.
        EXPECT_EQ(f.numerator, c.numerator) << c.duration << "/" << c.scale;
        EXPECT_EQ(f.denominator, c.denominator) << c.duration << "/" << c.scale;
    }
}

TEST(QtFrameRates, WordsAndNumbersQualities) {
    struct Case {
        int32_t quality, word, number;
    };
    // The rows sit on both sides of each step between words: 127 and 128, 383 and 384, 639 and
    // 640, 795 and 796. The number runs on across a step, 249 then 250, instead of starting over.
    // Input outside 0 to 1023 is held at the ends: 2000 answers as 1023 does, and -5 as 0 does.
    const Case cases[] = {{0, 1, 100},   {127, 1, 149},  {128, 2, 150}, {383, 2, 249}, {384, 3, 250},
                          {639, 3, 349}, {640, 4, 350},  {795, 4, 410}, {796, 5, 411}, {1023, 5, 500},
                          {512, 3, 300}, {2000, 5, 500}, {-5, 1, 100}};
    for (const Case& c : cases) {
        EXPECT_EQ(QtQualityWord(c.quality), c.word) << c.quality;
        EXPECT_EQ(QtQualityNumber(c.quality), c.number) << c.quality;
    }
}

} // namespace
} // namespace media
