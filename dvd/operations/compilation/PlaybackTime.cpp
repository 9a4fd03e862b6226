// Playback time of the 27 MHz clock and its BCD form.
#include "dvd/operations/compilation/PlaybackTime.h"

#include "dvd/ifo/BitEngine.h"
#include "dvd/tree/diagnostics/KV_X.h"

void CalcPlaybackTime(uint64_t ticks, int32_t videoType, PlaybackTime& time) {
    uint32_t rate = 0;
    int64_t frameTicks = 0;
    if (videoType == kVideoType25) {
        rate = 25;
        frameTicks = 1080000;
    } else if (videoType == kVideoType30) {
        rate = 30;
        frameTicks = 900900;
    } else {
        ThrowDVDErrMsg(-1, "Unknown video type in TimeStamp Calculation");
    }
    // Whole frames as a signed division, kept to 32 bits.
    uint32_t n = uint32_t(int64_t(ticks) / frameTicks);
    time.hours = uint16_t(n / (3600 * rate));
    n -= uint32_t(time.hours) * rate * 3600;
    time.minutes = uint16_t(n / (60 * rate));
    n -= uint32_t(time.minutes) * rate * 60;
    time.seconds = uint16_t(n / rate);
    time.frames = uint16_t(n - uint32_t(time.seconds) * rate);
}

void CheckPlaybackTimeFits(uint64_t ticks, int32_t videoType) {
    // Whole frames counted as the split counts them (30 numbers a second at 29.97 Hz): 100 hours of
    // them or more have no two-digit hours, and past 32 bits the split would wrap to a small time.
    const uint64_t rate = videoType == kVideoType25 ? 25 : 30;
    const uint64_t frameTicks = videoType == kVideoType25 ? 1080000 : 900900;
    if (ticks / frameTicks >= 100 * 3600 * rate)
        ThrowDVDErrMsg(-1, "A playback time of 100 hours or more has no two-digit BCD hours");
}

uint32_t EncodePlaybackTimeBCD(uint64_t ticks, int32_t videoType) {
    PlaybackTime time;
    CalcPlaybackTime(ticks, videoType, time);
    CheckPlaybackTimeFits(ticks, videoType);
    const uint32_t rateBits = videoType == kVideoType25 ? 0x1 : 0x3;
    return uint32_t(ToTwoDigitBCD(time.hours, "A playback time's hours")) << 24 |
           uint32_t(ToTwoDigitBCD(time.minutes, "A playback time's minutes")) << 16 |
           uint32_t(ToTwoDigitBCD(time.seconds, "A playback time's seconds")) << 8 | (rateBits << 6) |
           (uint32_t(time.frames / 10) << 4) | uint32_t(time.frames % 10);
}
