// The record of one picture (or the summary of one group of pictures) that video streams hand out,
// and the conversions between fields, seconds and 27 MHz ticks that video streams share.
#pragma once

#include <cstdint>

// One picture, or one group of pictures summarised, as a video stream's navigation reports it.
// A plain value: a stream keeps its records itself and hands out a pointer that stays valid until
// the next navigation call on the same stream object.
struct VideoAccessUnit {
    // Stream class code of the producing stream.
    uint32_t classType = 0;
    // Seconds from the start of the stream to the display of the picture (a group: of its first
    // picture in display order).
    double presentationTime = 0.0;
    // Display duration in seconds (a group: its video duration).
    double duration = 0.0;
    // Bytes of the picture with the headers in front of it (a group: of the whole group).
    uint32_t size = 0;
    // Byte position in the stream's data; kUnknownPosition when the producer does not know it.
    uint64_t bytePosition = 0;
    // A second position word; kUnknownPosition when the producer has none.
    uint64_t secondPosition = 0;
    // Non-zero: a GOP header precedes this picture.
    uint8_t hasGOPHeader = 0;
    // Bytes from the start of the access unit to its GOP header; 0 without one.
    uint32_t gopHeaderOffset = 0;
    // Non-zero: a sequence end code follows this picture.
    uint8_t sequenceEndFollows = 0;
    // Bytes of sequence, GOP and other headers in front of the picture header.
    uint32_t headerBytes = 0;
    uint32_t temporalReference = 0;
    // picture_coding_type: 1 I, 2 P, 3 B.
    uint32_t codingType = 0;
    // picture_structure - 1: 0 top field, 1 bottom field, 2 frame picture.
    uint32_t pictureStructure = 0;
    uint8_t topFieldFirst = 0;
    uint8_t repeatFirstField = 0;

    // The position value of a producer that does not know the position (0xDEADBEEF in both halves).
    static constexpr uint64_t kUnknownPosition = 0xDEADBEEFDEADBEEFull;
};

// Video format codes of the video streams: 525-line (NTSC) timing, 625-line (PAL) timing, and the
// cache value before the first query. Any other format is refused by the streams.
inline constexpr uint32_t kVideoFormatNTSC = 0;
inline constexpr uint32_t kVideoFormatPAL = 1;
inline constexpr uint32_t kVideoFormatUndetermined = 4;

// The video format of a stream's StreamInfo "TVSystem": 1 is PAL, 2 NTSC; any other value raises -19007
// "MPEGVideoStream does not have proper video op format".
uint32_t VideoFormatOfTVSystem(int64_t tvSystem);

// Ticks of the 27 MHz system clock per second.
inline constexpr int64_t kTicksPerSecond = 27000000;

// Seconds of one video field: 1001/60000 for NTSC, 1/50 for PAL, 0 for any other format.
double FieldDuration(uint32_t videoFormat) noexcept;
// count x the field duration of the format (0 for an unknown format).
double FieldsToSeconds(int64_t count, uint32_t videoFormat) noexcept;
// seconds / field duration, rounded to the nearest integer, for NTSC and PAL; 0 for any other
// format, and for a time that is not a number or lies beyond the 64-bit range.
int64_t SecondsToFields(double seconds, uint32_t videoFormat) noexcept;
// A signed count of 27 MHz ticks in seconds.
double TicksToSeconds(int64_t ticks) noexcept;
