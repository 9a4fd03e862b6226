// The block library of the effects' signal processing: cell arrays and channel buffers, the
// processor base over non-interleaved float channels, the processor that cuts blocks into bounded
// sub-blocks, the multichannel delay line and the delay line with its own output buffer.
#pragma once

#include <cstdint>

#include "audio/framework/VersionInfo.h"

namespace audio {

// A one-dimensional array of cells, zero-filled. Float cells hold samples; channel-pointer arrays
// use pointer cells. Storage that cannot be had leaves the array empty (null cells, size 0).
template <class Cell> class CCellArrayOf {
public:
    CCellArrayOf() = default;
    explicit CCellArrayOf(int count) { resize(count); }
    ~CCellArrayOf() { free(); }
    CCellArrayOf(const CCellArrayOf&) = delete;
    CCellArrayOf& operator=(const CCellArrayOf&) = delete;

    // Releases the old cells, then takes count zeroed ones (none for a count below 1).
    void resize(int count);
    void free();
    // Sets every cell when there are cells.
    void fill(Cell value);

    Cell* cells = nullptr;
    int size = 0;
};

using CCellArray = CCellArrayOf<float>;
using CDoubleArray = CCellArrayOf<double>;
using CChannelPointers = CCellArrayOf<float*>;
using CBuffer = CCellArray;

// A two-dimensional buffer: one row of numCols samples per channel, read through rows directly.
// Storage that cannot be had leaves no row table and zero sizes.
template <class Sample> class CChannelBufferOf {
public:
    CChannelBufferOf() = default;
    CChannelBufferOf(int numRows, int numCols) { resize(numRows, numCols); }
    ~CChannelBufferOf() { release(); }
    CChannelBufferOf(const CChannelBufferOf&) = delete;
    CChannelBufferOf& operator=(const CChannelBufferOf&) = delete;

    // Releases every row and the table, then takes zeroed ones.
    void resize(int numRows, int numCols);
    // Sets every sample when there is storage.
    void fill(Sample value);

    Sample** rows = nullptr;
    int numRows = 0;
    int numCols = 0;

private:
    void release();
};

using CChannelBuffer = CChannelBufferOf<float>;
using CDoubleBuffer = CChannelBufferOf<double>;
using CBuffer2D = CChannelBuffer;

// A row table held by the caller: channels zero-filled buffers of frames samples. On a failed
// allocation everything taken is released, *table is null and the answer is 0 (else 1).
int AllocChannelBuffers(float*** table, int channels, int frames);
// Frees each row, then the table; a null table does nothing.
void FreeChannelBuffers(float** table, int channels);
inline int allocateChannelBuffers(float*** table, int channels, int frames) {
    return AllocChannelBuffers(table, channels, frames);
}
inline void freeChannelBuffers(float** table, int channels) {
    FreeChannelBuffers(table, channels);
}

// Copies frames samples of every channel from src[c] + srcOffset to dst[c] + dstOffset, the kit's way
// (last sample first); MoveChannels is safe for overlapping channels. Frames 0 does nothing.
void CopyChannels(int channels, float** src, int srcOffset, float** dst, int dstOffset, int frames);
void MoveChannels(int channels, float** src, int srcOffset, float** dst, int dstOffset, int frames);

// Base of the block processors. A block is one pointer per channel and a frame count; the single-
// frame forms take one interleaved frame. Every form ends in process(in, out, frames).
class CAudioProcessor {
public:
    CAudioProcessor(int numInputs, int numOutputs, int blockSize, float floatSetting);
    virtual ~CAudioProcessor() = default;
    CAudioProcessor(const CAudioProcessor&) = delete;
    CAudioProcessor& operator=(const CAudioProcessor&) = delete;

    virtual void processFrame(float* in, float* out);
    virtual void processFrameInPlace(float* frame) { processFrame(frame, frame); }
    virtual void process(float** in, float** out) { process(in, out, blockSize); }
    virtual void processInPlace(float** io) { process(io, io, blockSize); }
    // Does nothing here.
    virtual void process(float** in, float** out, int frames);
    virtual void processInPlace(float** io, int frames) { process(io, io, frames); }
    virtual void processAt(float** in, int inOffset, float** out, int outOffset, int frames);
    virtual int getLatency() { return 0; }
    virtual void reset() {}

    int numInputs;
    int numOutputs;
    float floatSetting;
    int blockSize;
    CChannelPointers inputPointers;
    CChannelPointers outputPointers;
};

// Cuts every call into consecutive pieces of at most blockSize frames (the last shorter), views into
// the caller's channels, and hands them to processSubBlock in order. Nothing is copied or buffered.
class CBlockedProcessor : public CAudioProcessor {
public:
    CBlockedProcessor(int numInputs, int blockSize, int numOutputs);

    using CAudioProcessor::process;
    void process(float** in, float** out, int frames) override;
    // The piece routine; nothing here.
    virtual void processSubBlock(float** in, float** out, int frames);

    CChannelPointers subInputs;
    CChannelPointers subOutputs;
};

// Delays every channel by delay frames (0 to maxDelay) through a ring of 2 x maxDelay frames; a new
// line delays by maxDelay. Correct in place and for any frame count.
class CDelayLine : public CAudioProcessor {
public:
    CDelayLine(int channels, int maxDelay);

    using CAudioProcessor::process;
    void processFrame(float* in, float* out) override;
    void process(float** in, float** out, int frames) override;
    int getLatency() override { return delay; }
    // Silences the ring; positions stay.
    void reset() override;
    // Moves the read position delay frames behind the write position and silences the ring. A delay
    // outside 0 to maxDelay is clamped into it.
    virtual void setDelay(int frames);
    // Ring access with wrap: frames samples of each channel from src[c] + srcOffset into the ring
    // at the write position, or from the ring at the read position to dst[c] + dstOffset.
    virtual void writeBlock(float** src, int srcOffset, int frames);
    virtual void readBlock(float** dst, int dstOffset, int frames);

    int length;
    int readIndex;
    int writeIndex;
    int delay;
    CChannelBuffer ring;

private:
    int maxDelay_;
};

// A delay line that writes either into the caller's outputs or into its own buffer delayed (channels
// x workFrames), from which the caller reads. Frame counts above workFrames into delayed are cut
// to workFrames.
class CDelayLineProcessor : public CDelayLine {
public:
    CDelayLineProcessor(int channels, int maxDelay, int workFrames);

    using CDelayLine::process;
    void process(float** in, float** out, int frames) override;
    void setOutputToCaller(bool toCaller) { outputToCaller = toCaller; }

    CChannelBuffer delayed;
    int channelCount;
    bool outputToCaller = false;
};

// The block library's version record and its check (the framework's standard library stamp).
using CLibraryVersion = VersionStamp;
inline bool isLibraryVersion(const CLibraryVersion& version) {
    return menthira::isStampEqual(version);
}

} // namespace audio
