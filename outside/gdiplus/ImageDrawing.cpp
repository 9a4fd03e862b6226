// Image drawing of the 2-D graphics stand-in: source rectangles resampled into destination
// rectangles and parallelograms (nearest, bilinear and bicubic), and cached bitmaps.
#include "outside/gdiplus/Bitmap.h"
#include "outside/gdiplus/CachedBitmap.h"
#include "outside/gdiplus/Graphics.h"
#include "outside/gdiplus/Raster.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cmath>
#include <cstring>
#include <initializer_list>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace gdiplus {
namespace {

enum class KernelKind { Nearest, Triangle, Cubic };

struct Kernel {
    KernelKind kind = KernelKind::Triangle;
    double radius = 1.0;
    bool widenWhenShrinking = false; // the high-quality modes average over the source pixels
};

Kernel KernelFor(InterpolationMode mode) {
    switch (mode) {
    case InterpolationModeNearestNeighbor:
        return {KernelKind::Nearest, 0.5, false};
    case InterpolationModeBicubic:
        return {KernelKind::Cubic, 2.0, false};
    case InterpolationModeHighQualityBicubic:
    case InterpolationModeHighQuality:
        return {KernelKind::Cubic, 2.0, true};
    case InterpolationModeHighQualityBilinear:
        return {KernelKind::Triangle, 1.0, true};
    default: // default, low quality and bilinear
        return {KernelKind::Triangle, 1.0, false};
    }
}

double KernelWeight(KernelKind kind, double t) {
    t = std::fabs(t);
    if (kind == KernelKind::Triangle) return t < 1.0 ? 1.0 - t : 0.0;
    // Keys' cubic convolution with a = -0.5 (not -0.75): it reproduces straight ramps, and its
    // negative lobes undershoot and overshoot at edges (held to the channel range on output).
    if (t < 1.0) return (1.5 * t - 2.5) * t * t + 1.0;
    if (t < 2.0) return ((-0.5 * t + 2.5) * t - 4.0) * t + 2.0;
    return 0.0;
}

// The source samples (indexes below `count`, clamped) and normalised weights for the sample
// position c, given in pixel-centre coordinates (pixel i is centred on i).
struct Taps {
    std::vector<int32_t> index;
    std::vector<float> weight;
};

void BuildTaps(const Kernel& kernel, double c, double widen, int32_t count, Taps& taps) {
    taps.index.clear();
    taps.weight.clear();
    if (kernel.kind == KernelKind::Nearest) {
        taps.index.push_back(std::clamp(int32_t(std::floor(c + 0.5)), 0, count - 1));
        taps.weight.push_back(1.0f);
        return;
    }
    const double reach = kernel.radius * widen;
    const int32_t first = int32_t(std::floor(c - reach)) + 1;
    const int32_t last = int32_t(std::floor(c + reach));
    double sum = 0.0;
    // The raw weights, in memory the thread keeps from call to call (taps are built per column, row and
    // pixel).
    thread_local std::vector<double> raw;
    raw.clear();
    for (int32_t i = first; i <= last; ++i) {
        const double w = KernelWeight(kernel.kind, (i - c) / widen);
        if (w == 0.0) continue;
        taps.index.push_back(std::clamp(i, 0, count - 1));
        raw.push_back(w);
        sum += w;
    }
    if (raw.empty() || sum == 0.0) {
        taps.index.assign(1, std::clamp(int32_t(std::floor(c + 0.5)), 0, count - 1));
        taps.weight.assign(1, 1.0f);
        return;
    }
    for (double w : raw) taps.weight.push_back(float(w / sum));
}

struct Accum {
    float a = 0, r = 0, g = 0, b = 0;
    void Add(ARGB premultiplied, float w) {
        a += w * float(AlphaOf(premultiplied));
        r += w * float(RedOf(premultiplied));
        g += w * float(GreenOf(premultiplied));
        b += w * float(BlueOf(premultiplied));
    }
    void Add(const Accum& other, float w) {
        a += w * other.a;
        r += w * other.r;
        g += w * other.g;
        b += w * other.b;
    }
    // Straight ARGB of the (premultiplied) sum, channels held within 0..alpha.
    ARGB Straight() const {
        const float alpha = std::clamp(a, 0.0f, 255.0f);
        // Values are held at 0 or more, so adding a half and truncating rounds to nearest.
        auto channel = [alpha](float v) { return uint8_t(int32_t(std::clamp(v, 0.0f, alpha) + 0.5f)); };
        const uint8_t a8 = uint8_t(int32_t(alpha + 0.5f));
        return detail::Unpremultiply(MakeARGB(a8, channel(r), channel(g), channel(b)));
    }
};

// ---- Four channels at once for the separable resampler ------------------------------------------
// The lanes hold blue, green, red and alpha as floats and take the same single-precision steps,
// in the same order, as Accum above, so the pixels come out the same.
#if defined(__SSE2__)
struct Quad {
    __m128 v;
};
Quad QuadZero() {
    return Quad{_mm_setzero_ps()};
}
Quad QuadOf(ARGB colour) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i bytes = _mm_cvtsi32_si128(int32_t(colour));
    return Quad{_mm_cvtepi32_ps(_mm_unpacklo_epi16(_mm_unpacklo_epi8(bytes, zero), zero))};
}
Quad QuadSplat(float weight) {
    return Quad{_mm_set1_ps(weight)};
}
Quad QuadAdd(Quad sum, Quad weight, Quad value) {
    return Quad{_mm_add_ps(sum.v, _mm_mul_ps(weight.v, value.v))};
}
// Straight ARGB of a premultiplied sum, as Accum::Straight.
ARGB QuadStraight(Quad sum) {
    const __m128 zero = _mm_setzero_ps();
    const __m128 alpha =
        _mm_min_ps(_mm_max_ps(_mm_shuffle_ps(sum.v, sum.v, 0xFF), zero), _mm_set1_ps(255.0f));
    const __m128 held = _mm_add_ps(_mm_min_ps(_mm_max_ps(sum.v, zero), alpha), _mm_set1_ps(0.5f));
    __m128i lanes = _mm_cvttps_epi32(held);
    lanes = _mm_packs_epi32(lanes, lanes);
    lanes = _mm_packus_epi16(lanes, lanes);
    const ARGB colour = ARGB(uint32_t(_mm_cvtsi128_si32(lanes)));
    return AlphaOf(colour) == 255 ? colour : detail::Unpremultiply(colour);
}
#else
struct Quad {
    float lane[4];
};
Quad QuadZero() {
    return Quad{{0, 0, 0, 0}};
}
Quad QuadOf(ARGB colour) {
    return Quad{
        {float(BlueOf(colour)), float(GreenOf(colour)), float(RedOf(colour)), float(AlphaOf(colour))}};
}
Quad QuadSplat(float weight) {
    return Quad{{weight, weight, weight, weight}};
}
Quad QuadAdd(Quad sum, Quad weight, Quad value) {
    for (int k = 0; k < 4; ++k) sum.lane[k] += weight.lane[k] * value.lane[k];
    return sum;
}
ARGB QuadStraight(Quad sum) {
    Accum accum;
    accum.b = sum.lane[0], accum.g = sum.lane[1], accum.r = sum.lane[2], accum.a = sum.lane[3];
    return accum.Straight();
}
#endif

// Colours of the covered target columns of one row from the summed line, every column with N
// taps in a row of the flat tables (uncovered columns hold none); the same steps as the general
// loop, unrolled.
template <int N>
void SumColumns(int32_t span, const uint8_t* covered, const int32_t* index, const Quad* weight,
                const Quad* line, ARGB* colours) {
    for (int32_t i = 0; i < span; ++i) {
        if (!covered[i]) continue;
        Quad sum = QuadZero();
        for (int t = 0; t < N; ++t) sum = QuadAdd(sum, weight[t], line[index[t]]);
        index += N;
        weight += N;
        colours[i] = QuadStraight(sum);
    }
}

// The pixels of a region of the source, read once so that a picture drawn onto itself reads what
// it held before: straight ARGB for nearest sampling, premultiplied for blending. Smooth upright
// scaling from another picture leaves it unread and takes each row from the picture itself.
// The region's memory is kept per thread between draws (up to kKeptRegionPixels), so that
// drawing frame after frame does not map and fault in fresh pages each time.
constexpr size_t kKeptRegionPixels = size_t(1) << 22;

std::vector<ARGB>& KeptRegionPixels() {
    thread_local std::vector<ARGB> kept;
    return kept;
}

struct SourceRegion {
    int32_t x0 = 0, y0 = 0, width = 0, height = 0;
    bool filled = false; // the pixels have been read
    std::vector<ARGB> pixels;
    SourceRegion() { pixels.swap(KeptRegionPixels()); }
    ~SourceRegion() {
        if (pixels.capacity() <= kKeptRegionPixels) pixels.swap(KeptRegionPixels());
    }
    SourceRegion(const SourceRegion&) = delete;
    SourceRegion& operator=(const SourceRegion&) = delete;
    ARGB At(int32_t x, int32_t y) const { return pixels[size_t(y) * size_t(width) + size_t(x)]; }
};

// Premultiplies the colours of a row that are not opaque.
void PremultiplyRow(ARGB* row, int32_t count) {
    for (int32_t x = 0; x < count; ++x)
        if (AlphaOf(row[x]) != 255) row[x] = detail::Premultiply(row[x]);
}

// Sets the region's place on the picture; false when it holds no pixel.
bool PlaceRegion(int32_t x0, int32_t y0, int32_t x1, int32_t y1, SourceRegion& region) {
    region.x0 = x0;
    region.y0 = y0;
    region.width = x1 - x0;
    region.height = y1 - y0;
    return region.width > 0 && region.height > 0;
}

