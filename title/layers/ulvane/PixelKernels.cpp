// Ulvane's pixel kernels (plain and MMX forms, the latter in SSE2 with the same arithmetic), their
// table and the once-only initialisation that installs the kernel wrappers.
#include "title/layers/ulvane/PixelKernels.h"

#include "outside/win32/Cpuid.h"
#include "title/layers/common/AlphaBlend.h"
#include "title/layers/common/VectorOver.h"
#include "title/layers/ulvane/PixelRoutines.h"

#include <algorithm>
#include <atomic>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace ulvane {

namespace {

// Copies, fills, composites and blends runs of 32-bit pixels, in one plain set of routines and one
// that works on pairs or groups of four. Initialize chooses between two constant tables by a CPUID
// test, copies the choice into g_kernels and installs four wrappers in the table Routines()
// answers. Each wrapper reads g_kernels when called and brackets its kernel with KernelEnter and
// KernelLeave. The row blends and shifts have no wrapper and are reached through the kernel
// tables. g_kernels is an ordinary struct written without a lock, so Initialize has to finish
// before other threads draw.
inline uint32_t KernelByte(uint32_t p, int lane) {
    return (p >> (8 * lane)) & 0xFF;
}

// ---- plain forms

void PlainCopy(uint32_t* destination, const uint32_t* source, int32_t count) {
    // A negative count would turn into a huge size_t, hence the test. memmove keeps the source's
    // values intact where the runs overlap, unlike the forward pair copy in MmxCopy.
    if (count > 0) std::memmove(destination, source, size_t(count) * 4);
}

void PlainFill(uint32_t* run, int32_t count, uint32_t value) {
    for (int32_t i = 0; i < count; ++i) run[i] = value;
}

void PlainComposite(uint32_t* destination, const uint32_t* bottom, const uint32_t* top, int32_t count) {
    // Both inputs at i are read before destination[i] is written, so the destination may be the
    // top or the bottom run itself.
    for (int32_t i = 0; i < count; ++i) destination[i] = OverT(top[i], bottom[i]);
}

int32_t PlainBlendRows(uint32_t* destination, const uint32_t* rowA, const uint32_t* rowB, int32_t count,
                       int32_t weightA, int32_t weightB) {
    if (destination == nullptr || count <= 0) return 0;
    for (int32_t i = 0; i < count; ++i) {
        // Equal pixels pass through exactly, whatever the weights add up to.
        if (rowA[i] == rowB[i]) {
            destination[i] = rowA[i];
            continue;
        }
        uint32_t result = 0;
        for (int lane = 0; lane < 4; ++lane) {
            // Bytes 100 and 200 with weights 64 and 192 give 6400 + 38400 = 44800, and 44800 / 256
            // = 175. The sum is signed and the result is cut to its low byte, where LaneBlend
            // holds at 255 instead.
            const int64_t sum =
                int64_t(KernelByte(rowA[i], lane)) * weightA + int64_t(KernelByte(rowB[i], lane)) * weightB;
            result |= (uint32_t(sum / 256) & 0xFF) << (8 * lane);
        }
        destination[i] = result;
    }
    return 1;
}

// ((256 − fraction) × a + fraction × b) / 256 for each byte.
inline uint32_t ShiftPixel(uint32_t a, uint32_t b, uint32_t fraction) {
    uint32_t result = 0;
    // For bytes 100 and 200 and fraction 64 this is (192 × 100 + 64 × 200) >> 8 = 125. The weights
    // add up to 256, so a lane never exceeds 255 and cannot spill into its neighbour.
    for (int lane = 0; lane < 4; ++lane)
        result |= (((256 - fraction) * KernelByte(a, lane) + fraction * KernelByte(b, lane)) >> 8)
                  << (8 * lane);
    return result;
}

int32_t PlainShift(uint32_t* destination, const uint32_t* source, int32_t count, int32_t fraction) {
    if (destination == nullptr || count <= 0) return 0;
    for (int32_t i = 0; i < count; ++i)
        destination[i] = ShiftPixel(source[i], source[i + 1], uint32_t(fraction) & 0xFF);
    return 1;
}

// Fills table slots that need no work, so the wrappers can call KernelEnter and KernelLeave
// without a null test.
void NoKernelState(KernelSaveArea*) {}

// ---- MMX forms

void MmxCopy(uint32_t* destination, const uint32_t* source, int32_t count) {
    if (count <= 0) return;
    // Stepping by whole pixels can never bring such an address to an 8-byte boundary.
    if (reinterpret_cast<uintptr_t>(destination) % 4 != 0) return PlainCopy(destination, source, count);
    int32_t i = 0;
    if (reinterpret_cast<uintptr_t>(destination) % 8 != 0) {
        destination[0] = source[0];
        i = 1;
    }
    // Forward, a pair at a time: a later pair reads what an earlier one wrote where the runs overlap.
    for (; i + 2 <= count; i += 2) {
        // The pair is read whole before it is written. With the destination two pixels after the
        // source and 8-byte aligned, the first pair A B is therefore repeated along the run as A B
        // A B.
        uint64_t pair;
        std::memcpy(&pair, source + i, 8);
        std::memcpy(destination + i, &pair, 8);
    }
    if (i < count) destination[i] = source[i];
}

void MmxFill(uint32_t* run, int32_t count, uint32_t value) {
    if (count <= 0) return;
    int32_t i = 0;
    if (reinterpret_cast<uintptr_t>(run) % 8 != 0) run[i++] = value;
    const uint64_t pair = (uint64_t(value) << 32) | value;
    for (; i + 2 <= count; i += 2) std::memcpy(run + i, &pair, 8);
    if (i < count) run[i] = value;
}

void MmxComposite(uint32_t* destination, const uint32_t* bottom, const uint32_t* top, int32_t count) {
    // The shared routine takes top before bottom, the reverse of the kernel's order.
    title_layers::VectorOverRun(destination, top, bottom, count);
}

// Each byte ((a × wa) + (b × wb)) >> 8 in 16-bit lanes, saturated: a product or sum past 16 bits
// holds at 65535, so the byte comes out 255 (weights that add up to more than 256 brighten to white
// rather than wrap round to dark values).
inline uint32_t LaneBlend(uint32_t a, uint32_t b, uint32_t weightA, uint32_t weightB) {
    uint32_t result = 0;
    for (int lane = 0; lane < 4; ++lane) {
        // With weights that add up to 256 the sum is at most 255 × 256 = 65280, so none of the
        // limits is reached.
        const uint32_t productA = std::min<uint32_t>(KernelByte(a, lane) * weightA, 0xFFFF);
        const uint32_t productB = std::min<uint32_t>(KernelByte(b, lane) * weightB, 0xFFFF);
        result |= (std::min<uint32_t>(productA + productB, 0xFFFF) >> 8) << (8 * lane);
    }
    return result;
}

#if defined(__SSE2__)
// The 16-bit lanes of x × w, each held at 65535 where the product passes 16 bits.
inline __m128i SaturatedProduct(__m128i x, __m128i w) {
    const __m128i zero = _mm_setzero_si128();
    // This mask is all ones where the product's upper half is zero, that is, where it fits; the
    // andnot below sets the other lanes to 65535. 255 × 256 = 65280 is kept, while 255 × 300 =
    // 76500 becomes 65535.
    const __m128i overflow = _mm_cmpeq_epi16(_mm_mulhi_epu16(x, w), zero);
    return _mm_or_si128(_mm_mullo_epi16(x, w), _mm_andnot_si128(overflow, _mm_set1_epi16(-1)));
}

inline __m128i SaturatedBlend(__m128i a, __m128i b, __m128i wa, __m128i wb) {
    return _mm_srli_epi16(_mm_adds_epu16(SaturatedProduct(a, wa), SaturatedProduct(b, wb)), 8);
}
#endif

// destination[i] = LaneBlend(a[i], b[i]) for i below count.
void LaneBlendRun(uint32_t* destination, const uint32_t* a, const uint32_t* b, int32_t count,
                  uint32_t weightA, uint32_t weightB) {
    int32_t i = 0;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    // The cast keeps the low 16 bits, which the unsigned multiply reads back as 0 to 65535.
    const __m128i wa = _mm_set1_epi16(int16_t(weightA));
    const __m128i wb = _mm_set1_epi16(int16_t(weightB));
    for (; i + 4 <= count; i += 4) {
        const __m128i va = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a + i));
        const __m128i vb = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + i));
        // Interleaving with zero widens each byte to a 16-bit lane, two pixels per half. The
        // blended lanes are at most 255 after the shift, so the pack below only narrows them and
        // restores the pixel order.
        const __m128i low = SaturatedBlend(_mm_unpacklo_epi8(va, zero), _mm_unpacklo_epi8(vb, zero), wa, wb);
        const __m128i high = SaturatedBlend(_mm_unpackhi_epi8(va, zero), _mm_unpackhi_epi8(vb, zero), wa, wb);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(destination + i), _mm_packus_epi16(low, high));
    }
