// The QuickTime importer's time base from a movie's scales and first sample durations.
#include "media/importers/shared/QtTimeBase.h"

#include <gtest/gtest.h>

namespace {

struct Case {
    const char* what;
    // Filled by position: the movie's scale, the number of tracks, whether there is a picture
    // track, the media's scale, and the first sample durations in media units.
    media::QtTimeBaseInput input;
    int32_t scale;
    int32_t frameDuration;
    bool still;
};

std::vector<int32_t> Repeat(int32_t duration, size_t count) {
    return std::vector<int32_t>(count, duration);
}

TEST(QtTimeBase, NormalisesScalesAndAveragesDurations) {
    // With more than three samples the longest and the shortest are left out, so {1, 1, 1, 9}
    // averages 1, while {20, 20, 80} averages 120 / 3 = 40. One media unit at 25 becomes 1000 / 25
    // = 40 movie units. A lone sample of 50 at 600 is a still with duration 0 only when its track
    // is the only one; 3000, five seconds, gets 100 instead.
    const Case cases[] = {
        {"microseconds at 33,333 a frame", {600, 2, true, 1000000, Repeat(33333, 10)}, 30, 1, false},
        {"microseconds at 66,666 a frame", {600, 1, true, 1000000, Repeat(66666, 5)}, 15, 1, false},
        {"microseconds at 40,000 a frame", {600, 1, true, 1000000, Repeat(40000, 10)}, 2500, 100, false},
        {"29.97 in hundredths kept", {2997, 1, true, 2997, Repeat(100, 10)}, 2997, 100, false},
        {"30000/1001 brought to hundredths", {600, 2, true, 30000, Repeat(1001, 10)}, 2997, 100, false},
        {"25 at 600", {600, 1, true, 600, Repeat(24, 10)}, 600, 24, false},
        {"19 and 21 average 20", {600, 2, true, 600, {19, 21, 19, 21, 19, 21}}, 600, 20, false},
        {"longest and shortest dropped above 3", {25, 1, true, 25, {1, 1, 1, 9}}, 25, 1, false},
        {"three samples all counted", {600, 1, true, 600, {20, 20, 80}}, 600, 40, false},
        {"only the first 10 samples",
         {25, 1, true, 25, {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 100, 100, 100}},
         25,
         1,
         false},
        {"media units converted to the movie's", {1000, 1, true, 25, Repeat(1, 10)}, 1000, 40, false},
        {"no picture track", {600, 1, false, 0, {}}, 600, 1, false},
        {"one short sample of the only track", {600, 1, true, 600, {50}}, 600, 0, true},
        {"one long sample of the only track", {600, 1, true, 600, {3000}}, 600, 100, false},
        {"one short sample beside another track", {600, 2, true, 600, {50}}, 600, 100, false},
        {"one sample below scale 600", {30, 2, true, 30, {5}}, 30, 1, false},
    };
    for (const Case& c : cases) {
        const media::QtTimeBase base = media::NormaliseQtTimeBase(c.input);
        EXPECT_EQ(base.scale, c.scale) << c.what;
        EXPECT_EQ(base.frameDuration, c.frameDuration) << c.what;
        EXPECT_EQ(base.still, c.still) << c.what;
        // The rate counts as known even for the still and for the movie without a picture track.
        EXPECT_TRUE(base.rateKnown) << c.what;
    }
}

TEST(QtTimeBase, SamplesOfNoLengthGiveNoRate) {
    // Averaging would divide by 0 in the rate step: the movie is refused as an unsupported rate.
    const media::QtTimeBase base = media::NormaliseQtTimeBase({600, 1, true, 600, Repeat(0, 6)});
    // An unknown rate must also fail the support check, which the importer's refusal rests on.
    EXPECT_FALSE(base.rateKnown);
    EXPECT_FALSE(media::QtTimeBaseSupported(base));
    EXPECT_TRUE(media::QtTimeBaseSupported(media::NormaliseQtTimeBase({600, 1, true, 600, Repeat(20, 6)})));
    // Durations that are not zero can be refused too: one unit at 48,000 is 48,000 pictures a
    // second, against 30 in the line above.
    EXPECT_FALSE(media::QtTimeBaseSupported(media::NormaliseQtTimeBase({600, 1, true, 48000, Repeat(1, 6)})));
}

} // namespace