// Reads the placed region's pixels from the picture.
void FillRegion(const detail::RasterView& view, bool premultiply, SourceRegion& region) {
    region.pixels.resize(size_t(region.width) * size_t(region.height));
    for (int32_t y = 0; y < region.height; ++y) {
        ARGB* row = region.pixels.data() + size_t(y) * size_t(region.width);
        detail::ReadRow(view, region.x0, region.y0 + y, region.width, row);
        if (premultiply) PremultiplyRow(row, region.width);
    }
    region.filled = true;
}

// Writes the runs of covered pixels of one target row.
void FlushRow(const detail::RasterView& target, int32_t y, int32_t x0, const std::vector<ARGB>& colours,
              const std::vector<uint8_t>& covered) {
    const int32_t n = int32_t(colours.size());
    int32_t i = 0;
    while (i < n) {
        if (!covered[size_t(i)]) {
            ++i;
            continue;
        }
        const int32_t start = i;
        while (i < n && covered[size_t(i)]) ++i;
        detail::BlendRow(target, x0 + start, y, i - start, colours.data() + start);
    }
}

std::atomic<bool> drawFastPaths{true};
std::atomic<bool> drawWideVectors{true};
thread_local int64_t fixedPointScales = 0;

// ---- Same-size copies and conversions ----------------------------------------------------------

constexpr bool kLittleEndian = std::endian::native == std::endian::little;

// Byte layouts the same-size copy converts between directly; anything else goes through ARGB rows.
enum class Layout { Other, Bgr24, Bgrx32, Bgra32 };

Layout SourceLayout(PixelFormat format) {
    switch (format) {
    case PixelFormat24bppRGB:
        return Layout::Bgr24;
    case PixelFormat32bppRGB:
        return Layout::Bgrx32; // the fourth byte is not read: the pixel is opaque
    case PixelFormat32bppARGB:
        return Layout::Bgra32;
    default:
        return Layout::Other;
    }
}

// Targets written as blue, green, red and (for 32 bits) alpha 255 when the colour is opaque; an
// opaque colour premultiplies to itself, so the premultiplied layout takes the same bytes.
Layout TargetLayout(PixelFormat format) {
    switch (format) {
    case PixelFormat24bppRGB:
        return Layout::Bgr24;
    case PixelFormat32bppRGB:
    case PixelFormat32bppARGB:
    case PixelFormat32bppPARGB:
        return Layout::Bgra32;
    default:
        return Layout::Other;
    }
}

// Copies `count` opaque pixels of one row from one byte layout to another.
using RowCopier = void (*)(const uint8_t* from, uint8_t* to, int32_t count);

void CopyBytes3(const uint8_t* from, uint8_t* to, int32_t count) {
    std::memcpy(to, from, size_t(count) * 3);
}

void CopyBytes4(const uint8_t* from, uint8_t* to, int32_t count) {
    std::memcpy(to, from, size_t(count) * 4);
}

RowCopier CopierFor(Layout from, Layout to) {
    if (to == Layout::Bgr24) {
        if (from == Layout::Bgr24) return CopyBytes3;
        if (from == Layout::Bgrx32 || from == Layout::Bgra32) return detail::NarrowToBgr24;
    } else if (to == Layout::Bgra32) {
        if (from == Layout::Bgr24) return detail::ExpandBgr24;
        if (from == Layout::Bgrx32) return detail::OpaqueBgrx32;
        if (from == Layout::Bgra32) return CopyBytes4; // used for opaque runs only
    }
    return nullptr;
}

// The lowest and one past the highest address of a view's pixel memory.
void Extent(const detail::RasterView& view, uintptr_t& low, uintptr_t& high) {
    const int64_t rows = std::max(view.height, 1);
    const int64_t magnitude = view.stride < 0 ? -int64_t(view.stride) : int64_t(view.stride);
    low = uintptr_t(view.scan0);
    if (view.stride < 0) low -= uintptr_t(magnitude * (rows - 1));
    high = low + uintptr_t(magnitude * rows);
}

bool Overlap(const detail::RasterView& a, const detail::RasterView& b) {
    uintptr_t aLow, aHigh, bLow, bHigh;
    Extent(a, aLow, aHigh);
    Extent(b, bLow, bHigh);
    return aLow < bHigh && bLow < aHigh;
}

// A source rectangle drawn at its own size onto target (x, y), upside down when `flip` is set,
// the source pixel under each target centre taken whole. The smooth modes see each pixel on its
// own sample point, so they give the pixel premultiplied and back (what a one-tap resampler
// does); nearest gives it unchanged. Either way the result is laid over the target by its alpha.
// Only the target pixels inside `inside` (the clip) are written. The source and target memory must
// not overlap.
void CopySameSize(const detail::RasterView& source, const detail::RasterView& target, const Rect& inside,
                  int64_t srcX, int64_t srcY, int64_t width, int64_t height, int64_t x, int64_t y, bool flip,
                  bool nearest) {
    // Columns and rows whose centres fall inside the target rectangle, on the target, and whose
    // source pixel lies on the picture.
    const int64_t sx0 = std::max<int64_t>(srcX, 0), sx1 = std::min<int64_t>(srcX + width, source.width);
    const int64_t sy0 = std::max<int64_t>(srcY, 0), sy1 = std::min<int64_t>(srcY + height, source.height);
    const int64_t i0 = std::max({x, int64_t(inside.X), x + sx0 - srcX});
    const int64_t i1 = std::min({x + width, int64_t(inside.X) + inside.Width, x + sx1 - srcX});
    const int64_t j0 = std::max<int64_t>(y, inside.Y),
                  j1 = std::min<int64_t>(y + height, int64_t(inside.Y) + inside.Height);
    if (i0 >= i1 || j0 >= j1) return;
    const int32_t count = int32_t(i1 - i0);
    const int32_t firstColumn = int32_t(srcX + (i0 - x));

    const Layout from = SourceLayout(source.format);
    const RowCopier copier = CopierFor(from, TargetLayout(target.format));
    const size_t fromBytes = from == Layout::Bgr24 ? 3 : 4;
    const size_t toBytes = TargetLayout(target.format) == Layout::Bgr24 ? 3 : 4;
    constexpr int32_t kChunk = 256;
    ARGB colours[kChunk];
    for (int64_t j = j0; j < j1; ++j) {
        const int64_t sourceRow = flip ? srcY + (y + height - 1 - j) : srcY + (j - y);
        if (sourceRow < sy0 || sourceRow >= sy1) continue;
        const uint8_t* in = source.Row(int32_t(sourceRow));
        uint8_t* out = target.Row(int32_t(j));
        for (int32_t start = 0; start < count; start += kChunk) {
            const int32_t n = std::min(kChunk, count - start);
            const int32_t column = firstColumn + start;
            if (copier) {
                const uint8_t* pixels = in + size_t(column) * fromBytes;
                bool opaque = true, clear = true;
                if (from == Layout::Bgra32) {
                    // Whole pixels are combined (alpha is byte 3 of each), which vectorises.
                    uint32_t all = 0xFFFFFFFFu, any = 0;
                    for (int32_t i = 0; i < n; ++i) {
                        uint32_t v;
                        std::memcpy(&v, pixels + 4 * size_t(i), 4);
                        all &= v;
                        any |= v;
                    }
                    const uint32_t alphaMask = kLittleEndian ? 0xFF000000u : 0x000000FFu;
                    opaque = (all & alphaMask) == alphaMask;
                    clear = (any & alphaMask) == 0;
                } else {
                    clear = false;
                }
                if (opaque) {
                    copier(pixels, out + size_t(i0 + start) * toBytes, n);
                    continue;
                }
                if (clear) continue; // alpha 0 everywhere leaves the target as it is
            }
            detail::ReadRow(source, column, int32_t(sourceRow), n, colours);
            if (!nearest)
                for (int32_t i = 0; i < n; ++i)
                    colours[i] = detail::Unpremultiply(detail::Premultiply(colours[i]));
            detail::BlendRow(target, int32_t(i0 + start), int32_t(j), n, colours);
        }
    }
}

// ---- Fixed-point separable scaling ------------------------------------------------------------
// For axis-aligned smooth scaling by any factor (enlargements, and reductions however strong, with
// as many taps a side as the kernel spans): each source row is first resampled across into 16-bit
// premultiplied channels with 6 fraction bits, then each target row sums as many such rows as it has
// taps. The sums stay well inside their integers: a channel times the weights' absolute sum (below 1.3
// for the cubic, however far it is widened) keeps the 16-bit values under 2^15, and their weighted sums
// under 2^31. Weights have 14 fraction bits and sum to exactly one, so flat colours stay exact and
// weights that are multiples of 1/16384 give exact sums; otherwise a channel may land one step away from
// the floating-point resampler's where its exact value lies near a half. Both passes have a 128-bit form
// and a 256-bit form (taken where the processor has it), which add the same integer products and so give
// the same pixels. Short windows (up to eight taps across, eight rows down) have forms of their own with
// the tap count fixed; longer ones loop over their pairs.
#if defined(__SSE2__)

constexpr int32_t kFixedOne = 1 << 14;
// The most pairs of taps that have a form of their own.
constexpr int32_t kFixedUnrolledPairs = 4;

bool WideVectors() {
#if defined(__x86_64__)
    static const bool has = __builtin_cpu_supports("avx2");
    return has && drawWideVectors.load(std::memory_order_relaxed);
#else
    return false;
#endif
}

// Taps of one sample position padded to `pairs` whole pairs with zero weights, with weights of 14
// fraction bits that sum to exactly kFixedOne: each is the step between the rounded running sums of the
// weights before and after it, so that none lies more than a step from its exact value however many
// taps there are. A padding tap takes the index after the last (within the `length` samples of the
// line, else the last again), so that the taps of a position lie within 2 x pairs neighbouring samples
// from its first when their indices do.
void FixedTaps(const int32_t* index, const float* weight, int32_t count, int32_t pairs, int32_t length,
               int32_t* outIndex, int16_t* outWeight) {
    double total = 0.0;
    for (int32_t t = 0; t < count; ++t) total += double(weight[t]);
    double running = 0.0;
    int32_t before = 0;
    for (int32_t t = 0; t < 2 * pairs; ++t) {
        if (t < count) {
            running += double(weight[t]);
            const int32_t after =
                t + 1 == count ? kFixedOne : int32_t(std::lround(running / total * double(kFixedOne)));
            outIndex[t] = index[t];
            outWeight[t] = int16_t(after - before);
            before = after;
            continue;
        }
        const int32_t next = index[count - 1] + (t - count + 1);
        outIndex[t] = next < length ? next : index[count - 1];
        outWeight[t] = 0;
    }
}