#endif
    // Handles the last one to three pixels with the same arithmetic, or the whole run where SSE2
    // is not built in.
    for (; i < count; ++i) destination[i] = LaneBlend(a[i], b[i], weightA, weightB);
}

int32_t MmxBlendRows(uint32_t* destination, const uint32_t* rowA, const uint32_t* rowB, int32_t count,
                     int32_t weightA, int32_t weightB) {
    if (destination == nullptr || count <= 0) return 0;
    LaneBlendRun(destination, rowA, rowB, count, uint32_t(weightA) & 0xFFFF, uint32_t(weightB) & 0xFFFF);
    return 1;
}

int32_t MmxShift(uint32_t* destination, const uint32_t* source, int32_t count, int32_t fraction) {
    if (destination == nullptr || count <= 0) return 0;
    const uint32_t f = uint32_t(fraction) & 0xFF;
    // Pairs of pixels; an odd last pixel is copied as it is, so source[count] is read only for an
    // even count.
    const int32_t paired = count & ~1;
    // A fraction of 0 gives weights 256 and 0, which reproduce the source exactly.
    LaneBlendRun(destination, source, source + 1, paired, 256 - f, f);
    if (paired < count) destination[paired] = source[paired];
    return 1;
}

// The MMX state is left empty for x87 code that follows (the SSE2 forms leave none behind).
void MmxLeave(KernelSaveArea*) {
#if defined(__MMX__)
    _mm_empty();
#endif
}

