// The question a time value asks of the object it was read from: PAL or NTSC, and in which timecode mode.
#pragma once

#include <cstdint>

// Implemented by the video-parameter editors of the stream schemas; MovieSeconds reads it when it
// is built from seconds and such an object.
class HasVideoRate {
public:
    HasVideoRate() = default;
    HasVideoRate(const HasVideoRate&) = default;
    HasVideoRate& operator=(const HasVideoRate&) = default;
    virtual ~HasVideoRate() = default;

    // True for PAL (25 frames, 50 fields per second), false for NTSC.
    virtual bool IsPALRate() = 0;
    // The timecode mode (TCMode) the times of the object were read in; 0 when none.
    virtual uint32_t GetTCMode() { return 0; }
};