int32_t PackedPair(int16_t first, int16_t second) {
    return int32_t(uint32_t(uint16_t(first)) | (uint32_t(uint16_t(second)) << 16));
}

// Four pixels from their premultiplied sums (20 fraction bits), rounded, alpha held within
// 0..255 and the colour channels within 0..alpha; still premultiplied, as ARGB in memory order.
__m128i FixedHeld(__m128i s0, __m128i s1, __m128i s2, __m128i s3) {
    const __m128i half = _mm_set1_epi32(1 << 19);
    const __m128i zero = _mm_setzero_si128();
    const __m128i most = _mm_set1_epi16(255);
    s0 = _mm_srai_epi32(_mm_add_epi32(s0, half), 20);
    s1 = _mm_srai_epi32(_mm_add_epi32(s1, half), 20);
    s2 = _mm_srai_epi32(_mm_add_epi32(s2, half), 20);
    s3 = _mm_srai_epi32(_mm_add_epi32(s3, half), 20);
    __m128i low = _mm_max_epi16(_mm_packs_epi32(s0, s1), zero);
    __m128i high = _mm_max_epi16(_mm_packs_epi32(s2, s3), zero);
    low = _mm_min_epi16(low, _mm_min_epi16(_mm_shufflehi_epi16(_mm_shufflelo_epi16(low, 0xFF), 0xFF), most));
    high =
        _mm_min_epi16(high, _mm_min_epi16(_mm_shufflehi_epi16(_mm_shufflelo_epi16(high, 0xFF), 0xFF), most));
    return _mm_packus_epi16(low, high);
}

// The sample taps of the covered target columns (flat, as in the floating-point path) and of
// each target row (rows not drawn have none).
struct SeparableTaps {
    std::vector<int32_t> start, index;
    std::vector<float> weight;
    int32_t MaxCount() const {
        int32_t most = 0;
        for (size_t k = 0; k + 1 < start.size(); ++k) most = std::max(most, start[k + 1] - start[k]);
        return most;
    }
    // The most neighbouring samples one position's taps reach over, from its lowest index to its
    // highest (taps of weight 0 are left out of a position, so this may pass its count).
    int32_t MaxReach() const {
        int32_t most = 0;
        for (size_t k = 0; k + 1 < start.size(); ++k) {
            if (start[k + 1] == start[k]) continue;
            const auto [low, high] =
                std::minmax_element(index.begin() + start[k], index.begin() + start[k + 1]);
            most = std::max(most, *high - *low + 1);
        }
        return most;
    }
};

// A column's taps folded onto a window of 2P neighbouring source pixels from `start` (taps that
// the picture's edge clamps onto one pixel add their weights): the window's weights as P pairs, each
// pair's packed weights four times over. For the 256-bit forms, whose windows are whole twos of pairs
// and which sum two columns a vector, columns 2j and 2j + 1 are kept together, pair by pair: pair q of
// the one beside pair q of the other, one 256-bit load.
struct WeightPair {
    __m128i four;
};
struct ColumnWindows {
    int32_t pairs = 0;
    std::vector<int32_t> start;
    std::vector<WeightPair> weight;
};

// Where pair q of column k's weights is kept, in the layout of the 256-bit forms or the other.
size_t WeightAt(int32_t k, int32_t q, int32_t pairs, bool wide) {
    if (!wide) return size_t(k) * size_t(pairs) + size_t(q);
    return (size_t(k / 2) * size_t(pairs) + size_t(q)) * 2 + size_t(k & 1);
}

// The taps of the last smooth upright draw of a thread and what they were built from (empty while
// none are kept): video frames drawn one after another at the same geometry take them again instead of
// building them (a division per tap, about a tenth of scaling a frame), and with them the fixed-point
// tables made from them for the vector width they were made for. One draw's tables, kept until the
// thread ends.
struct FixedTables {
    bool built = false;
    bool wide = false; // made for the 256-bit forms
    int32_t columnPairs = 0, rowPairsMost = 0, ringRows = 0;
    ColumnWindows windows;
    // Each target row's 2 x rowPairsMost source rows and rowPairsMost packed pairs of weights.
    std::vector<int32_t> rowIndex, rowWeight;
};
struct KeptSeparableTaps {
    std::vector<uint64_t> key;
    std::vector<uint8_t> covered;
    SeparableTaps columns, rows;
    FixedTables fixed;
};

KeptSeparableTaps& KeptTaps() {
    thread_local KeptSeparableTaps kept;
    return kept;
}

// False when a folded weight leaves 16 bits or a position's taps do not fit its window (never for the
// kernels drawn here, whose windows are made to hold their reach).
bool BuildWindows(const SeparableTaps& columns, int32_t pairs, int32_t length, bool wide,
                  ColumnWindows& windows) {
    const int32_t span = int32_t(columns.start.size()) - 1;
    const int32_t taps = 2 * pairs;
    windows.pairs = pairs;
    // The paired layout holds a column after an odd span's last (a copy of the last).
    const int32_t held = wide ? span + (span & 1) : span;
    windows.start.assign(size_t(held), 0);
    windows.weight.assign(size_t(held) * size_t(pairs), WeightPair{_mm_setzero_si128()});
    // Taps the picture's edge clamps onto one pixel count apart here, so a position may have more taps
    // than its window has pixels.
    const size_t most = 2 * size_t(std::max(pairs, (columns.MaxCount() + 1) / 2));
    std::vector<int32_t> index(most), folded(static_cast<size_t>(taps));
    std::vector<int16_t> w(most);
    for (int32_t k = 0; k < span; ++k) {
        const int32_t from = columns.start[size_t(k)];
        const int32_t n = columns.start[size_t(k) + 1] - from;
        if (n == 0) continue; // not covered: the first pixels, weight 0
        FixedTaps(columns.index.data() + from, columns.weight.data() + from, n, (n + 1) / 2, length,
                  index.data(), w.data());
        // The padding taps weigh nothing and are left out.
        const int32_t lowest = *std::min_element(index.begin(), index.begin() + n);
        const int32_t first = std::max(0, std::min(lowest, length - taps));
        std::fill(folded.begin(), folded.end(), 0);
        for (int32_t t = 0; t < n; ++t) {
            const int32_t at = index[size_t(t)] - first;
            if (at < 0 || at >= taps) return false;
            folded[size_t(at)] += w[size_t(t)];
        }
        for (int32_t t = 0; t < taps; ++t)
            if (folded[size_t(t)] < INT16_MIN || folded[size_t(t)] > INT16_MAX) return false;
        windows.start[size_t(k)] = first;
        for (int32_t q = 0; q < pairs; ++q)
            windows.weight[WeightAt(k, q, pairs, wide)].four = _mm_set1_epi32(
                PackedPair(int16_t(folded[2 * size_t(q)]), int16_t(folded[2 * size_t(q) + 1])));
    }
    if (held > span) {
        windows.start[size_t(span)] = windows.start[size_t(span) - 1];
        for (int32_t q = 0; q < pairs; ++q)
            windows.weight[WeightAt(span, q, pairs, true)] =
                windows.weight[WeightAt(span - 1, q, pairs, true)];
    }
    return true;
}

// Two pixels' channels side by side as 16-bit values (blue, blue, green, green, red, red, alpha,
// alpha) from the two pixels in the low half of `two` widened to 16 bits.
__m128i PairOf(__m128i two) {
    return _mm_unpacklo_epi16(two, _mm_srli_si128(two, 8));
}

// One premultiplied source row (readable for a whole window from each column's start) resampled
// across into four 16-bit channels per target column; P pairs a window, or the windows' own count
// for P = 0.
template <int P>
void FixedAcross(const ARGB* pixels, const ColumnWindows& windows, int32_t span, int16_t* out) {
    const int32_t pairs = P > 0 ? P : windows.pairs;
    const __m128i zero = _mm_setzero_si128();
    const __m128i half = _mm_set1_epi32(1 << 7);
    const WeightPair* weight = windows.weight.data();
    for (int32_t k = 0; k < span; ++k, weight += pairs) {
        const ARGB* p = pixels + windows.start[size_t(k)];
        __m128i sum = zero;
        int32_t q = 0;
        for (; q + 1 < pairs; q += 2) {
            const __m128i four = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 2 * q));
            sum = _mm_add_epi32(sum, _mm_madd_epi16(PairOf(_mm_unpacklo_epi8(four, zero)), weight[q].four));
            sum =
                _mm_add_epi32(sum, _mm_madd_epi16(PairOf(_mm_unpackhi_epi8(four, zero)), weight[q + 1].four));
        }
        if (q < pairs) {
            const __m128i two = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p + 2 * q));
            sum = _mm_add_epi32(sum, _mm_madd_epi16(PairOf(_mm_unpacklo_epi8(two, zero)), weight[q].four));
        }
        sum = _mm_srai_epi32(_mm_add_epi32(sum, half), 8); // 14 fraction bits down to 6
        _mm_storel_epi64(reinterpret_cast<__m128i*>(out + 4 * size_t(k)), _mm_packs_epi32(sum, sum));
    }
}

// A group of n summed colours, premultiplied at `colours`: those not opaque made straight, and with
// a target row all of them laid onto it from column x by their alpha; false when one is not opaque.
bool LayGroup(ARGB* colours, int32_t n, bool opaque, const detail::RasterView* target, int32_t x, int32_t y) {
    bool allOpaque = true;
    if (!opaque)
        for (int32_t i = 0; i < n; ++i)
            if (AlphaOf(colours[i]) != 255) {
                colours[i] = detail::Unpremultiply(colours[i]);
                allOpaque = false;
            }
    if (target) detail::BlendRow(*target, x, y, n, colours);
    return allOpaque;
}