// The entries are positional and several neighbours share a signature, so a swapped pair would
// still compile. Here the alpha slots have routines of their own; kMmx uses one routine for both
// slots.
constexpr KernelTable kPlain = {&PlainCopy,
                                &PlainFill,
                                &PlainComposite,
                                &PlainBlendRows,
                                &title_layers::BlendRowsAlpha,
                                &PlainShift,
                                &title_layers::ShiftAlpha,
                                &NoKernelState,
                                &NoKernelState};
constexpr KernelTable kMmx = {&MmxCopy,  &MmxFill,  &MmxComposite,  &MmxBlendRows, &MmxBlendRows,
                              &MmxShift, &MmxShift, &NoKernelState, &MmxLeave};

// Initialised from a constant, so Kernels() answers usable plain forms even to objects constructed
// at load time.
KernelTable g_kernels = kPlain;
std::atomic<bool> g_initialized{false};
std::atomic<const win32::CpuidSource*> g_cpuidSource{nullptr};

bool HasMmx() {
    const win32::CpuidSource* source = g_cpuidSource.load();
    const win32::CpuidSource& cpu = source != nullptr ? *source : win32::HostCpuidSource();
    // Leaf 0 reports the highest basic leaf in EAX; leaf 1 may be asked only if that is at least
    // 1.
    if (!cpu.HasCpuid() || cpu.Query(0).eax < 1) return false;
    return (cpu.Query(1).edx >> 23) & 1;
}

