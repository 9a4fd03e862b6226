// Cell arrays, channel buffers, channel copies and the block processors.
#include "audio/framework/BlockProcessors.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "outside/spl/Nsp.h"

namespace audio {

// Provides the sample storage and the processors that work on it. The containers own plain arrays
// taken without exceptions and fall back to an empty state. The processors pass blocks on as
// pointer views into the caller's channels, kept in per-object arrays that are rewritten on each
// call, so a view holds just for that call. The delay line keeps its past input in a ring whose
// read index trails the write index by the delay, and its block form sends through the ring just
// the frames that must wait for a later call.
template <class Cell> void CCellArrayOf<Cell>::resize(int count) {
    free();
    if (count < 1) return;
    cells = new (std::nothrow) Cell[static_cast<size_t>(count)]();
    // The size is set only once there is storage, so loops bounded by size skip a failed array
    // instead of following a null pointer.
    if (cells != nullptr) size = count;
}

template <class Cell> void CCellArrayOf<Cell>::free() {
    delete[] cells;
    cells = nullptr;
    size = 0;
}

template <class Cell> void CCellArrayOf<Cell>::fill(Cell value) {
    if (cells != nullptr) std::fill(cells, cells + size, value);
}

// The member bodies are in this source file, so other files can link only with the cell types
// instantiated here.
template class CCellArrayOf<float>;
template class CCellArrayOf<double>;
template class CCellArrayOf<float*>;

template <class Sample> void CChannelBufferOf<Sample>::release() {
    if (rows != nullptr) {
        for (int r = 0; r < numRows; ++r) delete[] rows[r];
        delete[] rows;
    }
    rows = nullptr;
    numRows = 0;
    numCols = 0;
}

template <class Sample> void CChannelBufferOf<Sample>::resize(int newRows, int newCols) {
    release();
    if (newRows < 1 || newCols < 0) return;
    rows = new (std::nothrow) Sample*[static_cast<size_t>(newRows)]();
    if (rows == nullptr) return;
    // The sizes are set before the rows are taken because release counts on numRows. The table
    // starts zeroed, so when row 1 of 3 fails, row 0 is freed and the null entries after it are
    // harmless to delete.
    numRows = newRows;
    numCols = newCols;
    for (int r = 0; r < newRows; ++r) {
        rows[r] = new (std::nothrow) Sample[static_cast<size_t>(newCols)]();
        if (rows[r] == nullptr) {
            release();
            return;
        }
    }
}

template <class Sample> void CChannelBufferOf<Sample>::fill(Sample value) {
    if (rows == nullptr) return;
    for (int r = 0; r < numRows; ++r) std::fill(rows[r], rows[r] + numCols, value);
}

template class CChannelBufferOf<float>;
template class CChannelBufferOf<double>;

int AllocChannelBuffers(float*** table, int channels, int frames) {
    *table = nullptr;
    if (channels < 1 || frames < 0) return 0;
    float** rows = new (std::nothrow) float*[static_cast<size_t>(channels)]();
    if (rows == nullptr) return 0;
    for (int c = 0; c < channels; ++c) {
        rows[c] = new (std::nothrow) float[static_cast<size_t>(frames)]();
        if (rows[c] == nullptr) {
            // Just the first c rows exist here: a failure at c = 2 frees rows 0 and 1, then the
            // table.
            FreeChannelBuffers(rows, c);
            return 0;
        }
    }
    *table = rows;
    return 1;
}

void FreeChannelBuffers(float** table, int channels) {
    if (table == nullptr) return;
    for (int c = 0; c < channels; ++c) delete[] table[c];
    delete[] table;
}

void CopyChannels(int channels, float** src, int srcOffset, float** dst, int dstOffset, int frames) {
    if (frames == 0) return;
    for (int c = 0; c < channels; ++c) spl::nspsbCopy(src[c] + srcOffset, dst[c] + dstOffset, frames);
}

void MoveChannels(int channels, float** src, int srcOffset, float** dst, int dstOffset, int frames) {
    // A negative count would turn into a huge size_t length for memmove, so it is turned away
    // together with 0.
    if (frames <= 0) return;
    for (int c = 0; c < channels; ++c)
        std::memmove(dst[c] + dstOffset, src[c] + srcOffset, static_cast<size_t>(frames) * sizeof(float));
}

CAudioProcessor::CAudioProcessor(int inputs, int outputs, int frames, float setting)
    : numInputs(inputs), numOutputs(outputs), floatSetting(setting), blockSize(frames), inputPointers(inputs),
      outputPointers(outputs) {}

// Treats an interleaved frame as a block of length 1: for two channels the pointers are in + 0 and
// in + 1.
void CAudioProcessor::processFrame(float* in, float* out) {
    for (int c = 0; c < inputPointers.size; ++c) inputPointers.cells[c] = in + c;
    for (int c = 0; c < outputPointers.size; ++c) outputPointers.cells[c] = out + c;
    process(inputPointers.cells, outputPointers.cells, 1);
}

void CAudioProcessor::process(float**, float**, int) {}

void CAudioProcessor::processAt(float** in, int inOffset, float** out, int outOffset, int frames) {
    for (int c = 0; c < inputPointers.size; ++c) inputPointers.cells[c] = in[c] + inOffset;
    for (int c = 0; c < outputPointers.size; ++c) outputPointers.cells[c] = out[c] + outOffset;
    process(inputPointers.cells, outputPointers.cells, frames);
}

CBlockedProcessor::CBlockedProcessor(int inputs, int frames, int outputs)
    : CAudioProcessor(inputs, outputs, frames, -1.0f), subInputs(inputs), subOutputs(outputs) {}

void CBlockedProcessor::process(float** in, float** out, int frames) {
    // A block size below 1 is taken as 1, so that the loop always advances.
    const int piece = std::max(blockSize, 1);
    // With 10 frames and a block size of 4 the pieces start at 0, 4 and 8 and hold 4, 4 and 2
    // frames. The pointers are worked out afresh from in and out each time, so a piece routine
    // that changes its pointer array does not shift the next piece.
    for (int start = 0; start < frames;) {
        for (int c = 0; c < subInputs.size; ++c) subInputs.cells[c] = in[c] + start;
        for (int c = 0; c < subOutputs.size; ++c) subOutputs.cells[c] = out[c] + start;
        const int n = std::min(frames - start, piece);
        processSubBlock(subInputs.cells, subOutputs.cells, n);
        start += n;
    }
}

void CBlockedProcessor::processSubBlock(float**, float**, int) {}

// A maxDelay of 100 gives a ring of 200 with write at 100 and read at 0. A maxDelay of 0 still
// gets a length of 2, so the modulo by length stays valid.
CDelayLine::CDelayLine(int channels, int maxDelay)
    : CAudioProcessor(channels, channels, maxDelay, -1.0f), length(2 * std::max(maxDelay, 1)), readIndex(0),
      writeIndex(std::max(maxDelay, 0)), delay(std::max(maxDelay, 0)), ring(channels, length),
      maxDelay_(std::max(maxDelay, 0)) {}

void CDelayLine::processFrame(float* in, float* out) {
    for (int c = 0; c < ring.numRows; ++c) {
        // Writing before reading lets a delay of 0 return the current sample, and in may be the
        // same frame as out.
        ring.rows[c][writeIndex] = in[c];
        out[c] = ring.rows[c][readIndex];
    }
    writeIndex = (writeIndex + 1) % length;
    readIndex = (readIndex + 1) % length;
}

void CDelayLine::process(float** in, float** out, int frames) {
    if (frames <= 0) return;
    // With a delay of 3 and 5 frames, m is 3: input 2 to 4 goes into the ring, input 0 and 1 moves
    // to output 3 and 4, and output 0 to 2 comes from the ring. As m is at most delay, unread and
    // new frames together fit in 2 x maxDelay.
    const int m = std::min(frames, delay);
    // The input's tail goes into the ring before the move can overwrite it in place.
    writeBlock(in, frames - m, m);
    if (frames > m) MoveChannels(ring.numRows, in, 0, out, m, frames - m);
    // The read comes last: in place, the head of out is still the input that the move had to shift
    // first.
    readBlock(out, 0, m);
}

void CDelayLine::reset() {
    ring.fill(0.0f);
}

void CDelayLine::setDelay(int frames) {
    delay = std::clamp(frames, 0, maxDelay_);
    // Adding length keeps the sum from going negative: length 200, write 30 and delay 50 give 180.
    readIndex = (writeIndex + length - delay) % length;
    // Without this the frames between the new read position and the write position would play old
    // audio.
    reset();
}

void CDelayLine::writeBlock(float** src, int srcOffset, int frames) {
    while (frames > 0) {
        // A run stops at the ring's end and goes on from 0: 30 frames at index 190 of 200 are
        // copied as 10 and then 20.
        const int k = std::min(frames, length - writeIndex);
        CopyChannels(ring.numRows, src, srcOffset, ring.rows, writeIndex, k);
        writeIndex = (writeIndex + k) % length;
        frames -= k;
        srcOffset += k;
    }
}

void CDelayLine::readBlock(float** dst, int dstOffset, int frames) {
    while (frames > 0) {
        const int k = std::min(frames, length - readIndex);
        CopyChannels(ring.numRows, ring.rows, readIndex, dst, dstOffset, k);
        readIndex = (readIndex + k) % length;
        frames -= k;
        dstOffset += k;
    }
}

CDelayLineProcessor::CDelayLineProcessor(int channels, int maxDelay, int workFrames)
    : CDelayLine(channels, maxDelay), delayed(channels, workFrames), channelCount(channels) {}

void CDelayLineProcessor::process(float** in, float** out, int frames) {
    if (outputToCaller) {
        CDelayLine::process(in, out, frames);
        return;
    }
    // If the buffer could not be had, numCols is 0 and the call returns without touching the ring.
    CDelayLine::process(in, delayed.rows, std::min(frames, delayed.numCols));
}

} // namespace audio