// One target row summed down from 2 x pairs resampled rows (P pairs, or `pairs` for P = 0), four
// pixels at a time, into `colours` (room for span + 7) as straight ARGB; true when every colour is
// opaque. With `direct` (a 32-bit RGB or ARGB row at the span's first column, every column covered) the
// colours are also laid onto the row: opaque groups of four are stored as they are, the rest blended;
// without it the caller lays them.
template <int P>
bool FixedDown(const int16_t* const* lines, const int32_t* weight, int32_t pairs, int32_t span, ARGB* colours,
               const detail::RasterView* target, int32_t x0, int32_t y) {
    const int32_t count = P > 0 ? P : pairs;
    uint8_t* direct = target ? target->Row(y) + 4 * size_t(x0) : nullptr;
    bool allOpaque = true;
    for (int32_t k = 0; k < span; k += 4) {
        __m128i s0 = _mm_setzero_si128(), s1 = s0, s2 = s0, s3 = s0;
        for (int32_t q = 0; q < count; ++q) {
            const __m128i w = _mm_set1_epi32(weight[q]);
            const int16_t* a = lines[2 * q] + 4 * size_t(k);
            const int16_t* b = lines[2 * q + 1] + 4 * size_t(k);
            const __m128i a0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a));
            const __m128i b0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b));
            const __m128i a1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a + 8));
            const __m128i b1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + 8));
            s0 = _mm_add_epi32(s0, _mm_madd_epi16(_mm_unpacklo_epi16(a0, b0), w));
            s1 = _mm_add_epi32(s1, _mm_madd_epi16(_mm_unpackhi_epi16(a0, b0), w));
            s2 = _mm_add_epi32(s2, _mm_madd_epi16(_mm_unpacklo_epi16(a1, b1), w));
            s3 = _mm_add_epi32(s3, _mm_madd_epi16(_mm_unpackhi_epi16(a1, b1), w));
        }
        const __m128i bytes = FixedHeld(s0, s1, s2, s3);
        // Bytes 3, 7, 11 and 15 are the alphas.
        const bool opaque = (_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, _mm_set1_epi8(-1))) & 0x8888) == 0x8888;
        const int32_t n = std::min(4, span - k);
        if (direct && opaque && n == 4) {
            _mm_storeu_si128(reinterpret_cast<__m128i*>(direct + 4 * size_t(k)), bytes);
            continue;
        }
        _mm_storeu_si128(reinterpret_cast<__m128i*>(colours + k), bytes);
        if (!LayGroup(colours + k, n, opaque, target, x0 + k, y)) allOpaque = false;
    }
    return allOpaque;
}

#if defined(__x86_64__)
// The sums of two columns' windows for FixedAcrossWide below: column k's (at a) in the low half, column
// k + 1's (at b) in the high half, four 32-bit channels each with 6 fraction bits, over G fours of pixels
// (or `groups` for G <= 0) and the two columns' weights w, kept side by side pair by pair.
template <int G, bool Bgr24>
__attribute__((target("avx2"), always_inline)) inline __m256i
TwoWindowSums(const uint8_t* a, const uint8_t* b, const __m256i* w, int32_t groups) {
    constexpr int32_t kBytes = Bgr24 ? 3 : 4;
    // Pixels 0 and 1, and 2 and 3, of the four in each half, as 16-bit channels side by side (blue,
    // blue, green, green, red, red, alpha, alpha); for 3-byte pixels the alphas are put in after.
    const __m256i first = Bgr24 ? _mm256_setr_epi8(0, -1, 3, -1, 1, -1, 4, -1, 2, -1, 5, -1, -1, -1, -1, -1,
                                                   0, -1, 3, -1, 1, -1, 4, -1, 2, -1, 5, -1, -1, -1, -1, -1)
                                : _mm256_setr_epi8(0, -1, 4, -1, 1, -1, 5, -1, 2, -1, 6, -1, 3, -1, 7, -1, 0,
                                                   -1, 4, -1, 1, -1, 5, -1, 2, -1, 6, -1, 3, -1, 7, -1);
    const __m256i second =
        Bgr24 ? _mm256_setr_epi8(6, -1, 9, -1, 7, -1, 10, -1, 8, -1, 11, -1, -1, -1, -1, -1, 6, -1, 9, -1, 7,
                                 -1, 10, -1, 8, -1, 11, -1, -1, -1, -1, -1)
              : _mm256_setr_epi8(8, -1, 12, -1, 9, -1, 13, -1, 10, -1, 14, -1, 11, -1, 15, -1, 8, -1, 12, -1,
                                 9, -1, 13, -1, 10, -1, 14, -1, 11, -1, 15, -1);
    const __m256i opaque = _mm256_setr_epi16(0, 0, 0, 0, 0, 0, 255, 255, 0, 0, 0, 0, 0, 0, 255, 255);
    __m256i s0 = _mm256_setzero_si256(), s1 = s0;
    for (int32_t g = 0; g < (G > 0 ? G : groups); ++g, a += 4 * kBytes, b += 4 * kBytes, w += 2) {
        const __m256i four = _mm256_inserti128_si256(
            _mm256_castsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(a))),
            _mm_loadu_si128(reinterpret_cast<const __m128i*>(b)), 1);
        __m256i low = _mm256_shuffle_epi8(four, first), high = _mm256_shuffle_epi8(four, second);
        if constexpr (Bgr24) {
            low = _mm256_or_si256(low, opaque);
            high = _mm256_or_si256(high, opaque);
        }
        s0 = _mm256_add_epi32(s0, _mm256_madd_epi16(low, _mm256_loadu_si256(w)));
        s1 = _mm256_add_epi32(s1, _mm256_madd_epi16(high, _mm256_loadu_si256(w + 1)));
    }
    const __m256i sum = _mm256_add_epi32(_mm256_add_epi32(s0, s1), _mm256_set1_epi32(1 << 7));
    return _mm256_srai_epi32(sum, 8); // 14 fraction bits down to 6
}

// FixedAcross in 256 bits over windows of whole fours of pixels (two pairs each), G of them a column (or
// the windows' own count for G <= 0), two columns a vector: the low half sums column k's window, the
// high half column k + 1's, each four pixels of a window one 128-bit load into its half, spread by one
// shuffle per pair into the channels side by side and multiplied by the pair's weights. Four columns'
// sums are packed and stored together; a last one to three columns are stored alone (the spare columns
// behind the span are left as they are). The row's pixels are premultiplied ARGB, or with Bgr24 opaque
// 3-byte pixels (blue, green, red) read where they lie in the picture, alpha 255 put in as the row
// widened to ARGB holds it (the same products, so the same sums). Four 3-byte pixels are a load of 16
// bytes, so a window reads 4 bytes past its pixels: a column whose window starts at `tailStart` or later
// reads instead from `tail`, a copy of the row's pixels from `tailStart` on with room behind them.
// Without Bgr24 the tail is not used. The windows are in the paired layout BuildWindows makes for the
// wide forms.
template <int G, bool Bgr24>
__attribute__((target("avx2"))) void FixedAcrossWide(const uint8_t* row, const uint8_t* tail,
                                                     int32_t tailStart, const ColumnWindows& windows,
                                                     int32_t span, int16_t* out) {
    constexpr int32_t kBytes = Bgr24 ? 3 : 4;
    const int32_t groups = G > 0 ? G : windows.pairs / 2;
    auto window = [&](int32_t k) {
        const int32_t start = windows.start[size_t(k)];
        return !Bgr24 || start < tailStart ? row + kBytes * size_t(start)
                                           : tail + kBytes * size_t(start - tailStart);
    };
    const __m256i* weights = reinterpret_cast<const __m256i*>(windows.weight.data());
    const size_t step = size_t(windows.pairs);
    int32_t k = 0;
    for (; k + 3 < span; k += 4) {
        // The pack gives columns k, k + 2 | k + 1, k + 3; the 64-bit quarters put back in order.
        const __m256i packed = _mm256_permute4x64_epi64(
            _mm256_packs_epi32(
                TwoWindowSums<G, Bgr24>(window(k), window(k + 1), weights + size_t(k / 2) * step, groups),
                TwoWindowSums<G, Bgr24>(window(k + 2), window(k + 3), weights + size_t(k / 2 + 1) * step,
                                        groups)),
            0xD8);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + 4 * size_t(k)), packed);
    }
    if (k < span) {
        // The windows hold a column after an odd span's last, so the pairs read here are all there.
        const __m256i later = k + 2 < span
                                  ? TwoWindowSums<G, Bgr24>(window(k + 2), window(k + 3),
                                                            weights + size_t(k / 2 + 1) * step, groups)
                                  : _mm256_setzero_si256();
        int16_t values[16];
        _mm256_storeu_si256(
            reinterpret_cast<__m256i*>(values),
            _mm256_permute4x64_epi64(
                _mm256_packs_epi32(
                    TwoWindowSums<G, Bgr24>(window(k), window(k + 1), weights + size_t(k / 2) * step, groups),
                    later),
                0xD8));
        std::memcpy(out + 4 * size_t(k), values, 4 * sizeof(int16_t) * size_t(span - k));
    }
}

// The 256-bit across form for windows of `pairs` pairs (whole twos).
using AcrossBytes = void (*)(const uint8_t*, const uint8_t*, int32_t, const ColumnWindows&, int32_t,
                             int16_t*);
template <bool Bgr24> AcrossBytes WideAcrossFor(int32_t pairs) {
    switch (pairs / 2) {
    case 1:
        return FixedAcrossWide<1, Bgr24>;
    case 2:
        return FixedAcrossWide<2, Bgr24>;
    case 3:
        return FixedAcrossWide<3, Bgr24>;
    case 4:
        return FixedAcrossWide<4, Bgr24>;
    default:
        return FixedAcrossWide<0, Bgr24>;
    }
}

