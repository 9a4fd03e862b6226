// The pitch shifter's support library: a chained zeroed memory arena for the engine's work buffers,
// vector and channel functions on float blocks, fixed windows (also stretched to another length) and
// a splicer that joins two signals with a linear crossfade.
#pragma once

#include <new>

namespace audio {

// What the arena throws when it cannot get memory; nothing handed out before is touched.
struct CArenaExhausted : std::bad_alloc {
    const char* what() const noexcept override { return "pitch arena: out of memory"; }
};

// Sizes a user passes when everything it carves should fit in the first block: the bytes of count
// elements plus the 7 an 8-byte aligned start may skip, and for a row table the rows plus the table.
int AlignedBytes(int count, int elementSize);
int AlignedBytes2D(int elementSize, int rows, int columns);
inline int AlignedFloats(int count) {
    return AlignedBytes(count, 4);
}
inline int AlignedFloats2D(int rows, int columns) {
    return AlignedBytes2D(4, rows, columns);
}

// One block of a chain. The first block belongs to its user; later blocks are appended when a request
// finds no room and are owned by the block before them. Nothing is freed singly: destroying the first
// block frees the whole chain (external memory is never freed).
class CArena {
public:
    // Uses external when it is given and holds at least size bytes (size bytes zeroed); otherwise owns
    // size + 32 zeroed bytes. Throws CArenaExhausted when memory cannot be had or size is negative.
    CArena(int size, void* external = nullptr, int externalSize = 0);
    ~CArena();
    CArena(const CArena&) = delete;
    CArena& operator=(const CArena&) = delete;

    void* external;
    unsigned char* memory;
    int used;
    int capacity;
    CArena* next;
};

// Hands out bytes from the first block of the chain with room, appending a block of exactly that size
// when none has; throws CArenaExhausted when no block can be made.
void* ArenaAlloc(CArena* arena, int bytes);
// The same with the start rounded up to a multiple of 8; an appended block gets AlignedBytes(count,
// elementSize).
void* ArenaAllocAligned(CArena* arena, int elementSize, int count);
inline float* ArenaAllocFloats(CArena* arena, int count) {
    return static_cast<float*>(ArenaAllocAligned(arena, 4, count));
}
// A table of rows pointers, then each row of columns elements, all 8-byte aligned.
void** ArenaAlloc2D(CArena* arena, int elementSize, int rows, int columns);
inline float** ArenaAllocFloat2D(CArena* arena, int rows, int columns) {
    return reinterpret_cast<float**>(ArenaAlloc2D(arena, 4, rows, columns));
}

// Vector and channel functions. Channel arguments are arrays of channel pointers, offsets count frames;
// counts of 0 or below do nothing.
void VecCopy(const float* src, float* dst, int n); // overlap-safe
void VecZero(float* buf, int n);
void AddChannels(int channels, float** a, int aOffset, float** b, int bOffset, float** out, int outOffset,
                 int n);
void ZeroChannels(int channels, float** buf, int offset, int n);
// One mono row from the channels: one channel is copied (nothing when out is its data), two are
// averaged, more are summed (into channel 0 itself when out is its data) and scaled by 1 / channels.
void MixDown(int channels, float** in, int inOffset, float* out, int n);
// out[c][outOffset + i] = values[i] * in[c][inOffset + i] for i < n.
void WindowMultiply(int channels, const float* values, int n, float** in, int inOffset, float** out,
                    int outOffset);
// Weights frames samples with the length-value window stretched over them, end points kept: the first
// frame takes values[0], the last values[length - 1], those between interpolate linearly at positions
// stepped by (length - 1) / (frames - 1).
void WindowStretch(int channels, const float* values, int length, float** in, int inOffset, float** out,
                   int outOffset, int frames);
// out = x + g (y - x), g = 1 on the first frame and lowered by 1/n after every frame: the output
// starts at y and moves linearly toward x.
void Crossfade(int channels, float** x, int xOffset, float** y, int yOffset, float** out, int outOffset,
               int n);

// A fixed window of length values. The arena is zeroed when made, so the value after the last one
// reads as 0. Derived windows only fill values differently.
class CWindow {
public:
    CWindow(int channels, int length, void* external = nullptr, int externalSize = 0);
    virtual ~CWindow();
    CWindow(const CWindow&) = delete;
    CWindow& operator=(const CWindow&) = delete;

    // block[i] *= values[i] for i < length.
    virtual void applyInPlace(float* block);
    // The window stretched over frames samples, stored as doubles; the zero after the last value is
    // the far end of the last interpolation.
    virtual void applyStretchedToDouble(float** in, int inOffset, double** out, int outOffset, int frames);
    virtual void applyToDouble(float** in, int inOffset, double** out, int outOffset);
    // WindowStretch with the whole window.
    virtual void applyStretched(float** in, int inOffset, float** out, int outOffset, int frames);
    virtual void apply(float** in, int inOffset, float** out, int outOffset);
    virtual void apply(float** in, float** out);
    virtual void applyInPlace(float** io);
    // WindowStretch with the first length / 2 values, and with the length / 2 values from length / 2.
    virtual void applyStretchedFirstHalf(float** in, int inOffset, float** out, int outOffset, int frames);
    virtual void applyStretchedSecondHalf(float** in, int inOffset, float** out, int outOffset, int frames);

    int channels;
    CArena* arena;
    float* values;
    int length;
};

// 0.54 - 0.46 cos(2 pi i / N).
class CHammingWindow : public CWindow {
public:
    CHammingWindow(int channels, int length, void* external = nullptr, int externalSize = 0);
};

// leadZeros zeros, a periodic Hann of M = N - leadZeros - tailZeros points, tailZeros zeros.
class CHannWindow : public CWindow {
public:
    CHannWindow(int channels, int length, int leadZeros, int tailZeros, void* external = nullptr,
                int externalSize = 0);
};

// 0.5 - 0.5625 cos(2 pi i / N) + 0.0625 cos(6 pi i / N).
class CCosine3Window : public CWindow {
public:
    CCosine3Window(int channels, int length, void* external = nullptr, int externalSize = 0);
};

// Joins previous to next: headFrames copied from previous, fadeFrames crossfading from previous to
// next, the rest copied from next.
class CSplicer {
public:
    CSplicer(int channels, int headFrames, int fadeFrames, int extra);

    void splice(float** next, int nextOffset, float** previous, int previousOffset, float** out,
                int outOffset, int frames) const;

    int channels;
    int headFrames;
    int fadeFrames;
    int extra; // kept for its callers; the splice does not read it
};

} // namespace audio
