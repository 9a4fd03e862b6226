// The QuickTime importer's time-base normalisation.
#include "media/importers/shared/QtTimeBase.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace media {

namespace {

constexpr int32_t kDefaultMovieScale = 600;
constexpr int32_t kMicroseconds = 1000000;
constexpr int32_t kMostScale = 24000;

// A duration from one scale to another, truncated as the movie toolbox converts.
int32_t Convert(int64_t value, int32_t from, int32_t to) {
    // The product is formed in 64 bits before the division. A source scale of 0 or less gives 0,
    // which the caller reports as an unknown rate.
    return from > 0 ? int32_t(value * to / from) : 0;
}

} // namespace

QtTimeBase NormaliseQtTimeBase(const QtTimeBaseInput& input) {
    QtTimeBase base;
    int32_t scale = input.movieScale;
    if (input.hasVideo && input.mediaScale != scale && scale == kDefaultMovieScale) scale = input.mediaScale;

    int32_t duration = 1;
    if (input.hasVideo) {
        std::vector<int32_t> samples(input.sampleDurations.begin(),
                                     input.sampleDurations.begin() +
                                         std::min<size_t>(input.sampleDurations.size(), 10));
        if (samples.size() < 2) {
            const int32_t v = scale < kDefaultMovieScale ? 1 : 100;
            const bool oneTrack = input.trackCount == 1;
            const bool notBelowShortest = !samples.empty() && v >= samples.front();
            // A lone sample no longer than v in a one-track movie is a still: at scale 600, a
            // sample of 100 gives 0 and one of 200 gives 100. With no samples at all the duration
            // is v.
            duration = oneTrack && notBelowShortest ? 0 : v;
        } else {
            // Sorting puts the extremes at the ends; starting from at least 4 leaves at least 2 to
            // average.
            if (samples.size() > 3) {
                std::sort(samples.begin(), samples.end());
                samples.erase(samples.begin());
                samples.pop_back();
            }
            const int64_t sum = std::accumulate(samples.begin(), samples.end(), int64_t{0});
            int64_t average = sum / int64_t(samples.size());
            if (average == 0) {
                // Samples of no length give no frame rate.
                base.rateKnown = false;
                base.scale = scale;
                return base;
            }
            // An average of over a second per frame is replaced by a short nominal duration.
            if (samples.size() > 1 && average > input.mediaScale)
                average = input.mediaScale <= kDefaultMovieScale ? 1 : 100;
            duration =
                input.mediaScale != scale ? Convert(average, input.mediaScale, scale) : int32_t(average);
            // Truncation can reach 0: 1 unit at 30,000 is 0 at 1,000, while 1,001 units give 33.
            // It must return here, or the test below would take that 0 for a still.
            if (duration <= 0) {
                base.rateKnown = false;
                base.scale = scale;
                return base;
            }
        }
    }

    if (duration == 0) {
        base.scale = scale;
        base.still = true;
        return base;
    }
    if (scale > kMostScale) {
        if (scale == kMicroseconds && (duration == 33333 || duration == 66666 || duration == 100000)) {
            scale = duration == 33333 ? 30 : duration == 66666 ? 15 : 10;
            duration = 1;
        } else {
            // Scale 30,000 with 1,001 units gives 2,997 over 100, or 29.97 frames a second. Above
            // 240 frames a second the new scale still exceeds 24,000, and QtTimeBaseSupported
            // refuses it.
            const double rate =
                scale == kMicroseconds ? 100000000.0 / duration : double(scale) * 100.0 / duration;
            scale = int32_t(std::lround(rate));
            duration = 100;
        }
    }
    base.scale = scale;
    base.frameDuration = duration;
    return base;
}

} // namespace media
