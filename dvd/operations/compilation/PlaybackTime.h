// Playback time of the 27 MHz clock: hours, minutes, seconds and frames, and its BCD form as stored
// in DVD-Video program-chain records.
#pragma once

#include <cstdint>

// Video types of a program chain: 1 = 25 frames per second (1,080,000 ticks a frame), 2 = 29.97 Hz
// counted with 30 frame numbers a second and no dropped numbers (900,900 ticks a frame).
inline constexpr int32_t kVideoType25 = 1;
inline constexpr int32_t kVideoType30 = 2;

struct PlaybackTime {
    uint16_t hours = 0;
    uint16_t minutes = 0;
    uint16_t seconds = 0;
    uint16_t frames = 0;
};

// Splits ticks of the 27 MHz clock into whole frames of the video type, then into hours, minutes,
// seconds and frames (partial frames are dropped). Any other video type throws KV_X 'DVer' -1
// "Unknown video type in TimeStamp Calculation".
void CalcPlaybackTime(uint64_t ticks, int32_t videoType, PlaybackTime& time);

// Refuses, before a writer stores its split as BCD digits, a time (ticks of the 27 MHz clock) of 100
// hours or more as the video type counts them: KV_X 'DVer' -1, as no two-digit hours hold it. Call it
// after CalcPlaybackTime, which rejects an unknown type.
void CheckPlaybackTimeFits(uint64_t ticks, int32_t videoType);

// The playback time packed as BCD, most significant first: tens and units of hours, of minutes, of
// seconds, then the frame-rate bits (01 for type 1, 11 otherwise) in bits 7-6 and tens and units of
// frames. A time of 100 hours or more is refused (CheckPlaybackTimeFits).
uint32_t EncodePlaybackTimeBCD(uint64_t ticks, int32_t videoType);