// FixedDown eight pixels at a time in 256 bits; the same sums, holding and laying of colours.
template <int P>
__attribute__((target("avx2"))) bool FixedDownWide(const int16_t* const* lines, const int32_t* weight,
                                                   int32_t pairs, int32_t span, ARGB* colours,
                                                   const detail::RasterView* target, int32_t x0, int32_t y) {
    const int32_t count = P > 0 ? P : pairs;
    const __m256i round = _mm256_set1_epi32(1 << 19);
    const __m256i zero = _mm256_setzero_si256();
    const __m256i most = _mm256_set1_epi16(255);
    uint8_t* direct = target ? target->Row(y) + 4 * size_t(x0) : nullptr;
    bool allOpaque = true;
    for (int32_t k = 0; k < span; k += 8) {
        // Each half of s0 holds pixel k (low) and k + 2 (high) as it goes; s1 k + 1 and k + 3;
        // s2 and s3 the same four later.
        __m256i s0 = zero, s1 = zero, s2 = zero, s3 = zero;
        for (int32_t q = 0; q < count; ++q) {
            const __m256i w = _mm256_set1_epi32(weight[q]);
            const int16_t* a = lines[2 * q] + 4 * size_t(k);
            const int16_t* b = lines[2 * q + 1] + 4 * size_t(k);
            const __m256i a0 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(a));
            const __m256i b0 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(b));
            const __m256i a1 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(a + 16));
            const __m256i b1 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(b + 16));
            s0 = _mm256_add_epi32(s0, _mm256_madd_epi16(_mm256_unpacklo_epi16(a0, b0), w));
            s1 = _mm256_add_epi32(s1, _mm256_madd_epi16(_mm256_unpackhi_epi16(a0, b0), w));
            s2 = _mm256_add_epi32(s2, _mm256_madd_epi16(_mm256_unpacklo_epi16(a1, b1), w));
            s3 = _mm256_add_epi32(s3, _mm256_madd_epi16(_mm256_unpackhi_epi16(a1, b1), w));
        }
        s0 = _mm256_srai_epi32(_mm256_add_epi32(s0, round), 20);
        s1 = _mm256_srai_epi32(_mm256_add_epi32(s1, round), 20);
        s2 = _mm256_srai_epi32(_mm256_add_epi32(s2, round), 20);
        s3 = _mm256_srai_epi32(_mm256_add_epi32(s3, round), 20);
        // Packing keeps to the halves: pixels k .. k + 3 and k + 4 .. k + 7 in order.
        __m256i low = _mm256_max_epi16(_mm256_packs_epi32(s0, s1), zero);
        __m256i high = _mm256_max_epi16(_mm256_packs_epi32(s2, s3), zero);
        low = _mm256_min_epi16(
            low, _mm256_min_epi16(_mm256_shufflehi_epi16(_mm256_shufflelo_epi16(low, 0xFF), 0xFF), most));
        high = _mm256_min_epi16(
            high, _mm256_min_epi16(_mm256_shufflehi_epi16(_mm256_shufflelo_epi16(high, 0xFF), 0xFF), most));
        // The byte pack interleaves the halves' pixel pairs: k, k + 1, k + 4, k + 5 | k + 2, k + 3,
        // k + 6, k + 7; the 64-bit quarters put back in order.
        const __m256i bytes = _mm256_permute4x64_epi64(_mm256_packus_epi16(low, high), 0xD8);
        const uint32_t alphas =
            uint32_t(_mm256_movemask_epi8(_mm256_cmpeq_epi8(bytes, _mm256_set1_epi8(-1))));
        const bool opaque = (alphas & 0x88888888u) == 0x88888888u;
        const int32_t n = std::min(8, span - k);
        if (direct && opaque && n == 8) {
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(direct + 4 * size_t(k)), bytes);
            continue;
        }
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(colours + k), bytes);
        if (!LayGroup(colours + k, n, opaque, target, x0 + k, y)) allOpaque = false;
    }
    return allOpaque;
}
#endif

// Draws rows iy0 .. iy0 + rows.start.size() - 2 of the target span ix0 .. ix0 + span; `covered` marks
// the columns inside the picture. The source rows come from the region when it was read whole,
// else from `source` as they are first needed, premultiplied as the region would hold them. False,
// with nothing drawn, when a column's folded weights leave 16 bits (see BuildWindows).
bool ScaleFixed(const SourceRegion& region, const detail::RasterView& source,
                const detail::RasterView& target, int32_t ix0, int32_t iy0, int32_t span,
                const std::vector<uint8_t>& covered, KeptSeparableTaps& kept) {
    const bool wide = WideVectors();
    const SeparableTaps& rows = kept.rows;
    const int32_t rowCount = int32_t(rows.start.size()) - 1;
    FixedTables& fixed = kept.fixed;
    if (!fixed.built || fixed.wide != wide) {
        fixed.built = false;
        // The wide form reads windows of whole fours of pixels; the narrow one windows of whole pairs.
        // Either holds the farthest reach of a column's taps.
        const int32_t reach = kept.columns.MaxReach();
        if (reach == 0) return true; // no column covered
        // Pairs a column needs; the wide form takes them in twos (four pixels a load).
        const int32_t needed = (reach + 1) / 2;
        fixed.columnPairs = wide ? needed + (needed & 1) : needed;
        if (!BuildWindows(kept.columns, fixed.columnPairs, region.width, wide, fixed.windows)) return false;
        fixed.rowPairsMost = (rows.MaxCount() + 1) / 2;
        fixed.ringRows = std::max({rows.MaxReach(), 2 * fixed.rowPairsMost, 1});
        const size_t most = size_t(fixed.rowPairsMost);
        fixed.rowIndex.assign(size_t(rowCount) * 2 * most, 0);
        fixed.rowWeight.assign(size_t(rowCount) * most, 0);
        std::vector<int16_t> w(2 * most);
        for (int32_t r = 0; r < rowCount; ++r) {
            const int32_t n = rows.start[size_t(r) + 1] - rows.start[size_t(r)];
            if (n == 0) continue;
            const int32_t pairs = (n + 1) / 2;
            // Padding rows repeat the last: a row never resampled for this one alone.
            FixedTaps(rows.index.data() + rows.start[size_t(r)], rows.weight.data() + rows.start[size_t(r)],
                      n, pairs, 0, fixed.rowIndex.data() + size_t(r) * 2 * most, w.data());
            for (int32_t q = 0; q < pairs; ++q)
                fixed.rowWeight[size_t(r) * most + size_t(q)] =
                    PackedPair(w[2 * size_t(q)], w[2 * size_t(q) + 1]);
        }
        fixed.wide = wide;
        fixed.built = true;
    }
    const int32_t columnPairs = fixed.columnPairs;
    const ColumnWindows& windows = fixed.windows;

    // A source row as the resampler reads it: premultiplied, followed by transparent black so that a
    // window of a row narrower than the window stays inside it.
    const int32_t windowLength = 2 * columnPairs;
    const bool padded = region.width < windowLength;
    std::vector<ARGB> line(size_t(region.width) + size_t(windowLength), 0);
    const bool opaqueSource = source.format == PixelFormat24bppRGB || source.format == PixelFormat32bppRGB;
    auto sourceRow = [&](int32_t s) -> const ARGB* {
        const size_t width = size_t(region.width);
        if (region.filled) {
            const ARGB* row = region.pixels.data() + size_t(s) * width;
            if (!padded) return row;
            std::memcpy(line.data(), row, width * sizeof(ARGB));
            return line.data();
        }
        detail::ReadRow(source, region.x0, region.y0 + s, region.width, line.data());
        if (!opaqueSource) PremultiplyRow(line.data(), region.width);
        return line.data();
    };

    // With 256-bit vectors, 24-bit rows of a picture that is not the target are read where they lie
    // (the region is then never read whole): a window that would read past its row's end reads from a
    // copy of the row's last pixels instead.
    using Across = void (*)(const ARGB*, const ColumnWindows&, int32_t, int16_t*);
    Across acrossForm = nullptr;
#if defined(__x86_64__)
    const bool rows24 = wide && kLittleEndian && !region.filled && source.format == PixelFormat24bppRGB;
    AcrossBytes acrossBytes = nullptr;
    if (wide) acrossBytes = rows24 ? WideAcrossFor<true>(columnPairs) : WideAcrossFor<false>(columnPairs);
    const int32_t tailStart = std::max(0, region.width - windowLength - 2);
    std::vector<uint8_t> tail(rows24 ? 3 * size_t(region.width - tailStart) + 32 : 0, 0);
#endif
    if (!wide) {
        static constexpr Across kAcross[kFixedUnrolledPairs] = {FixedAcross<1>, FixedAcross<2>,
                                                                FixedAcross<3>, FixedAcross<4>};
        acrossForm = columnPairs <= kFixedUnrolledPairs ? kAcross[columnPairs - 1] : FixedAcross<0>;
    }

    // Resampled source rows, kept in a ring by source row: four channels of 16 bits per target
    // column, seven spare columns so that pixels can be read eight at a time. The ring holds every
    // row one target row reads (the farthest reach of a row's taps, and its padding).
    const int32_t rowPairsMost = fixed.rowPairsMost;
    const int32_t ringRows = fixed.ringRows;
    const size_t rowValues = (size_t(span) + 7) * 4;
    std::vector<int16_t> ring(size_t(ringRows) * rowValues, 0);
    std::vector<int32_t> ringRow(static_cast<size_t>(ringRows), -1);
    auto across = [&](int32_t s) -> const int16_t* {
        const size_t slot = size_t(s % ringRows);
        int16_t* out = ring.data() + slot * rowValues;
        if (ringRow[slot] == s) return out;
        ringRow[slot] = s;
#if defined(__x86_64__)
        if (rows24) {
            const uint8_t* row = source.Row(region.y0 + s) + 3 * size_t(region.x0);
            std::memcpy(tail.data(), row + 3 * size_t(tailStart), 3 * size_t(region.width - tailStart));
            acrossBytes(row, tail.data(), tailStart, windows, span, out);
            return out;
        }
        if (acrossBytes) {
            acrossBytes(reinterpret_cast<const uint8_t*>(sourceRow(s)), nullptr, 0, windows, span, out);
            return out;
        }
#endif
        acrossForm(sourceRow(s), windows, span, out);
        return out;
    };

    // Rows of 32-bit targets are written as they are summed when every column is drawn; rows of
    // 24-bit targets are narrowed at once when every colour is opaque.
    const bool whole = std::all_of(covered.begin(), covered.end(), [](uint8_t c) { return c != 0; });
    const bool direct = kLittleEndian && whole &&
                        (target.format == PixelFormat32bppARGB || target.format == PixelFormat32bppRGB);
    const bool narrow = kLittleEndian && whole && target.format == PixelFormat24bppRGB;
    std::vector<ARGB> colours(size_t(span) + 7);
    using Down = bool (*)(const int16_t* const*, const int32_t*, int32_t, int32_t, ARGB*,
                          const detail::RasterView*, int32_t, int32_t);
    // By the row's pairs of taps; the last form takes any count.
    static constexpr Down kDown[kFixedUnrolledPairs + 1] = {FixedDown<1>, FixedDown<2>, FixedDown<3>,
                                                            FixedDown<4>, FixedDown<0>};
#if defined(__x86_64__)
    static constexpr Down kDownWide[kFixedUnrolledPairs + 1] = {
        FixedDownWide<1>, FixedDownWide<2>, FixedDownWide<3>, FixedDownWide<4>, FixedDownWide<0>};
    const Down* down = wide ? kDownWide : kDown;
#else
    const Down* down = kDown;
#endif
    std::vector<const int16_t*> lines(2 * size_t(rowPairsMost));
    for (int32_t r = 0; r < rowCount; ++r) {
        const int32_t n = rows.start[size_t(r) + 1] - rows.start[size_t(r)];
        if (n == 0) continue;
        const int32_t pairs = (n + 1) / 2;
        const int32_t* index = fixed.rowIndex.data() + size_t(r) * 2 * size_t(rowPairsMost);
        const int32_t* weight = fixed.rowWeight.data() + size_t(r) * size_t(rowPairsMost);
        for (int32_t t = 0; t < 2 * pairs; ++t) lines[size_t(t)] = across(index[t]);
        const detail::RasterView* to = direct ? &target : nullptr;
        ARGB* out = colours.data();
        const Down form = down[std::min(pairs, kFixedUnrolledPairs + 1) - 1];
        const bool opaque = form(lines.data(), weight, pairs, span, out, to, ix0, iy0 + r);
        if (direct) continue;
        if (narrow && opaque) {
            detail::NarrowToBgr24(reinterpret_cast<const uint8_t*>(out),
                                  target.Row(iy0 + r) + 3 * size_t(ix0), span);
            continue;
        }
        colours.resize(size_t(span));
        FlushRow(target, iy0 + r, ix0, colours, covered);
        colours.resize(size_t(span) + 7);
    }
    ++fixedPointScales;
    return true;
}