int32_t WrappedClear(uint32_t* run, int32_t count) {
    KernelSaveArea save;
    g_kernels.KernelEnter(&save);
    g_kernels.KernelFill(run, count, 0);
    g_kernels.KernelLeave(&save);
    return 0;
}

int32_t WrappedFill(uint32_t* run, int32_t count, uint32_t value) {
    KernelSaveArea save;
    g_kernels.KernelEnter(&save);
    g_kernels.KernelFill(run, count, value);
    g_kernels.KernelLeave(&save);
    return 0;
}

int32_t WrappedCopy(uint32_t* destination, const uint32_t* source, int32_t count) {
    KernelSaveArea save;
    g_kernels.KernelEnter(&save);
    g_kernels.KernelCopy(destination, source, count);
    g_kernels.KernelLeave(&save);
    return 0;
}

int32_t WrappedComposite(uint32_t* destination, const uint32_t* top, const uint32_t* bottom, int32_t count) {
    KernelSaveArea save;
    g_kernels.KernelEnter(&save);
    // Callers pass top before bottom and the kernel wants bottom first, so the two are exchanged
    // here.
    g_kernels.KernelComposite(destination, bottom, top, count);
    g_kernels.KernelLeave(&save);
    return 0;
}

} // namespace

const KernelTable& PlainKernels() {
    return kPlain;
}
const KernelTable& MmxKernels() {
    return kMmx;
}
const KernelTable& Kernels() {
    return g_kernels;
}

uint32_t OverT(uint32_t top, uint32_t bottom) {
    const uint32_t ta = top >> 24;
    const uint32_t ba = bottom >> 24;
    if (ta == 255 || ba == 0) return top;
    if (ta == 0) return bottom;
    uint32_t result = 0;
    if (ba == 255) {
        for (int lane = 0; lane < 3; ++lane)
            result |= T255(KernelByte(top, lane) * ta + KernelByte(bottom, lane) * (255 - ta)) << (8 * lane);
        return result | 0xFF000000u;
    }
    // Both pixels are partly transparent here. With both alphas 128, the bottom keeps 127 × 128 /
    // 255 = 63 and the result's alpha is 63 + 128 = 191. Each colour is weighted by these shares
    // and then scaled by kRecip[a] in place of a division by a.
    const uint32_t bpa = T255((255 - ta) * ba);
    const uint32_t a = (bpa + ta) & 0xFF;
    for (int lane = 0; lane < 3; ++lane) {
        const uint64_t sum = KernelByte(bottom, lane) * bpa + KernelByte(top, lane) * ta;
        result |= uint32_t(((sum * kRecip[a]) >> 16) & 0xFF) << (8 * lane);
    }
    return result | a << 24;
}

int32_t Initialize() {
    if (g_initialized.load()) return 1;
    g_kernels = HasMmx() ? kMmx : kPlain;
    RoutineTable& routines = Routines();
    routines.ClearPixels = &WrappedClear;
    routines.FillPixels = &WrappedFill;
    routines.CopyPixels = &WrappedCopy;
    routines.CompositeOver = &WrappedComposite;
    // Set last, so a thread that sees true also sees the filled tables.
    g_initialized.store(true);
    return 1;
}

void SetCpuidSourceForTesting(const win32::CpuidSource* source) {
    g_cpuidSource.store(source);
}

void ResetInitializeForTesting() {
    // The wrappers stay installed in the routine table and run the plain kernels until Initialize
    // runs again.
    g_initialized.store(false);
    g_kernels = kPlain;
}

} // namespace ulvane
