// Byte-order conversion of interleaved little-endian WAV samples into the big-endian sample layout
// of DVD-Video linear PCM, in place or from one byte stream to another.
#pragma once

#include <cstdint>

class rt_stream;

// A unit is two sample frames: 4 bytes for 16-bit mono, 8 for 16-bit stereo, 12 for 24-bit stereo.
class PCMSwapper {
public:
    // Checks in this order and raises the first failure as a DVD error: a rate other than 48000 or
    // 44100 Hz (-26203), bits other than 16 or 24 (-26202), one channel with 24 bits or grouped set
    // (-1, no text), channels other than 1 or 2 (-26204). The rate is not kept.
    PCMSwapper(int32_t sampleRate, int32_t bits, int32_t channels, bool grouped);
    virtual ~PCMSwapper();

    // Bytes per unit.
    int32_t GetUnitSize() const noexcept { return unitSize_; }

    // Converts units whole units of buf in place and answers how many it converted; buf holds at
    // least units x GetUnitSize() bytes.
    int32_t SwapUnits(uint8_t* buf, int32_t units) const noexcept;

    // Moves up to count whole units from input to output, converting them; answers the units done
    // (0 for a count <= 0). Stops when the input holds less than one unit, leaving that tail unread.
    // A failing read raises its code, a short read -26207 ("Error reading wav data"); a failing write
    // raises its code, a short write -26206 ("Error writing wav data"). Units written before a
    // failure stay in the output.
    int64_t Copy(rt_stream* input, rt_stream* output, int64_t count) const;

private:
    int32_t bits_;
    int32_t unitSize_; // 2 x bits x channels / 8
};