#endif

} // namespace

namespace detail {

void SetDrawFastPaths(bool on) {
    drawFastPaths.store(on, std::memory_order_relaxed);
}

bool DrawFastPaths() {
    return drawFastPaths.load(std::memory_order_relaxed);
}

void SetDrawWideVectors(bool on) {
    drawWideVectors.store(on, std::memory_order_relaxed);
}

int64_t FixedPointScalesOnThisThread() {
    return fixedPointScales;
}

} // namespace detail

Status Graphics::DrawImage(Bitmap* image, const Rect& dest, int32_t srcX, int32_t srcY, int32_t srcWidth,
                           int32_t srcHeight, Unit srcUnit) {
    const double corners[6] = {double(dest.X), double(dest.Y), double(dest.X) + dest.Width,
                               double(dest.Y), double(dest.X), double(dest.Y) + dest.Height};
    return DrawImageParallelogram(image, corners, srcX, srcY, srcWidth, srcHeight, srcUnit);
}

Status Graphics::DrawImage(Bitmap* image, const RectF& dest, float srcX, float srcY, float srcWidth,
                           float srcHeight, Unit srcUnit) {
    const double corners[6] = {dest.X, dest.Y, double(dest.X) + dest.Width,
                               dest.Y, dest.X, double(dest.Y) + dest.Height};
    return DrawImageParallelogram(image, corners, srcX, srcY, srcWidth, srcHeight, srcUnit);
}

Status Graphics::DrawImage(Bitmap* image, const Point* destPoints, int32_t count, int32_t srcX, int32_t srcY,
                           int32_t srcWidth, int32_t srcHeight, Unit srcUnit) {
    if (!destPoints || count != 3) return Record(InvalidParameter);
    const double corners[6] = {double(destPoints[0].X), double(destPoints[0].Y), double(destPoints[1].X),
                               double(destPoints[1].Y), double(destPoints[2].X), double(destPoints[2].Y)};
    return DrawImageParallelogram(image, corners, srcX, srcY, srcWidth, srcHeight, srcUnit);
}

Status Graphics::DrawImage(Bitmap* image, const PointF* destPoints, int32_t count, float srcX, float srcY,
                           float srcWidth, float srcHeight, Unit srcUnit) {
    if (!destPoints || count != 3) return Record(InvalidParameter);
    const double corners[6] = {destPoints[0].X, destPoints[0].Y, destPoints[1].X,
                               destPoints[1].Y, destPoints[2].X, destPoints[2].Y};
    return DrawImageParallelogram(image, corners, srcX, srcY, srcWidth, srcHeight, srcUnit);
}

Status Graphics::DrawImage(Bitmap* image, int32_t x, int32_t y) {
    if (!image) return Record(InvalidParameter);
    const int32_t w = int32_t(image->GetWidth()), h = int32_t(image->GetHeight());
    return DrawImage(image, Rect{x, y, w, h}, 0, 0, w, h, UnitPixel);
}

