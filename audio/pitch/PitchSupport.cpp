// The support library's arena, channel functions, windows and splicer.
#include "audio/pitch/PitchSupport.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "audio/framework/BlockProcessors.h"

namespace audio {

namespace {

constexpr double kTwoPi = 6.28318530718;
// Headroom added to each heap block. checkedSize keeps this much free below the int maximum, so
// size + kSpareBytes cannot overflow later.
constexpr int kSpareBytes = 32;

// a * b + c, refused when it leaves the int range the arena counts in.
int checkedSize(long long a, long long b, long long c) {
    // Each factor is tested by itself, because two negative ones would multiply to a plausible
    // positive size.
    if (a < 0 || b < 0 || c < 0) throw CArenaExhausted();
    const long long bytes = a * b + c;
    if (bytes > std::numeric_limits<int>::max() - kSpareBytes) throw CArenaExhausted();
    return static_cast<int>(bytes);
}

// The offset of the first 8-byte aligned address at or after memory + used.
int alignedOffset(const CArena& block) {
    // The address is rounded up, not the offset, since external memory may begin at any byte. With
    // used at 0 and memory at an address 3 past a multiple of 8, the result is 5.
    const auto start = reinterpret_cast<std::uintptr_t>(block.memory + block.used);
    const std::uintptr_t aligned = (start + 7) & ~static_cast<std::uintptr_t>(7);
    return static_cast<int>(aligned - reinterpret_cast<std::uintptr_t>(block.memory));
}

} // namespace

// The 7 extra bytes cover the worst padding alignedOffset can insert, so 1024 floats ask for 4103
// bytes.
int AlignedBytes(int count, int elementSize) {
    return checkedSize(count, elementSize, 7);
}

// Each row carries its own 7 bytes of padding because ArenaAlloc2D aligns every row separately.
// Two rows of 1024 floats need 2 * 4103 for the rows plus 2 * 8 + 7 for the table, 8229 bytes.
int AlignedBytes2D(int elementSize, int rows, int columns) {
    // The row table holds pointers of this machine (8 bytes), not 4.
    return checkedSize(rows, AlignedBytes(elementSize, columns),
                       AlignedBytes(rows, static_cast<int>(sizeof(void*))));
}

CArena::CArena(int size, void* externalMemory, int externalSize)
    : external(externalMemory), memory(nullptr), used(0), capacity(0), next(nullptr) {
    if (size < 0) throw CArenaExhausted();
    // External memory is taken only when it holds the whole size; if it is too small, the arena
    // falls back to the heap without an error.
    if (externalMemory != nullptr && externalSize >= size) {
        memory = static_cast<unsigned char*>(externalMemory);
        capacity = externalSize;
        // Only the first size bytes are cleared, while capacity spans all of externalSize, so
        // memory handed out beyond size still holds whatever the caller left there.
        std::memset(memory, 0, static_cast<size_t>(size));
        return;
    }
    // A null external marks the block as owned, which is what the destructor tests before freeing
    // memory.
    external = nullptr;
    // Repeated here because ArenaAlloc passes its byte count straight in, without checkedSize.
    if (size > std::numeric_limits<int>::max() - kSpareBytes) throw CArenaExhausted();
    memory = static_cast<unsigned char*>(std::calloc(static_cast<size_t>(size) + kSpareBytes, 1));
    if (memory == nullptr) throw CArenaExhausted();
    capacity = size + kSpareBytes;
}

CArena::~CArena() {
    // The chain is freed from its end, without recursion over its length.
    while (next != nullptr) {
        CArena* block = next;
        next = block->next;
        // Unlinking first leaves the deleted block with an empty chain, so its own destructor does
        // not walk or free the blocks still held here.
        block->next = nullptr;
        delete block;
    }
    if (external == nullptr) std::free(memory);
}

// First fit along the chain, with no alignment: the start is wherever the block's last allocation
// ended. Single allocations are never given back; they live until the arena is destroyed. The
// arena pointer must not be null.
void* ArenaAlloc(CArena* arena, int bytes) {
    if (bytes < 0) throw CArenaExhausted();
    CArena* last = arena;
    for (CArena* block = arena; block != nullptr; block = block->next) {
        if (static_cast<long long>(block->used) + bytes <= block->capacity) {
            void* start = block->memory + block->used;
            block->used += bytes;
            return start;
        }
        last = block;
    }
    // If the constructor throws, last->next is still null and the chain is unchanged. On success
    // the block's spare bytes remain open to later small requests.
    last->next = new CArena(bytes);
    last->next->used = bytes;
    return last->next->memory;
}

// Like ArenaAlloc, but the padding is counted as used. In a block with an aligned base and used at
// 5, two floats start at offset 8 and leave used at 16.
void* ArenaAllocAligned(CArena* arena, int elementSize, int count) {
    const int bytes = checkedSize(count, elementSize, 0);
    CArena* last = arena;
    for (CArena* block = arena; block != nullptr; block = block->next) {
        const int offset = alignedOffset(*block);
        if (static_cast<long long>(offset) + bytes <= block->capacity) {
            block->used = offset + bytes;
            return block->memory + offset;
        }
        last = block;
    }
    // AlignedBytes includes the padding, so the aligned start needs no second capacity check.
    last->next = new CArena(AlignedBytes(count, elementSize));
    CArena* block = last->next;
    const int offset = alignedOffset(*block);
    block->used = offset + bytes;
    return block->memory + offset;
}

// The table and each row are placed independently, so rows may land in different blocks; reach
// them through the table, never by stepping from one row to the next.
void** ArenaAlloc2D(CArena* arena, int elementSize, int rows, int columns) {
    auto** table = static_cast<void**>(ArenaAllocAligned(arena, static_cast<int>(sizeof(void*)), rows));
    for (int r = 0; r < rows; ++r) table[r] = ArenaAllocAligned(arena, elementSize, columns);
    return table;
}

// memmove allows the ranges to overlap. A count of zero or less touches neither pointer.
void VecCopy(const float* src, float* dst, int n) {
    if (n > 0) std::memmove(dst, src, static_cast<size_t>(n) * sizeof(float));
}

void VecZero(float* buf, int n) {
    if (n > 0) std::memset(buf, 0, static_cast<size_t>(n) * sizeof(float));
}

void AddChannels(int channels, float** a, int aOffset, float** b, int bOffset, float** out, int outOffset,
                 int n) {
    for (int c = 0; c < channels; ++c)
        for (int i = 0; i < n; ++i) out[c][outOffset + i] = a[c][aOffset + i] + b[c][bOffset + i];
}

void ZeroChannels(int channels, float** buf, int offset, int n) {
    for (int c = 0; c < channels; ++c) VecZero(buf[c] + offset, n);
}

// Averages the channels into one. With one or two channels out may be an input channel itself, but
// with three or more it must not share memory with channels 1 and up, which are read after out has
// been overwritten with channel 0.
void MixDown(int channels, float** in, int inOffset, float* out, int n) {
    if (channels <= 0 || n <= 0) return;
    if (channels == 1) {
        if (out != in[0] + inOffset) VecCopy(in[0] + inOffset, out, n);
        return;
    }
    if (channels == 2) {
        for (int i = 0; i < n; ++i) out[i] = (in[0][inOffset + i] + in[1][inOffset + i]) * 0.5f;
        return;
    }
    if (out != in[0] + inOffset) VecCopy(in[0] + inOffset, out, n);
    for (int c = 1; c < channels; ++c)
        for (int i = 0; i < n; ++i) out[i] += in[c][inOffset + i];
    const auto scale = static_cast<float>(1.0 / channels);
    for (int i = 0; i < n; ++i) out[i] *= scale;
}

void WindowMultiply(int channels, const float* values, int n, float** in, int inOffset, float** out,
                    int outOffset) {
    for (int c = 0; c < channels; ++c)
        for (int i = 0; i < n; ++i) out[c][outOffset + i] = values[i] * in[c][inOffset + i];
}

// Maps the first frame to the first value and the last frame to the last value, interpolating
// between. With length 512 and 1023 frames the step is 511 / 1022 = 0.5, so frame 3 takes the mean
// of values[1] and values[2].
void WindowStretch(int channels, const float* values, int length, float** in, int inOffset, float** out,
                   int outOffset, int frames) {
    if (frames <= 0 || length <= 0) return;
    if (frames == length) {
        WindowMultiply(channels, values, length, in, inOffset, out, outOffset);
        return;
    }
    const float last = values[length - 1];
    // A single frame would divide by zero; it skips the loop and gets the last value.
    const float step = frames > 1 ? static_cast<float>(length - 1) / static_cast<float>(frames - 1) : 0.0f;
    for (int i = 0; i + 1 < frames; ++i) {
        const float p = static_cast<float>(i) * step;
        // A cast truncates toward zero whatever rounding mode is in force, and changes none.
        const int k = static_cast<int>(p);
        // Rounding in p may reach the final index, where values[k + 1] would lie past the end.
        const float weight = k + 1 < length ? values[k] + (values[k + 1] - values[k]) * (p - k) : last;
        for (int c = 0; c < channels; ++c) out[c][outOffset + i] = weight * in[c][inOffset + i];
    }
    for (int c = 0; c < channels; ++c) out[c][outOffset + frames - 1] = last * in[c][inOffset + frames - 1];
}

// Fades from y to x. For n = 4 the weight of y runs 1, 0.75, 0.5, 0.25; it never reaches 0 inside
// the fade, so the frame after it should be plain x.
void Crossfade(int channels, float** x, int xOffset, float** y, int yOffset, float** out, int outOffset,
               int n) {
    for (int i = 0; i < n; ++i) {
        // g = 1 - i / n, taken from the frame number so that no rounding drifts over the fade.
        const auto g = static_cast<float>(n - i) / static_cast<float>(n);
        for (int c = 0; c < channels; ++c) {
            const float a = x[c][xOffset + i];
            out[c][outOffset + i] = a + g * (y[c][yOffset + i] - a);
        }
    }
}

CWindow::CWindow(int channelCount, int valueCount, void* external, int externalSize)
    : channels(channelCount), arena(nullptr), values(nullptr), length(valueCount) {
    arena = new CArena(AlignedBytes(valueCount, 4), external, externalSize);
    try {
        // The destructor does not run for an object whose constructor throws, so the arena has to
        // be deleted by hand here.
        values = ArenaAllocFloats(arena, valueCount);
    } catch (...) {
        delete arena;
        throw;
    }
}

CWindow::~CWindow() {
    delete arena;
}

void CWindow::applyInPlace(float* block) {
    for (int i = 0; i < length; ++i) block[i] *= values[i];
}

// Unlike WindowStretch, this steps by length / frames and treats the value after the end as 0.
// With length 4 and 8 frames, the last frame sits at 3.5 and gets half of values[3].
void CWindow::applyStretchedToDouble(float** in, int inOffset, double** out, int outOffset, int frames) {
    if (frames == length) {
        applyToDouble(in, inOffset, out, outOffset);
        return;
    }
    if (frames <= 0) return;
    const float step = static_cast<float>(length) / static_cast<float>(frames);
    for (int i = 0; i < frames; ++i) {
        const float p = static_cast<float>(i) * step;
        const int k = static_cast<int>(p);
        const float low = k < length ? values[k] : 0.0f;
        const float high = k + 1 < length ? values[k + 1] : 0.0f;
        const float weight = low + (high - low) * (p - k);
        for (int c = 0; c < channels; ++c)
            out[c][outOffset + i] = static_cast<double>(weight * in[c][inOffset + i]);
    }
}

void CWindow::applyToDouble(float** in, int inOffset, double** out, int outOffset) {
    for (int c = 0; c < channels; ++c)
        for (int i = 0; i < length; ++i)
            out[c][outOffset + i] = static_cast<double>(values[i] * in[c][inOffset + i]);
}

void CWindow::applyStretched(float** in, int inOffset, float** out, int outOffset, int frames) {
    WindowStretch(channels, values, length, in, inOffset, out, outOffset, frames);
}

void CWindow::apply(float** in, int inOffset, float** out, int outOffset) {
    WindowMultiply(channels, values, length, in, inOffset, out, outOffset);
}

void CWindow::apply(float** in, float** out) {
    apply(in, 0, out, 0);
}

void CWindow::applyInPlace(float** io) {
    apply(io, 0, io, 0);
}

// The rising half ends at values[length / 2 - 1]; the value at length / 2 belongs to the second
// half. With an odd length the final value is used by neither.
void CWindow::applyStretchedFirstHalf(float** in, int inOffset, float** out, int outOffset, int frames) {
    WindowStretch(channels, values, length / 2, in, inOffset, out, outOffset, frames);
}

void CWindow::applyStretchedSecondHalf(float** in, int inOffset, float** out, int outOffset, int frames) {
    WindowStretch(channels, values + length / 2, length / 2, in, inOffset, out, outOffset, frames);
}

// Dividing by length, not length - 1, makes the window periodic: it starts at 0.08, and an even
// length reaches 1 at length / 2, but the last value does not return to 0.08.
CHammingWindow::CHammingWindow(int channelCount, int valueCount, void* external, int externalSize)
    : CWindow(channelCount, valueCount, external, externalSize) {
    for (int i = 0; i < length; ++i)
        values[i] = static_cast<float>(0.54 - 0.46 * std::cos(kTwoPi * i / length));
}

CHannWindow::CHannWindow(int channelCount, int valueCount, int leadZeros, int tailZeros, void* external,
                         int externalSize)
    : CWindow(channelCount, valueCount, external, externalSize) {
    // Supplies the zeros at both ends, and leaves the whole window at zero when the checks below
    // return early. Length 8 with 2 lead and 2 tail zeros gives 0, 0, 0, 0.5, 1, 0.5, 0, 0.
    VecZero(values, length);
    const int m = length - leadZeros - tailZeros;
    if (leadZeros < 0 || m <= 0) return;
    for (int i = 0; i < m; ++i)
        values[leadZeros + i] = static_cast<float>(0.5 - 0.5 * std::cos(kTwoPi * i / m));
}

// Expands to 0.5 - 0.5625 cos(a) + 0.0625 cos(3a), which is 0 at the start and 1 in the middle.
// Both cosines change sign half a period on, so values half a window apart add up to 1 and
// overlapped halves of equal length keep the level constant.
CCosine3Window::CCosine3Window(int channelCount, int valueCount, void* external, int externalSize)
    : CWindow(channelCount, valueCount, external, externalSize) {
    for (int i = 0; i < length; ++i) {
        const double a = kTwoPi * i / length;
        values[i] = static_cast<float>(1.0 - (1.125 * std::cos(a) + 1.0 - 0.125 * std::cos(3.0 * a)) * 0.5);
    }
}

CSplicer::CSplicer(int channelCount, int head, int fade, int extraValue)
    : channels(channelCount), headFrames(head), fadeFrames(fade), extra(extraValue) {}

// Plays previous for the head, crossfades, then continues with next; both sources advance together
// from their offsets. The head has priority when frames is short: with head 100, fade 50 and 120
// frames, the fade is squeezed into the last 20 and no plain next follows.
void CSplicer::splice(float** next, int nextOffset, float** previous, int previousOffset, float** out,
                      int outOffset, int frames) const {
    if (frames <= 0) return;
    const int h = std::max(0, std::min(frames, headFrames));
    const int f = std::max(0, std::min(frames - h, fadeFrames));
    MoveChannels(channels, previous, previousOffset, out, outOffset, h);
    Crossfade(channels, next, nextOffset + h, previous, previousOffset + h, out, outOffset + h, f);
    MoveChannels(channels, next, nextOffset + h + f, out, outOffset + h + f, frames - h - f);
}

} // namespace audio
