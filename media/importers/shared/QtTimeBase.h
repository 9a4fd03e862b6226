// How the QuickTime importer turns a movie's time scale and the durations of its first picture samples
// into the time base it reports: a scale of whole units per second and a frame duration in them.
#pragma once

#include <cstdint>
#include <vector>

namespace media {

// What the movie tells: its time scale, its number of tracks, whether it has a picture track, that
// track's media time scale and the durations (media units) of its first samples, at most 10.
struct QtTimeBaseInput {
    int32_t movieScale = 600;
    int32_t trackCount = 0;
    bool hasVideo = false;
    int32_t mediaScale = 600;
    std::vector<int32_t> sampleDurations;
};

struct QtTimeBase {
    int32_t scale = 0;         // the movie's time scale after normalisation
    int32_t frameDuration = 0; // in that scale; 0 for a still
    bool still = false;
    bool rateKnown = true; // false when every sample lasts 0 units: no rate can be had
};

// The movie takes the media's scale when it has the default 600; the frame duration is the average of
// the samples (the longest and shortest dropped from more than 3), converted to the movie's scale; a
// scale above 24,000 is brought to frames per second (30, 15 or 10 for 1,000,000 with 33,333, 66,666 or
// 100,000 units a frame), else to hundredths of frames per second with a duration of 100.
QtTimeBase NormaliseQtTimeBase(const QtTimeBaseInput& input);

// Whether the importer takes the time base: a known rate with 1 to 24,000 units a second.
inline bool QtTimeBaseSupported(const QtTimeBase& base) {
    return base.rateKnown && base.scale >= 1 && base.scale <= 24000;
}

} // namespace media