Status Graphics::DrawImageParallelogram(Bitmap* image, const double corners[6], double srcX, double srcY,
                                        double srcWidth, double srcHeight, Unit srcUnit) {
    if (!image) return Record(InvalidParameter);
    if (srcUnit != UnitPixel && srcUnit != UnitWorld) return Record(NotImplemented);
    for (int i = 0; i < 6; ++i)
        if (!std::isfinite(corners[i])) return Record(InvalidParameter);
    if (!std::isfinite(srcX) || !std::isfinite(srcY) || !std::isfinite(srcWidth) || !std::isfinite(srcHeight))
        return Record(InvalidParameter);
    if (heldDc_) return Busy();
    const detail::RasterView target = Target();
    if (!target.scan0) return Record(WrongState);
    // The same-size copy keeps to the clip itself; every other draw goes through a keeper.
    const Rect inside = detail::ClipInside(target, clipped_, clip_);
    if (inside.Width <= 0 || inside.Height <= 0) return Ok;

    double p0x = corners[0], p0y = corners[1], p1x = corners[2], p1y = corners[3], p2x = corners[4],
           p2y = corners[5];
    // A negative source extent mirrors: the far edge of the source goes to the near corner.
    if (srcWidth < 0) {
        srcX += srcWidth;
        srcWidth = -srcWidth;
        std::swap(p0x, p1x);
        std::swap(p0y, p1y);
        p2x += p0x - p1x;
        p2y += p0y - p1y;
    }
    if (srcHeight < 0) {
        srcY += srcHeight;
        srcHeight = -srcHeight;
        const double q2x = p0x, q2y = p0y;
        p0x = p2x;
        p0y = p2y;
        p1x += p2x - q2x;
        p1y += p2y - q2y;
        p2x = q2x;
        p2y = q2y;
    }
    if (srcWidth == 0.0 || srcHeight == 0.0) return Ok;

    const double e1x = p1x - p0x, e1y = p1y - p0y; // the source's x axis, whole width
    const double e2x = p2x - p0x, e2y = p2y - p0y; // the source's y axis, whole height
    const double det = e1x * e2y - e1y * e2x;
    if (det == 0.0) return Ok;

    const detail::RasterView source = image->View();
    const bool fast = detail::DrawFastPaths();
    // A source drawn at its own size, upright or upside down, on whole pixels: each target pixel
    // takes one source pixel, row by row, converted by a copier picked once for the two formats.
    // A picture drawn onto itself takes the general path, which reads the source first.
    auto whole = [](double v) { return std::floor(v) == v && std::fabs(v) < 1e9; };
    if (fast && e1y == 0.0 && e2x == 0.0 && e1x == srcWidth && std::fabs(e2y) == srcHeight && whole(p0x) &&
        whole(p0y) && whole(srcX) && whole(srcY) && whole(srcWidth) && whole(srcHeight) &&
        !Overlap(source, target)) {
        const bool flip = e2y < 0.0;
        CopySameSize(source, target, inside, int64_t(srcX), int64_t(srcY), int64_t(srcWidth),
                     int64_t(srcHeight), int64_t(p0x), int64_t(flip ? p0y + e2y : p0y), flip,
                     interpolation_ == InterpolationModeNearestNeighbor);
        return Ok;
    }
    const detail::ClipKeeper keep(target, clipped_, clip_);

    // The part of the source rectangle that lies on the image.
    const int32_t rx0 = int32_t(std::clamp(std::floor(srcX), 0.0, double(source.width)));
    const int32_t ry0 = int32_t(std::clamp(std::floor(srcY), 0.0, double(source.height)));
    const int32_t rx1 = int32_t(std::clamp(std::ceil(srcX + srcWidth), 0.0, double(source.width)));
    const int32_t ry1 = int32_t(std::clamp(std::ceil(srcY + srcHeight), 0.0, double(source.height)));
    const Kernel kernel = KernelFor(interpolation_);
    SourceRegion region;
    if (!PlaceRegion(rx0, ry0, rx1, ry1, region)) return Ok;
    // Smooth upright scaling of a picture that is not the target reads its rows as it needs them
    // (the fixed-point resampler below); every other draw reads the region first.
    const bool rowsLater =
        fast && kernel.kind != KernelKind::Nearest && e1y == 0.0 && e2x == 0.0 && !Overlap(source, target);
    if (!rowsLater) FillRegion(source, kernel.kind != KernelKind::Nearest, region);

    // Target pixels whose centres (i + 0.5, j + 0.5) may fall inside the parallelogram.
    const double p3x = p1x + e2x, p3y = p1y + e2y;
    const double minX = std::min({p0x, p1x, p2x, p3x}), maxX = std::max({p0x, p1x, p2x, p3x});
    const double minY = std::min({p0y, p1y, p2y, p3y}), maxY = std::max({p0y, p1y, p2y, p3y});
    const int32_t ix0 = int32_t(std::clamp(std::ceil(minX - 0.5), 0.0, double(target.width)));
    const int32_t ix1 = int32_t(std::clamp(std::ceil(maxX - 0.5), 0.0, double(target.width)));
    const int32_t iy0 = int32_t(std::clamp(std::ceil(minY - 0.5), 0.0, double(target.height)));
    const int32_t iy1 = int32_t(std::clamp(std::ceil(maxY - 0.5), 0.0, double(target.height)));
    if (ix0 >= ix1 || iy0 >= iy1) return Ok;

    // Fractions (a along the source's x axis, b along its y axis) of a target point:
    // a = ((px - p0x) * e2y - (py - p0y) * e2x) / det, b = (e1x * (py - p0y) - e1y * (px - p0x)) / det.
    const double dadx = e2y / det, dady = -e2x / det;
    const double dbdx = -e1y / det, dbdy = e1x / det;
    auto fractionA = [&](double px, double py) { return ((px - p0x) * e2y - (py - p0y) * e2x) / det; };
    auto fractionB = [&](double px, double py) { return (e1x * (py - p0y) - e1y * (px - p0x)) / det; };

    // Source pixels per target pixel along each source axis, for the high-quality reductions, by
    // whatever factor. Past the region's own extent a wider kernel would only spread its weights over
    // the same pixels, so it is held there, which bounds a position's taps by about four times the
    // region's extent (the work of a reduction stays in proportion to the pixels it reads).
    const double lengthX = std::hypot(e1x, e1y), lengthY = std::hypot(e2x, e2y);
    const double widenX = kernel.widenWhenShrinking
                              ? std::clamp(srcWidth / lengthX, 1.0, std::max(1.0, double(region.width)))
                              : 1.0;
    const double widenY = kernel.widenWhenShrinking
                              ? std::clamp(srcHeight / lengthY, 1.0, std::max(1.0, double(region.height)))
                              : 1.0;

    // Source position of fractions (a, b) in the region's pixel-centre coordinates; false when
    // the point lies outside the parallelogram or off the image.
    auto sourceU = [&](double a) { return srcX + a * srcWidth; };
    auto sourceV = [&](double b) { return srcY + b * srcHeight; };
    auto onSource = [&](double a, double u, double b, double v) {
        return a >= 0.0 && a < 1.0 && b >= 0.0 && b < 1.0 && u >= rx0 && u < rx1 && v >= ry0 && v < ry1;
    };

    const int32_t spanWidth = ix1 - ix0;
    std::vector<ARGB> colours(static_cast<size_t>(spanWidth));
    std::vector<uint8_t> covered(static_cast<size_t>(spanWidth));
    Taps tapsU, tapsV;

    const bool straight = dady == 0.0 && dbdx == 0.0; // a follows the column, b the row
    const bool turned = dadx == 0.0 && dbdy == 0.0;   // a follows the row, b the column
    auto nearestIndex = [](double position, int32_t origin, int32_t count) {
        const double index = std::floor(position) - origin;
        return int32_t(std::clamp(index, 0.0, double(count - 1)));
    };
    if (kernel.kind == KernelKind::Nearest) {
        // Each target pixel takes the source pixel under its centre, unchanged.
        std::vector<int32_t> columnIndex(static_cast<size_t>(spanWidth));
        std::vector<uint8_t> columnOk(static_cast<size_t>(spanWidth), 1);
        if (straight || turned) {
            for (int32_t i = ix0; i < ix1; ++i) {
                const size_t k = size_t(i - ix0);
                const double px = i + 0.5;
                if (straight) {
                    const double a = fractionA(px, p0y), u = sourceU(a);
                    columnOk[k] = a >= 0.0 && a < 1.0 && u >= rx0 && u < rx1;
                    columnIndex[k] = nearestIndex(u, rx0, region.width);
                } else {
                    const double b = fractionB(px, p0y), v = sourceV(b);
                    columnOk[k] = b >= 0.0 && b < 1.0 && v >= ry0 && v < ry1;
                    columnIndex[k] = nearestIndex(v, ry0, region.height);
                }
            }
        }
        for (int32_t j = iy0; j < iy1; ++j) {
            const double py = j + 0.5;
            if (straight || turned) {
                const double f = straight ? fractionB(p0x, py) : fractionA(p0x, py);
                const double position = straight ? sourceV(f) : sourceU(f);
                const bool rowOk =
                    f >= 0.0 && f < 1.0 &&
                    (straight ? position >= ry0 && position < ry1 : position >= rx0 && position < rx1);
                if (!rowOk) continue;
                const int32_t s = straight ? nearestIndex(position, ry0, region.height)
                                           : nearestIndex(position, rx0, region.width);
                for (int32_t i = 0; i < spanWidth; ++i) {
                    covered[size_t(i)] = columnOk[size_t(i)];
                    if (covered[size_t(i)])
                        colours[size_t(i)] = straight ? region.At(columnIndex[size_t(i)], s)
                                                      : region.At(s, columnIndex[size_t(i)]);
                }
            } else {
                for (int32_t i = ix0; i < ix1; ++i) {
                    const double px = i + 0.5;
                    const double a = fractionA(px, py), b = fractionB(px, py);
                    const double u = sourceU(a), v = sourceV(b);
                    const size_t k = size_t(i - ix0);
                    covered[k] = onSource(a, u, b, v);
                    if (covered[k])
                        colours[k] = region.At(nearestIndex(u, rx0, region.width),
                                               nearestIndex(v, ry0, region.height));
                }
            }
            FlushRow(target, j, ix0, colours, covered);
        }
        return Ok;
    }
    if ((straight || turned) && fast) {
        // The separable resampler below with flat tap tables and the four channels of a pixel
        // summed at once; the same sums in the same order, so the same pixels.
        const int32_t lineLength = straight ? region.width : region.height;
        // Column k's taps are tapIndex/tapWeight[tapStart[k] .. tapStart[k + 1]).
        std::vector<int32_t> tapStart(static_cast<size_t>(spanWidth) + 1, 0);
        std::vector<int32_t> tapIndex;
        std::vector<float> tapWeight;
#if defined(__SSE2__)
        // Upright draws take the taps of the thread's last draw when everything they are built from is
        // the same, bit for bit; the key is cleared while new ones are built.
        KeptSeparableTaps* kept = straight ? &KeptTaps() : nullptr;
        std::vector<uint64_t> key;
        if (kept) {
            for (double input : {double(kernel.kind), kernel.radius, widenX, widenY, p0x, p0y, e1x, e1y, e2x,
                                 e2y, det, srcX, srcY, srcWidth, srcHeight})
                key.push_back(std::bit_cast<uint64_t>(input));
            for (int32_t input : {rx0, rx1, ry0, ry1, ix0, ix1, iy0, iy1})
                key.push_back(uint64_t(uint32_t(input)));
            if (kept->key == key) {
                tapStart = kept->columns.start;
                tapIndex = kept->columns.index;
                tapWeight = kept->columns.weight;
                covered = kept->covered;
            } else {
                kept->key.clear();
                kept->fixed.built = false;
            }
        }
        const bool builtBefore = kept && !kept->key.empty();
#else
        constexpr bool builtBefore = false;
#endif
        for (int32_t i = ix0; i < ix1 && !builtBefore; ++i) {
            const double px = i + 0.5;
            const size_t k = size_t(i - ix0);
            if (straight) {
                const double a = fractionA(px, p0y), u = sourceU(a);
                covered[k] = a >= 0.0 && a < 1.0 && u >= rx0 && u < rx1;
                if (covered[k]) BuildTaps(kernel, u - 0.5 - rx0, widenX, region.width, tapsU);
            } else {
                const double b = fractionB(px, p0y), v = sourceV(b);
                covered[k] = b >= 0.0 && b < 1.0 && v >= ry0 && v < ry1;
                if (covered[k]) BuildTaps(kernel, v - 0.5 - ry0, widenY, region.height, tapsU);
            }
            if (covered[k]) {
                tapIndex.insert(tapIndex.end(), tapsU.index.begin(), tapsU.index.end());
                tapWeight.insert(tapWeight.end(), tapsU.weight.begin(), tapsU.weight.end());
            }
            tapStart[k + 1] = int32_t(tapIndex.size());
        }
        // The tap count shared by every column (the usual case when enlarging), else 0: columns of
        // uncovered pixels hold no taps and do not count.
        int32_t uniformTaps = -1;
        for (int32_t k = 0; k < spanWidth; ++k) {
            const int32_t n = tapStart[size_t(k) + 1] - tapStart[size_t(k)];
            if (!covered[size_t(k)]) continue;
            uniformTaps = uniformTaps < 0 || uniformTaps == n ? n : 0;
        }
#if defined(__SSE2__)
        if (kept) {
            if (!builtBefore) {
                SeparableTaps& rows = kept->rows;
                rows.start.assign(1, 0);
                rows.index.clear();
                rows.weight.clear();
                for (int32_t j = iy0; j < iy1; ++j) {
                    const double b = fractionB(p0x, j + 0.5), v = sourceV(b);
                    if (b >= 0.0 && b < 1.0 && v >= ry0 && v < ry1) {
                        BuildTaps(kernel, v - 0.5 - ry0, widenY, region.height, tapsV);
                        rows.index.insert(rows.index.end(), tapsV.index.begin(), tapsV.index.end());
                        rows.weight.insert(rows.weight.end(), tapsV.weight.begin(), tapsV.weight.end());
                    }
                    rows.start.push_back(int32_t(rows.index.size()));
                }
                kept->columns = SeparableTaps{tapStart, tapIndex, tapWeight};
                kept->covered = covered;
                kept->key = std::move(key);
            }
            if (ScaleFixed(region, source, target, ix0, iy0, spanWidth, covered, *kept)) return Ok;
        }
#endif
        if (!region.filled) FillRegion(source, true, region);
        std::vector<Quad> tapWeights;
        tapWeights.reserve(tapWeight.size());
        for (float w : tapWeight) tapWeights.push_back(QuadSplat(w));
        std::vector<Quad> line(static_cast<size_t>(lineLength));
        Taps lineTaps;
        bool lineValid = false;
        for (int32_t j = iy0; j < iy1; ++j) {
            const double py = j + 0.5;
            bool rowOk;
            if (straight) {
                const double b = fractionB(p0x, py), v = sourceV(b);
                rowOk = b >= 0.0 && b < 1.0 && v >= ry0 && v < ry1;
                if (rowOk) BuildTaps(kernel, v - 0.5 - ry0, widenY, region.height, tapsV);
            } else {
                const double a = fractionA(p0x, py), u = sourceU(a);
                rowOk = a >= 0.0 && a < 1.0 && u >= rx0 && u < rx1;
                if (rowOk) BuildTaps(kernel, u - 0.5 - rx0, widenX, region.width, tapsV);
            }
            if (!rowOk) continue;
            if (!lineValid || tapsV.index != lineTaps.index || tapsV.weight != lineTaps.weight) {
                const size_t n = tapsV.index.size();
                // Tap by tap over the whole line: each pixel's sum takes the same steps in the
                // same order as summing pixel by pixel.
                std::fill(line.begin(), line.end(), QuadZero());
                for (size_t t = 0; t < n; ++t) {
                    const Quad weight = QuadSplat(tapsV.weight[t]);
                    const int32_t s = tapsV.index[t];
                    Quad* sums = line.data();
                    if (straight) {
                        const ARGB* pixels = region.pixels.data() + size_t(s) * size_t(region.width);
                        for (int32_t p = 0; p < lineLength; ++p)
                            sums[p] = QuadAdd(sums[p], weight, QuadOf(pixels[p]));
                    } else {
                        for (int32_t p = 0; p < lineLength; ++p)
                            sums[p] = QuadAdd(sums[p], weight, QuadOf(region.At(s, p)));
                    }
                }
                lineTaps = tapsV;
                lineValid = true;
            }
            const int32_t* index = tapIndex.data();
            const Quad* weight = tapWeights.data();
            if (uniformTaps == 2) {
                SumColumns<2>(spanWidth, covered.data(), index, weight, line.data(), colours.data());
            } else if (uniformTaps == 4) {
                SumColumns<4>(spanWidth, covered.data(), index, weight, line.data(), colours.data());
            } else {
                for (int32_t i = 0; i < spanWidth; ++i) {
                    if (!covered[size_t(i)]) continue;
                    Quad sum = QuadZero();
                    for (int32_t t = tapStart[size_t(i)]; t < tapStart[size_t(i) + 1]; ++t)
                        sum = QuadAdd(sum, weight[t], line[size_t(index[t])]);
                    colours[size_t(i)] = QuadStraight(sum);
                }
            }
            FlushRow(target, j, ix0, colours, covered);
        }
        return Ok;
    }
    if (straight || turned) {
        // Separable: the taps along the axis that follows the target column are made once per
        // column; per row the source is first reduced along the other axis into a line.
        const int32_t lineLength = straight ? region.width : region.height;
        std::vector<Taps> columnTaps(static_cast<size_t>(spanWidth));
        std::vector<uint8_t> columnOk(static_cast<size_t>(spanWidth));
        for (int32_t i = ix0; i < ix1; ++i) {
            const double px = i + 0.5;
            const size_t k = size_t(i - ix0);
            if (straight) {
                const double a = fractionA(px, p0y), u = sourceU(a);
                columnOk[k] = a >= 0.0 && a < 1.0 && u >= rx0 && u < rx1;
                if (columnOk[k]) BuildTaps(kernel, u - 0.5 - rx0, widenX, region.width, columnTaps[k]);
            } else {
                const double b = fractionB(px, p0y), v = sourceV(b);
                columnOk[k] = b >= 0.0 && b < 1.0 && v >= ry0 && v < ry1;
                if (columnOk[k]) BuildTaps(kernel, v - 0.5 - ry0, widenY, region.height, columnTaps[k]);
            }
        }
        std::vector<Accum> line(static_cast<size_t>(lineLength));
        Taps lineTaps;
        bool lineValid = false;
        for (int32_t j = iy0; j < iy1; ++j) {
            const double py = j + 0.5;
            bool rowOk;
            if (straight) {
                const double b = fractionB(p0x, py), v = sourceV(b);
                rowOk = b >= 0.0 && b < 1.0 && v >= ry0 && v < ry1;
                if (rowOk) BuildTaps(kernel, v - 0.5 - ry0, widenY, region.height, tapsV);
            } else {
                const double a = fractionA(p0x, py), u = sourceU(a);
                rowOk = a >= 0.0 && a < 1.0 && u >= rx0 && u < rx1;
                if (rowOk) BuildTaps(kernel, u - 0.5 - rx0, widenX, region.width, tapsV);
            }
            if (!rowOk) continue;
            // Rows that sample the same source rows share their line.
            if (!lineValid || tapsV.index != lineTaps.index || tapsV.weight != lineTaps.weight) {
                std::fill(line.begin(), line.end(), Accum{});
                for (size_t t = 0; t < tapsV.index.size(); ++t) {
                    const float w = tapsV.weight[t];
                    const int32_t s = tapsV.index[t];
                    for (int32_t p = 0; p < lineLength; ++p)
                        line[size_t(p)].Add(straight ? region.At(p, s) : region.At(s, p), w);
                }
                lineTaps = tapsV;
                lineValid = true;
            }
            for (int32_t i = 0; i < spanWidth; ++i) {
                covered[size_t(i)] = columnOk[size_t(i)];
                if (!covered[size_t(i)]) continue;
                const Taps& taps = columnTaps[size_t(i)];
                Accum sum;
                for (size_t t = 0; t < taps.index.size(); ++t)
                    sum.Add(line[size_t(taps.index[t])], taps.weight[t]);
                colours[size_t(i)] = sum.Straight();
            }
            FlushRow(target, j, ix0, colours, covered);
        }
        return Ok;
    }

    // Any other parallelogram: taps per pixel.
    for (int32_t j = iy0; j < iy1; ++j) {
        const double py = j + 0.5;
        for (int32_t i = ix0; i < ix1; ++i) {
            const double px = i + 0.5;
            const double a = fractionA(px, py), b = fractionB(px, py);
            const double u = sourceU(a), v = sourceV(b);
            const size_t k = size_t(i - ix0);
            covered[k] = onSource(a, u, b, v);
            if (!covered[k]) continue;
            BuildTaps(kernel, u - 0.5 - rx0, widenX, region.width, tapsU);
            BuildTaps(kernel, v - 0.5 - ry0, widenY, region.height, tapsV);
            Accum sum;
            for (size_t ty = 0; ty < tapsV.index.size(); ++ty) {
                Accum across;
                for (size_t tx = 0; tx < tapsU.index.size(); ++tx)
                    across.Add(region.At(tapsU.index[tx], tapsV.index[ty]), tapsU.weight[tx]);
                sum.Add(across, tapsV.weight[ty]);
            }
            colours[k] = sum.Straight();
        }
        FlushRow(target, j, ix0, colours, covered);
    }
    return Ok;
}

Status Graphics::DrawCachedBitmap(const CachedBitmap* cached, int32_t x, int32_t y) {
    if (!cached) return Record(InvalidParameter);
    if (heldDc_) return Busy();
    const detail::RasterView target = Target();
    if (!target.scan0) return Record(WrongState);
    const detail::ClipKeeper keep(target, clipped_, clip_);
    if (keep.Nothing()) return Ok;
    const int32_t x0 = std::max(0, x),
                  x1 = int32_t(std::min<int64_t>(target.width, int64_t(x) + cached->GetWidth()));
    const int32_t y0 = std::max(0, y),
                  y1 = int32_t(std::min<int64_t>(target.height, int64_t(y) + cached->GetHeight()));
    for (int32_t row = y0; row < y1; ++row)
        if (x1 > x0) detail::BlendRow(target, x0, row, x1 - x0, cached->Row(row - y) + (x0 - x));
    return Ok;
}

CachedBitmap::~CachedBitmap() = default;

std::unique_ptr<CachedBitmap> CachedBitmap::Create(Bitmap* bitmap, Graphics* graphics, Status* status) {
    if (!bitmap || !graphics) {
        detail::SetStatus(status, InvalidParameter);
        return nullptr;
    }
    std::unique_ptr<CachedBitmap> cached(new CachedBitmap);
    const detail::RasterView view = bitmap->View();
    cached->width_ = view.width;
    cached->height_ = view.height;
    cached->pixels_.resize(size_t(view.width) * size_t(view.height));
    for (int32_t y = 0; y < view.height; ++y)
        detail::ReadRow(view, 0, y, view.width, cached->pixels_.data() + size_t(y) * size_t(view.width));
    detail::SetStatus(status, Ok);
    return cached;
}

} // namespace gdiplus
