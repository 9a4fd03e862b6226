// The still encoding core: colour conversion, chroma filters, transform, quantiser and the stream.
#include "dvd/transcode/mpeg2enc/StillEncodeCore.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "dvd/platform/base/system/SimpleException.h"
#include "dvd/platform/streams/pixmaps/Pixmap.h"
#include "dvd/transcode/CodecTables.h"
#include "dvd/transcode/MallocDog.h"
#include "dvd/transcode/mpeg2enc/StillTables.h"

#if defined(__x86_64__)
#include <emmintrin.h>
#endif

namespace {

StillEncodeState gStillEncodeState;

constexpr uint32_t kStillSequenceHeaderCode = 0x000001B3;
constexpr uint32_t kStillExtensionStartCode = 0x000001B5;
constexpr uint32_t kStillSequenceEndCode = 0x000001B7;
constexpr uint32_t kStillGroupStartCode = 0x000001B8;
constexpr uint32_t kStillPictureStartCode = 0x00000100;
constexpr uint32_t kStillSliceStartCode = 0x00000101;

// A working block of the encode from the current watchdog.
void* StillDogAlloc(int64_t size, int32_t line) {
    void* block = size >= 0 && size <= INT32_MAX ? dog_malloc(int32_t(size)) : nullptr;
    if (block == nullptr) throw simple_exception("dog_malloc failed\n", kModuleFrameEncoder, line);
    return block;
}

void PutStartCode(uint32_t code) {
    PadToByte();
    WriteBits(code, 32);
}

// ceil(bit rate / 400), the bit rate in units of 400 bit/s.
uint32_t BitRateUnits(const StillEncodeState& s) {
    return uint32_t(std::ceil(s.bitRate / 400.0));
}

using codectables::DctLanes;
using codectables::DctWhole;

// Four bytes, four int16_t and four int64_t (the mask of a comparison of DctLanes).
using StillBytes4 [[gnu::vector_size(4)]] = uint8_t;
using StillShorts4 [[gnu::vector_size(8)]] = int16_t;
using StillLongs [[gnu::vector_size(32)]] = int64_t;

template <typename V> [[gnu::always_inline]] inline V LoadLanes(const void* from) {
    V lanes;
    std::memcpy(&lanes, from, sizeof lanes);
    return lanes;
}

template <typename V> [[gnu::always_inline]] inline void StoreLanes(void* to, const V& lanes) {
    std::memcpy(to, &lanes, sizeof lanes);
}

// True where any lane of a comparison's result is set.
[[gnu::always_inline]] inline bool AnyLane(const StillLongs& mask) {
    using Longs2 [[gnu::vector_size(16)]] = int64_t;
    const Longs2 both =
        Longs2(__builtin_shufflevector(mask, mask, 0, 1)) | Longs2(__builtin_shufflevector(mask, mask, 2, 3));
#if defined(__x86_64__)
    return _mm_movemask_pd(__m128d(both)) != 0;
#else
    return (both[0] | both[1]) != 0;
#endif
}

using codectables::WholeToLanes;

// floor(t) lane by lane for |t| below 2^51: the nearest whole number (through 1.5 x 2^52, where the
// doubles are whole), less one where that is above t.
[[gnu::always_inline]] inline void FloorToLanes(const DctLanes& t, DctLanes& out) {
    const DctLanes magic = {0x1.8p52, 0x1.8p52, 0x1.8p52, 0x1.8p52};
    const DctLanes nearest = (t + magic) - magic;
    const DctLanes one = {1.0, 1.0, 1.0, 1.0}, zero = {};
    out = nearest - (nearest > t ? one : zero);
}

// Four whole numbers in 0..255 into four bytes.
[[gnu::always_inline, maybe_unused]] inline void StoreWholeBytes(uint8_t* to, const DctWhole& w) {
#if defined(__x86_64__)
    const __m128i shorts = _mm_packs_epi32(__m128i(w), __m128i(w));
    const int32_t bytes = _mm_cvtsi128_si32(_mm_packus_epi16(shorts, shorts));
    std::memcpy(to, &bytes, 4);
#else
    StoreLanes(to, __builtin_convertvector(w, StillBytes4));
#endif
}

// Four whole numbers in the int16_t range into four int16_t.
[[gnu::always_inline]] inline void StoreWholeShorts(int16_t* to, const DctWhole& w) {
#if defined(__x86_64__)
    _mm_storel_epi64(reinterpret_cast<__m128i*>(to), _mm_packs_epi32(__m128i(w), __m128i(w)));
#else
    StoreLanes(to, __builtin_convertvector(w, StillShorts4));
#endif
}

// ---- Colour conversion.

// The conversion of one pixel (blue, green, red bytes) in double precision: the encoder's definition of
// its samples.
inline void ConvertPixel(const uint8_t* pixel, uint8_t* luma, uint8_t* cb, uint8_t* cr) {
    const double blue = pixel[0];
    const double green = pixel[1];
    const double red = pixel[2];
    const double yy = 0.299 * red + 0.587 * green + 0.114 * blue;
    const double u = (blue - yy) * 0.5 / (1.0 - 0.114);
    const double v = (red - yy) * 0.5 / (1.0 - 0.299);
    *luma = uint8_t(int32_t(yy * 219.0 / 256.0 + 16.5));
    *cb = uint8_t(int32_t(u * 224.0 / 256.0 + 128.5));
    *cr = uint8_t(int32_t(v * 224.0 / 256.0 + 128.5));
}

// The conversion in floats, eight pixels a register: each sample as one sum of the three colours by
// folded factors (in single precision, to within 2^-24 of each factor) and the offset. Such a sum lies
// within 1.2e-4 of the definition's (the factors' errors weigh at most 255 x 1.4 x 2^-24, and six roundings
// of values below 256 add at most 6 x 2^-24 x 256), so where it lies further than kConvertMargin from a
// whole number both truncate alike; nearer, the definition is used.
constexpr float kConvertMargin = 2.5e-4f;
constexpr double kCbScale = 0.5 / (1.0 - 0.114) * 224.0 / 256.0;
constexpr double kCrScale = 0.5 / (1.0 - 0.299) * 224.0 / 256.0;
// Luma: (0.299 r + 0.587 g + 0.114 b) 219/256; Cb: (b - luma sum) kCbScale; Cr: (r - luma sum) kCrScale.
constexpr float kLumaRed = float(0.299 * 219.0 / 256.0), kLumaGreen = float(0.587 * 219.0 / 256.0),
                kLumaBlue = float(0.114 * 219.0 / 256.0);
constexpr float kCbRed = float(-0.299 * kCbScale), kCbGreen = float(-0.587 * kCbScale),
                kCbBlue = float((1.0 - 0.114) * kCbScale);
constexpr float kCrRed = float((1.0 - 0.299) * kCrScale), kCrGreen = float(-0.587 * kCrScale),
                kCrBlue = float(-0.114 * kCrScale);

using StillFloats [[gnu::vector_size(32)]] = float;
using StillWholes [[gnu::vector_size(32)]] = int32_t;

// Sets the lanes of t (below 2^22 in magnitude) within `margin` of a whole number: t less the nearest one
// (through 1.5 x 2^23, where the floats are whole), in magnitude.
[[gnu::always_inline]] inline void NearWholeFloats(const StillFloats& t, StillWholes& near) {
    const StillFloats magic = {0x1.8p23f, 0x1.8p23f, 0x1.8p23f, 0x1.8p23f,
                               0x1.8p23f, 0x1.8p23f, 0x1.8p23f, 0x1.8p23f};
    const StillWholes magnitudeBits = {INT32_MAX, INT32_MAX, INT32_MAX, INT32_MAX,
                                       INT32_MAX, INT32_MAX, INT32_MAX, INT32_MAX};
    const auto distance = StillFloats(StillWholes(t - ((t + magic) - magic)) & magnitudeBits);
    near = distance < kConvertMargin;
}

// Eight pixels of blue, green, red, alpha bytes: their samples as whole numbers (four and four), and
// whether any lies too near a whole number to trust the floats.
[[gnu::always_inline]] inline void ConvertEightPixels(const uint8_t* pixel, DctWhole (&luma)[2],
                                                      DctWhole (&cb)[2], DctWhole (&cr)[2], bool& near) {
    const auto first = LoadLanes<DctWhole>(pixel);
    const auto second = LoadLanes<DctWhole>(pixel + 16);
    const StillWholes pixels = __builtin_shufflevector(first, second, 0, 1, 2, 3, 4, 5, 6, 7);
    const StillFloats blue = __builtin_convertvector(pixels & 0xFF, StillFloats);
    const StillFloats green = __builtin_convertvector((pixels >> 8) & 0xFF, StillFloats);
    const StillFloats red = __builtin_convertvector((pixels >> 16) & 0xFF, StillFloats);
    const StillFloats y = kLumaRed * red + kLumaGreen * green + kLumaBlue * blue + 16.5f;
    const StillFloats u = kCbRed * red + kCbGreen * green + kCbBlue * blue + 128.5f;
    const StillFloats v = kCrRed * red + kCrGreen * green + kCrBlue * blue + 128.5f;
    StillWholes yNear, uNear, vNear;
    NearWholeFloats(y, yNear);
    NearWholeFloats(u, uNear);
    NearWholeFloats(v, vNear);
    const StillWholes any = yNear | uNear | vNear;
    const DctWhole anyHalves = DctWhole(__builtin_shufflevector(any, any, 0, 1, 2, 3)) |
                               DctWhole(__builtin_shufflevector(any, any, 4, 5, 6, 7));
#if defined(__x86_64__)
    near = _mm_movemask_epi8(__m128i(anyHalves)) != 0;
#else
    near = (anyHalves[0] | anyHalves[1] | anyHalves[2] | anyHalves[3]) != 0;
#endif
    const StillWholes lumaWhole = __builtin_convertvector(y, StillWholes);
    const StillWholes cbWhole = __builtin_convertvector(u, StillWholes);
    const StillWholes crWhole = __builtin_convertvector(v, StillWholes);
    luma[0] = __builtin_shufflevector(lumaWhole, lumaWhole, 0, 1, 2, 3);
    luma[1] = __builtin_shufflevector(lumaWhole, lumaWhole, 4, 5, 6, 7);
    cb[0] = __builtin_shufflevector(cbWhole, cbWhole, 0, 1, 2, 3);
    cb[1] = __builtin_shufflevector(cbWhole, cbWhole, 4, 5, 6, 7);
    cr[0] = __builtin_shufflevector(crWhole, crWhole, 0, 1, 2, 3);
    cr[1] = __builtin_shufflevector(crWhole, crWhole, 4, 5, 6, 7);
}

// Eight whole numbers in 0..255, four and four, into eight bytes.
[[gnu::always_inline]] inline void StoreEightBytes(uint8_t* to, const DctWhole& first,
                                                   const DctWhole& second) {
#if defined(__x86_64__)
    const __m128i shorts = _mm_packs_epi32(__m128i(first), __m128i(second));
    _mm_storel_epi64(reinterpret_cast<__m128i*>(to), _mm_packus_epi16(shorts, shorts));
#else
    StoreWholeBytes(to, first);
    StoreWholeBytes(to + 4, second);
#endif
}

// Converts `count` pixels of a 32-bit row eight at a time.
[[gnu::always_inline]] inline void ConvertRowLanes(const uint8_t* row, int32_t count, uint8_t* luma,
                                                   uint8_t* cb, uint8_t* cr) {
    int32_t x = 0;
    for (; x + 8 <= count; x += 8) {
        DctWhole lumaWhole[2], cbWhole[2], crWhole[2];
        bool near = false;
        ConvertEightPixels(row + 4 * x, lumaWhole, cbWhole, crWhole, near);
        if (near) {
            for (int32_t i = x; i < x + 8; ++i) ConvertPixel(row + 4 * i, luma + i, cb + i, cr + i);
            continue;
        }
        StoreEightBytes(luma + x, lumaWhole[0], lumaWhole[1]);
        StoreEightBytes(cb + x, cbWhole[0], cbWhole[1]);
        StoreEightBytes(cr + x, crWhole[0], crWhole[1]);
    }
    for (; x < count; ++x) ConvertPixel(row + 4 * x, luma + x, cb + x, cr + x);
}

void ConvertRowNarrow(const uint8_t* row, int32_t count, uint8_t* luma, uint8_t* cb, uint8_t* cr) {
    ConvertRowLanes(row, count, luma, cb, cr);
}

#if defined(__x86_64__)
[[gnu::target("avx")]] void ConvertRowWide(const uint8_t* row, int32_t count, uint8_t* luma, uint8_t* cb,
                                           uint8_t* cr) {
    ConvertRowLanes(row, count, luma, cb, cr);
}
#endif

void ConvertRow(const uint8_t* row, int32_t count, uint8_t* luma, uint8_t* cb, uint8_t* cr) {
#if defined(__x86_64__)
    if (codectables::WideLanes()) return ConvertRowWide(row, count, luma, cb, cr);
#endif
    ConvertRowNarrow(row, count, luma, cb, cr);
}

// ---- Chroma filters.

#if defined(__x86_64__)
// Eight filter outputs into bytes: (256 + the sum over p of taps[p] x (pairs[2p], pairs[2p+1])) >> 9,
// clipped to 0..255. The pairs are 16-bit sums of samples with equal taps (below 512), each two going
// through one multiply-add into 32-bit sums, exact as the filters' definition.
template <int32_t kTapPairs>
[[gnu::always_inline]] inline void StorePairTaps(uint8_t* to, const __m128i (&pairs)[2 * kTapPairs],
                                                 const __m128i (&taps)[kTapPairs]) {
    __m128i low = _mm_set1_epi32(256), high = low;
    for (int32_t p = 0; p < kTapPairs; ++p) {
        low = _mm_add_epi32(low, _mm_madd_epi16(_mm_unpacklo_epi16(pairs[2 * p], pairs[2 * p + 1]), taps[p]));
        high =
            _mm_add_epi32(high, _mm_madd_epi16(_mm_unpackhi_epi16(pairs[2 * p], pairs[2 * p + 1]), taps[p]));
    }
    const __m128i shorts = _mm_packs_epi32(_mm_srai_epi32(low, 9), _mm_srai_epi32(high, 9));
    _mm_storel_epi64(reinterpret_cast<__m128i*>(to), _mm_packus_epi16(shorts, shorts));
}

// Two 16-bit taps repeated across a register.
inline __m128i TapPair(int16_t first, int16_t second) {
    return _mm_setr_epi16(first, second, first, second, first, second, first, second);
}
#endif

// (sum + 256) >> 9 clipped to 0..255, one output.
inline uint8_t FilteredSample(int32_t sum) {
    return uint8_t(std::clamp((sum + 256) >> 9, 0, 255));
}

// Samples 0..count-1 of `line`, clamped at both ends, split into even[j] = s(2 (j - 4)) and
// odd[j] = s(2 (j - 4) + 1) for j 0 .. count/2 + 15.
[[gnu::always_inline]] inline void SplitLine(const uint8_t* line, int32_t count, int16_t* even,
                                             int16_t* odd) {
    const int32_t entries = count / 2 + 16;
    auto clamped = [line, count](int32_t i) { return int16_t(line[std::clamp(i, 0, count - 1)]); };
    int32_t j = 0;
    for (; j < 4; ++j) even[j] = clamped(2 * (j - 4)), odd[j] = clamped(2 * (j - 4) + 1);
#if defined(__x86_64__)
    for (; 2 * (j - 4) + 16 <= count; j += 8) {
        // Sixteen samples as eight pairs: the low byte of each is even, the high one odd.
        const __m128i pairs = _mm_loadu_si128(reinterpret_cast<const __m128i*>(line + 2 * (j - 4)));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(even + j), _mm_and_si128(pairs, _mm_set1_epi16(0xFF)));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(odd + j), _mm_srli_epi16(pairs, 8));
    }
#endif
    for (; j < entries; ++j) even[j] = clamped(2 * (j - 4)), odd[j] = clamped(2 * (j - 4) + 1);
}

// The half-width line of `count` samples (count even): the co-sited filter of MPEG-2 (taps adding up to
// 514) or the between-samples half-band filter of MPEG-1 (to 512) at each even position, the samples
// clamped at the line's ends. `samples` holds count + 32 entries.
[[gnu::always_inline]] inline void HalveLineLanes(const uint8_t* line, int32_t count, bool between,
                                                  uint8_t* out, int16_t* samples) {
    int16_t* even = samples;
    int16_t* odd = samples + count / 2 + 16;
    SplitLine(line, count, even, odd);
    const int32_t half = count / 2;
    int32_t m = 0;
#if defined(__x86_64__)
    const __m128i betweenTaps[3] = {TapPair(228, 70), TapPair(-37, -21), TapPair(11, 5)};
    const __m128i coSitedTaps[2] = {TapPair(256, 159), TapPair(-52, 22)};
    for (; m + 8 <= half; m += 8) {
        // e(A) and o(A) hold even and odd entries m + A .. m + A + 7.
        auto e = [even, m](int32_t a) {
            return _mm_loadu_si128(reinterpret_cast<const __m128i*>(even + m + a));
        };
        auto o = [odd, m](int32_t a) {
            return _mm_loadu_si128(reinterpret_cast<const __m128i*>(odd + m + a));
        };
        if (between) {
            const __m128i pairs[6] = {_mm_add_epi16(e(4), o(4)), _mm_add_epi16(o(3), e(5)),
                                      _mm_add_epi16(e(3), o(5)), _mm_add_epi16(o(2), e(6)),
                                      _mm_add_epi16(e(2), o(6)), _mm_add_epi16(o(1), e(7))};
            StorePairTaps<3>(out + m, pairs, betweenTaps);
        } else {
            const __m128i pairs[4] = {e(4), _mm_add_epi16(o(3), o(4)), _mm_add_epi16(o(2), o(5)),
                                      _mm_add_epi16(o(1), o(6))};
            StorePairTaps<2>(out + m, pairs, coSitedTaps);
        }
    }
#endif
    for (; m < half; ++m) {
        const int16_t* e = even + m;
        const int16_t* o = odd + m;
        out[m] = FilteredSample(between ? 228 * (e[4] + o[4]) + 70 * (o[3] + e[5]) - 37 * (e[3] + o[5]) -
                                              21 * (o[2] + e[6]) + 11 * (e[2] + o[6]) + 5 * (o[1] + e[7])
                                        : 256 * e[4] + 159 * (o[3] + o[4]) - 52 * (o[2] + o[5]) +
                                              22 * (o[1] + o[6]));
    }
}

void HalveLineNarrow(const uint8_t* line, int32_t count, bool between, uint8_t* out, int16_t* samples) {
    HalveLineLanes(line, count, between, out, samples);
}

#if defined(__x86_64__)
[[gnu::target("avx")]] void HalveLineWide(const uint8_t* line, int32_t count, bool between, uint8_t* out,
                                          int16_t* samples) {
    HalveLineLanes(line, count, between, out, samples);
}
#endif

void HalveLine(const uint8_t* line, int32_t count, bool between, uint8_t* out, int16_t* samples) {
#if defined(__x86_64__)
    if (codectables::WideLanes()) return HalveLineWide(line, count, between, out, samples);
#endif
    HalveLineNarrow(line, count, between, out, samples);
}

// One output line of the vertical filter: the between-samples taps down the twelve lines.
[[gnu::always_inline]] inline void VerticalLineLanes(const uint8_t* const (&line)[12], int32_t width,
                                                     uint8_t* target) {
    int32_t x = 0;
#if defined(__x86_64__)
    const __m128i zero = _mm_setzero_si128();
    const __m128i taps[3] = {TapPair(228, 70), TapPair(-37, -21), TapPair(11, 5)};
    for (; x + 8 <= width; x += 8) {
        __m128i at[12];
        for (int32_t k = 0; k < 12; ++k)
            at[k] = _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(line[k] + x)), zero);
        const __m128i pairs[6] = {_mm_add_epi16(at[5], at[6]),  _mm_add_epi16(at[4], at[7]),
                                  _mm_add_epi16(at[3], at[8]),  _mm_add_epi16(at[2], at[9]),
                                  _mm_add_epi16(at[1], at[10]), _mm_add_epi16(at[0], at[11])};
        StorePairTaps<3>(target + x, pairs, taps);
    }
#endif
    for (; x < width; ++x) {
        const int32_t sum = 228 * (line[5][x] + line[6][x]) + 70 * (line[4][x] + line[7][x]) -
                            37 * (line[3][x] + line[8][x]) - 21 * (line[2][x] + line[9][x]) +
                            11 * (line[1][x] + line[10][x]) + 5 * (line[0][x] + line[11][x]);
        target[x] = FilteredSample(sum);
    }
}

void VerticalLineNarrow(const uint8_t* const (&line)[12], int32_t width, uint8_t* target) {
    VerticalLineLanes(line, width, target);
}

#if defined(__x86_64__)
[[gnu::target("avx")]] void VerticalLineWide(const uint8_t* const (&line)[12], int32_t width,
                                             uint8_t* target) {
    VerticalLineLanes(line, width, target);
}
#endif

void FreeInputPlanes(StillEncodeState& s) {
    std::free(s.cbFull);
    std::free(s.crFull);
    std::free(s.cbHalf);
    std::free(s.crHalf);
    std::free(s.filterSamples);
    s.cbFull = s.crFull = s.cbHalf = s.crHalf = nullptr;
    s.filterSamples = nullptr;
    s.inputWidth = s.inputHeight = 0;
}

// The picture-input planes for the coded size, allocated when absent or sized for another picture.
void EnsureInputPlanes(StillEncodeState& s) {
    if (s.cbFull != nullptr && s.inputWidth == s.codedWidth && s.inputHeight == s.codedHeight) return;
    FreeInputPlanes(s);
    const size_t full = size_t(s.codedWidth) * size_t(s.codedHeight);
    const size_t half = size_t(s.codedWidth / 2) * size_t(s.codedHeight);
    s.cbFull = static_cast<uint8_t*>(std::malloc(full));
    s.crFull = static_cast<uint8_t*>(std::malloc(full));
    s.cbHalf = static_cast<uint8_t*>(std::malloc(half));
    s.crHalf = static_cast<uint8_t*>(std::malloc(half));
    s.filterSamples = static_cast<int16_t*>(std::malloc((size_t(s.codedWidth) + 32) * sizeof(int16_t)));
    if (!s.cbFull || !s.crFull || !s.cbHalf || !s.crHalf || !s.filterSamples) {
        FreeInputPlanes(s);
        throw simple_exception("malloc failed", kModuleReadPicture, __LINE__);
    }
    s.inputWidth = s.codedWidth;
    s.inputHeight = s.codedHeight;
}

// ---- Forward transform and quantiser.

// The basis entries the butterflies weigh by, each in all four lanes: c[k][j] for j 0..3.
struct ButterflyBasis {
    DctLanes c[8][4];
};

const ButterflyBasis& ButterflyWeights() {
    static const ButterflyBasis basis = [] {
        const double(&c)[8][8] = codectables::ReferenceDctMatrix();
        ButterflyBasis built{};
        for (int32_t k = 0; k < 8; ++k)
            for (int32_t j = 0; j < 4; ++j) built.c[k][j] = DctLanes{c[k][j], c[k][j], c[k][j], c[k][j]};
        return built;
    }();
    return basis;
}

// The eight-point transform out[k] = sum over j of c[k][j] in[j] by the even and odd halves of its
// input (c[k][7 - j] = +-c[k][j]), lane by lane. The sums come in another order than the plain
// transform's, so a result may differ from it in the last bits.
[[gnu::always_inline]] inline void ButterflyLanes(const ButterflyBasis& b, const DctLanes (&in)[8],
                                                  DctLanes (&out)[8]) {
    const DctLanes s0 = in[0] + in[7], s1 = in[1] + in[6], s2 = in[2] + in[5], s3 = in[3] + in[4];
    const DctLanes d0 = in[0] - in[7], d1 = in[1] - in[6], d2 = in[2] - in[5], d3 = in[3] - in[4];
    const DctLanes e0 = s0 + s3, e1 = s1 + s2, f0 = s0 - s3, f1 = s1 - s2;
    out[0] = (e0 + e1) * b.c[0][0];
    out[4] = (e0 - e1) * b.c[4][0];
    out[2] = f0 * b.c[2][0] + f1 * b.c[2][1];
    out[6] = f0 * b.c[6][0] + f1 * b.c[6][1];
    for (int32_t k = 1; k < 8; k += 2)
        out[k] = d0 * b.c[k][0] + d1 * b.c[k][1] + d2 * b.c[k][2] + d3 * b.c[k][3];
}

// Rows r0..r3 of a 4 x 4 tile become its columns.
[[gnu::always_inline]] inline void TransposeLanes(const DctLanes& r0, const DctLanes& r1, const DctLanes& r2,
                                                  const DctLanes& r3, DctLanes& c0, DctLanes& c1,
                                                  DctLanes& c2, DctLanes& c3) {
    const DctLanes t0 = __builtin_shufflevector(r0, r1, 0, 4, 2, 6);
    const DctLanes t1 = __builtin_shufflevector(r0, r1, 1, 5, 3, 7);
    const DctLanes t2 = __builtin_shufflevector(r2, r3, 0, 4, 2, 6);
    const DctLanes t3 = __builtin_shufflevector(r2, r3, 1, 5, 3, 7);
    c0 = __builtin_shufflevector(t0, t2, 0, 1, 4, 5);
    c1 = __builtin_shufflevector(t1, t3, 0, 1, 4, 5);
    c2 = __builtin_shufflevector(t0, t2, 2, 3, 6, 7);
    c3 = __builtin_shufflevector(t1, t3, 2, 3, 6, 7);
}

// Coefficients by columns: lanes[l][h] holds F[4h .. 4h+3][l], whole numbers in doubles.
struct ColumnCoefficients {
    DctLanes lanes[8][2];
};

// How near floor(F + 0.499999) may come to a whole number before the butterflies' result is not trusted.
// Both it and the plain transform lie within 1e-11 of the exact transform for inputs of -256..255 (eight
// roundings of sums below 2048, twice), so beyond the margin they floor alike.
constexpr double kDctMargin = 1e-9;

// The transform of the 8 x 8 samples rows[i][h] (row i, columns 4h .. 4h+3), each coefficient
// floor(F + 0.499999) as the plain double-precision transform gives it. False, with `out` undefined,
// where a coefficient lies within the margin of a rounding boundary: the caller then takes the plain
// transform.
[[gnu::always_inline]] inline bool FastDctLanes(const ButterflyBasis& c, const DctLanes (&rows)[8][2],
                                                ColumnCoefficients& out) {
    // Down the columns: vertical[k][h] holds sum over i of c[k][i] rows[i][h].
    DctLanes vertical[2][8];
    for (int32_t h = 0; h < 2; ++h) {
        const DctLanes in[8] = {rows[0][h], rows[1][h], rows[2][h], rows[3][h],
                                rows[4][h], rows[5][h], rows[6][h], rows[7][h]};
        ButterflyLanes(c, in, vertical[h]);
    }
    // columns[a][j] holds vertical[4a .. 4a+3][j]: column j of rows 4a..4a+3.
    DctLanes columns[2][8];
    for (int32_t a = 0; a < 2; ++a)
        for (int32_t b = 0; b < 2; ++b)
            TransposeLanes(vertical[b][4 * a], vertical[b][4 * a + 1], vertical[b][4 * a + 2],
                           vertical[b][4 * a + 3], columns[a][4 * b], columns[a][4 * b + 1],
                           columns[a][4 * b + 2], columns[a][4 * b + 3]);
    StillLongs near = {};
    for (int32_t a = 0; a < 2; ++a) {
        DctLanes sums[8];
        ButterflyLanes(c, columns[a], sums);
        for (int32_t l = 0; l < 8; ++l) {
            const DctLanes t = sums[l] + 0.499999;
            DctLanes floored;
            FloorToLanes(t, floored);
            const DctLanes part = t - floored;
            near |= (part < kDctMargin) | (part > 1.0 - kDctMargin);
            out.lanes[l][a] = floored;
        }
    }
    return !AnyLane(near);
}

// Each coefficient is the same sum of products, in the same order, as the plain double-precision
// transform rows[i][k] = sum_j c[k][j] f[i][j], F[k][l] = sum_i c[k][i] rows[i][l]: the lanes only run
// the eight sums of a row or a column side by side. No fused multiply-add is asked for, so every
// product is rounded before it is added.
[[gnu::always_inline]] inline void PlainDctLanes(const codectables::DctLaneBasis& basis, int16_t* block) {
    DctLanes rows[8][2];
    for (int32_t i = 0; i < 8; ++i) {
        DctLanes sums[2] = {};
        for (int32_t j = 0; j < 8; ++j) codectables::AddWeighted(sums, basis.columns[j], block[i * 8 + j]);
        rows[i][0] = sums[0];
        rows[i][1] = sums[1];
    }
    for (int32_t k = 0; k < 8; ++k) {
        DctLanes sums[2] = {};
        for (int32_t i = 0; i < 8; ++i) codectables::AddWeighted(sums, rows[i], basis.rows[k][i / 4][i % 4]);
        // floor(sum + 0.499999); the coefficients are small (at most 8 x 8 x 256 in magnitude).
        for (int32_t h = 0; h < 2; ++h) {
            const codectables::DctWhole rounded = codectables::FloorLanes(sums[h] + 0.499999);
            for (int32_t l = 0; l < 4; ++l) block[k * 8 + 4 * h + l] = int16_t(rounded[l]);
        }
    }
}

// The plain transform of a raster block into columns.
[[gnu::noinline]] void PlainDctColumns(int16_t* block, ColumnCoefficients& out) {
    PlainDctLanes(codectables::ReferenceDctLanes(), block);
    for (int32_t k = 0; k < 8; ++k)
        for (int32_t l = 0; l < 8; ++l) out.lanes[l][k / 4][k % 4] = block[8 * k + l];
}

// The transform of a raster block of samples in -256..255 into columns: the butterflies, or the plain
// transform where they are too near a boundary.
[[gnu::always_inline]] inline void TransformLanes(int16_t* block, ColumnCoefficients& out) {
    DctLanes rows[8][2];
    for (int32_t i = 0; i < 8; ++i)
        for (int32_t h = 0; h < 2; ++h)
            WholeToLanes(__builtin_convertvector(LoadLanes<StillShorts4>(block + 8 * i + 4 * h), DctWhole),
                         rows[i][h]);
    if (!FastDctLanes(ButterflyWeights(), rows, out)) PlainDctColumns(block, out);
}

// The transform of the 8 x 8 samples of a plane at `at` (rows `stride` apart), minus the intra prediction
// 128, into columns.
[[gnu::always_inline]] inline void TransformSamples(const uint8_t* at, int32_t stride,
                                                    ColumnCoefficients& out) {
    // The samples as whole numbers first, then each four as doubles in one conversion.
    alignas(16) int32_t samples[64];
    for (int32_t i = 0; i < 8; ++i) {
        const uint8_t* line = at + int64_t(i) * stride;
#if defined(__x86_64__)
        const __m128i shorts = _mm_sub_epi16(
            _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(line)), _mm_setzero_si128()),
            _mm_set1_epi16(128));
        _mm_store_si128(reinterpret_cast<__m128i*>(samples + 8 * i),
                        _mm_srai_epi32(_mm_unpacklo_epi16(shorts, shorts), 16));
        _mm_store_si128(reinterpret_cast<__m128i*>(samples + 8 * i + 4),
                        _mm_srai_epi32(_mm_unpackhi_epi16(shorts, shorts), 16));
#else
        for (int32_t x = 0; x < 8; ++x) samples[8 * i + x] = line[x] - 128;
#endif
    }
    DctLanes rows[8][2];
    for (int32_t i = 0; i < 8; ++i)
        for (int32_t h = 0; h < 2; ++h)
            WholeToLanes(LoadLanes<DctWhole>(samples + 8 * i + 4 * h), rows[i][h]);
    if (FastDctLanes(ButterflyWeights(), rows, out)) return;
    int16_t block[64];
    for (int32_t i = 0; i < 64; ++i) block[i] = int16_t(at[int64_t(i / 8) * stride + i % 8] - 128);
    PlainDctColumns(block, out);
}

// The intra quantiser of one scale, by columns as ColumnCoefficients: the DC divisor 8 rounds halves away
// from zero; each AC coefficient F with weight w becomes y = (32 |F| + w/2) / w, then
// (y + (3q + 2) / 4) / 2q, limited to the syntax's largest level, with F's sign. For whole numbers r and
// m > 0, floor((floor(u) + r) / m) is floor((u + r) / m), so the two divisions are the one
// (32 |F| + w/2 + w (3q + 2) / 4) / (2q w), run as a multiply by its exact reciprocal (stilldivide).
struct StillQuantiser {
    DctLanes reciprocal[8][2];
    DctLanes rounding[8][2];
    double limit;
};

void PrepareQuantiser(const StillEncodeState& s, int32_t q, StillQuantiser& quantiser) {
    const auto scaleRounding = uint32_t((3 * q + 2) / 4);
    for (int32_t k = 0; k < 8; ++k)
        for (int32_t l = 0; l < 8; ++l) {
            const uint32_t w = s.intraMatrix[8 * k + l];
            quantiser.reciprocal[l][k / 4][k % 4] = stilldivide::Reciprocal(2 * uint32_t(q) * w);
            quantiser.rounding[l][k / 4][k % 4] = double(w / 2 + w * scaleRounding);
        }
    quantiser.limit = s.mpeg1 ? 255 : 2047;
}

// Quantises the coefficients into `levels`, by columns: levels[8 l + k] is the level of F[k][l]. Returns
// the mask of the non-zero levels, bit 8 l + k for F[k][l].
[[gnu::always_inline]] inline uint64_t QuantiseLanes(const StillQuantiser& quantiser,
                                                     const ColumnCoefficients& f, int16_t* levels) {
    const StillLongs magnitudeBits = {INT64_MAX, INT64_MAX, INT64_MAX, INT64_MAX};
    const StillLongs signBits = ~magnitudeBits;
    uint64_t present = 0;
    const DctLanes limit = {quantiser.limit, quantiser.limit, quantiser.limit, quantiser.limit};
    for (int32_t l = 0; l < 8; ++l)
        for (int32_t h = 0; h < 2; ++h) {
            const DctLanes value = f.lanes[l][h];
            const auto magnitude = DctLanes(StillLongs(value) & magnitudeBits);
            // The truncation of stilldivide::Divide, through whole numbers.
            DctLanes level;
            WholeToLanes(__builtin_convertvector((32.0 * magnitude + quantiser.rounding[l][h]) *
                                                     quantiser.reciprocal[l][h],
                                                 DctWhole),
                         level);
            level = level > limit ? limit : level;
            // F's sign on the (non-negative) level.
            level = DctLanes(StillLongs(level) | (StillLongs(value) & signBits));
            StoreWholeShorts(levels + 8 * l + 4 * h, __builtin_convertvector(level, DctWhole));
        }
    const auto dc = int32_t(f.lanes[0][0][0]);
    levels[0] = int16_t(dc >= 0 ? (dc + 4) >> 3 : -((-dc + 4) >> 3));
#if defined(__x86_64__)
    for (int32_t i = 0; i < 64; i += 16) {
        const __m128i zero = _mm_setzero_si128();
        const __m128i low =
            _mm_cmpeq_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(levels + i)), zero);
        const __m128i high =
            _mm_cmpeq_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(levels + i + 8)), zero);
        present |= uint64_t(uint32_t(_mm_movemask_epi8(_mm_packs_epi16(low, high))) ^ 0xFFFFu) << i;
    }
#else
    for (int32_t i = 0; i < 64; ++i) present |= uint64_t(levels[i] != 0) << i;
#endif
    return present;
}

// ---- Stream writing.

// Room for the codes of a macroblock: at most 8 header bits and six blocks, each at most a 21-bit DC, 63
// escaped coefficients of 28 bits and the end of block; 8 bytes more take the last whole-word store.
struct BlockBytes {
    uint8_t bytes[1360 + 8];
};

// The bit writer of a macroblock or a block: codes gather in a buffer of the caller's that goes to the
// output in one write when the writer is done or abandoned, so the file gets the same bytes as from
// WriteBits. Bits fill a 64-bit word from the top; after each code its whole bytes are stored at once.
// (The buffer is not a member, so that its stores cannot be taken for changes of the writer's state.)
class BlockBits {
public:
    BlockBits(StillEncodeState& s, BlockBytes& buffer)
        : s_(s), start_(buffer.bytes), at_(buffer.bytes),
          bits_(s.pendingBits == 0 ? 0 : uint64_t(s.pendingByte) << (64 - s.pendingBits)),
          count_(s.pendingBits) {}
    BlockBits(const BlockBits&) = delete;
    BlockBits& operator=(const BlockBits&) = delete;
    ~BlockBits() {
        const auto used = size_t(at_ - start_);
        if (used != 0) {
            std::fwrite(start_, 1, used, s_.output);
            s_.bytesWritten += used;
        }
        s_.pendingByte = count_ == 0 ? 0 : uint32_t(bits_ >> (64 - count_));
        s_.pendingBits = count_;
    }
    // `value` of exactly n bits (n 1..32, nothing above them set).
    [[gnu::always_inline]] void Put(uint32_t value, int32_t n) {
        uint64_t bits = bits_ | uint64_t(value) << (64 - count_ - n);
        const int32_t count = count_ + n;
        const uint64_t word = __builtin_bswap64(bits);
        std::memcpy(at_, &word, 8);
        at_ += count >> 3;
        bits_ = bits << (count & ~7);
        count_ = count & 7;
    }

private:
    StillEncodeState& s_;
    uint8_t* const start_;
    uint8_t* at_;
    uint64_t bits_; // the count_ (fewer than 8) pending bits at the top
    int32_t count_;
};

[[noreturn, gnu::noinline]] void ThrowDcOutOfRange(int32_t diff) {
    char text[64];
    std::snprintf(text, sizeof text, "DC value out of range (%d)\n", int(diff));
    throw simple_exception(text, kModulePutVlc, __LINE__);
}

[[gnu::always_inline]] inline void PutDcDifferential(const StillEncodeState& s, BlockBits& bits, int32_t diff,
                                                     bool luma) {
    const int32_t magnitude = std::abs(diff);
    if (magnitude >= (s.mpeg1 ? 256 : 2048)) ThrowDcOutOfRange(diff);
    const int32_t size = std::bit_width(uint32_t(magnitude));
    const StillVlc& code = luma ? kDcSizeLuma[size] : kDcSizeChroma[size];
    bits.Put(code.code, code.length);
    if (size > 0) bits.Put(uint32_t(diff > 0 ? diff : diff + (1 << size) - 1), size);
}

// The codes of table zero with their sign bit appended, by run 0..31 and level -40..40 (at the level's low
// seven bits): code << 8 | length, 0 where the pair is escape-coded.
struct SignedCoefficientCodes {
    uint32_t code[32][128];
};

const SignedCoefficientCodes& SignedCodes() {
    static const SignedCoefficientCodes codes = [] {
        SignedCoefficientCodes built{};
        for (int32_t run = 0; run < 32; ++run)
            for (int32_t level = 1; level <= 40; ++level)
                if (const StillCoefficientVlc* vlc = FindCoefficientVlc(run, level)) {
                    const auto length = uint32_t(vlc->length + 1);
                    built.code[run][level] = uint32_t(vlc->code) << 9 | length;
                    built.code[run][-level & 127] = (uint32_t(vlc->code) << 1 | 1) << 8 | length;
                }
        return built;
    }();
    return codes;
}

[[noreturn, gnu::noinline]] void ThrowAcOutOfRange(int32_t run, int32_t level) {
    char text[96];
    std::snprintf(text, sizeof text, "AC value out of range (run=%d, signed_level=%d)\n", int(run),
                  int(level));
    throw simple_exception(text, kModulePutVlc, __LINE__);
}

[[gnu::always_inline]] inline void PutEscapedCoefficient(const StillEncodeState& s, BlockBits& bits,
                                                         int32_t run, int32_t level) {
    const int32_t magnitude = std::abs(level);
    if (run < 0 || run > 63 || level == 0 || magnitude > (s.mpeg1 ? 255 : 2047))
        ThrowAcOutOfRange(run, level);
    bits.Put(kEscape.code, kEscape.length);
    bits.Put(uint32_t(run), 6);
    if (!s.mpeg1) {
        bits.Put(uint32_t(level) & 0xFFF, 12);
    } else if (level > 127) {
        bits.Put(0x00, 8);
        bits.Put(uint32_t(level), 8);
    } else if (level < -127) {
        bits.Put(0x80, 8);
        bits.Put(uint32_t(level) & 0xFF, 8);
    } else {
        bits.Put(uint32_t(level) & 0xFF, 8);
    }
}

[[gnu::always_inline]] inline void PutCoefficient(const StillEncodeState& s, BlockBits& bits,
                                                  const SignedCoefficientCodes& codes, int32_t run,
                                                  int32_t level) {
    if (run < 32 && uint32_t(level + 40) <= 80u) {
        const uint32_t code = codes.code[run][level & 127];
        if (code != 0) return bits.Put(code >> 8, int32_t(code & 0xFF));
    }
    PutEscapedCoefficient(s, bits, run, level);
}

// The block whose AC level at scan position i is levels[order[i]] (non-zero where `present` has bit i): the
// DC differential to `predictor` (which then holds `dc`), each run and level, and the end of block.
[[gnu::always_inline]] inline void PutScannedBlock(const StillEncodeState& s, BlockBits& bits,
                                                   const SignedCoefficientCodes& codes, int32_t dc,
                                                   const int16_t* levels, const uint8_t* order,
                                                   uint64_t present, int32_t& predictor, bool luma) {
    PutDcDifferential(s, bits, dc - predictor, luma);
    predictor = dc;
    int32_t next = 1;
    while (present != 0) {
        const int32_t i = std::countr_zero(present);
        present &= present - 1;
        PutCoefficient(s, bits, codes, i - next, levels[order[i]]);
        next = i + 1;
    }
    bits.Put(kEndOfBlock.code, kEndOfBlock.length);
}

// The zigzag scan over levels stored by columns (level of F[k][l] at 8 l + k), and the masks of scan
// positions for each byte of a mask by columns: spread[l][v] has bit i for each set bit k of v whose F[k][l]
// is at scan position i (the DC left out).
struct ColumnScan {
    uint8_t order[64];
    uint64_t spread[8][256];
};

const ColumnScan& ColumnZigzag() {
    static const ColumnScan scan = [] {
        ColumnScan built{};
        uint8_t position[64] = {};
        for (int32_t i = 0; i < 64; ++i) {
            built.order[i] = uint8_t(8 * (kZigzagScan[i] % 8) + kZigzagScan[i] / 8);
            position[built.order[i]] = uint8_t(i);
        }
        for (int32_t l = 0; l < 8; ++l)
            for (int32_t v = 0; v < 256; ++v)
                for (int32_t k = 0; k < 8; ++k)
                    if ((v >> k & 1) != 0 && 8 * l + k != 0)
                        built.spread[l][v] |= uint64_t(1) << position[8 * l + k];
        return built;
    }();
    return scan;
}

// The mask by scan positions of a mask by columns.
[[gnu::always_inline]] inline uint64_t ScanMask(const ColumnScan& scan, uint64_t columns) {
    uint64_t present = 0;
    for (int32_t l = 0; l < 8; ++l) present |= scan.spread[l][(columns >> (8 * l)) & 0xFF];
    return present;
}

} // namespace

void PutIntraBlock(const int16_t* block, int32_t& predictor, bool luma) {
    StillEncodeState& s = gStillEncodeState;
    BlockBytes buffer;
    BlockBits bits(s, buffer);
    uint64_t present = 0;
    for (int32_t i = 1; i < 64; ++i) present |= uint64_t(block[kZigzagScan[i]] != 0) << i;
    PutScannedBlock(s, bits, SignedCodes(), block[0], block, kZigzagScan, present, predictor, luma);
}

namespace {

void PutSequenceHeaders(const StillEncodeState& s) {
    PutStartCode(kStillSequenceHeaderCode);
    WriteBits(uint32_t(s.horizontalSize), 12);
    WriteBits(uint32_t(s.verticalSize), 12);
    WriteBits(uint32_t(s.aspectCode), 4);
    WriteBits(uint32_t(s.frameRateCode), 4);
    WriteBits(BitRateUnits(s) & 0x3FFFF, 18);
    WriteBits(1, 1);
    WriteBits(uint32_t(s.vbvBufferSize), 10);
    WriteBits(0, 1); // constrained_parameters_flag
    WriteBits(1, 1); // load_intra_quantiser_matrix
    for (int32_t i = 0; i < 64; ++i) WriteBits(s.intraMatrix[kZigzagScan[i]], 8);
    WriteBits(0, 1); // load_non_intra_quantiser_matrix
    if (s.mpeg1) return;

    PutStartCode(kStillExtensionStartCode);
    WriteBits(1, 4);
    WriteBits(uint32_t(s.profileAndLevel), 8);
    WriteBits(s.progressiveSequence ? 1 : 0, 1);
    WriteBits(uint32_t(s.chromaFormat), 2);
    WriteBits(uint32_t(s.horizontalSize >> 12), 2);
    WriteBits(uint32_t(s.verticalSize >> 12), 2);
    WriteBits((BitRateUnits(s) >> 18) & 0xFFF, 12);
    WriteBits(1, 1);
    WriteBits(0, 8); // vbv_buffer_size_extension
    WriteBits(0, 1); // low_delay
    WriteBits(0, 2); // frame_rate_extension_n
    WriteBits(0, 5); // frame_rate_extension_d

    PutStartCode(kStillExtensionStartCode);
    WriteBits(2, 4);
    WriteBits(uint32_t(s.videoFormat), 3);
    WriteBits(1, 1); // colour_description
    WriteBits(uint32_t(s.colourPrimaries), 8);
    WriteBits(uint32_t(s.transferCharacteristics), 8);
    WriteBits(uint32_t(s.matrixCoefficients), 8);
    WriteBits(uint32_t(s.displayHorizontalSize), 14);
    WriteBits(1, 1);
    WriteBits(uint32_t(s.displayVerticalSize), 14);
}

void PutGroupAndPictureHeaders(const StillEncodeState& s) {
    PutStartCode(kStillGroupStartCode);
    WriteBits(0, 1); // drop_frame_flag
    WriteBits(0, 5); // hours
    WriteBits(0, 6); // minutes
    WriteBits(1, 1); // marker
    WriteBits(0, 6); // seconds
    WriteBits(0, 6); // pictures
    WriteBits(1, 1); // closed_gop
    WriteBits(0, 1); // broken_link

    PutStartCode(kStillPictureStartCode);
    const int32_t vbvDelay = ComputeVbvDelay();
    WriteBits(0, 10); // temporal_reference
    WriteBits(1, 3);  // I picture
    WriteBits(uint32_t(vbvDelay), 16);
    WriteBits(0, 1); // extra_bit_picture
    if (s.mpeg1) return;

    PutStartCode(kStillExtensionStartCode);
    WriteBits(8, 4);
    for (int32_t i = 0; i < 4; ++i) WriteBits(uint32_t(s.fCode), 4);
    WriteBits(uint32_t(s.intraDcPrecision), 2);
    WriteBits(3, 2); // frame picture
    WriteBits(uint32_t(s.topFieldFirst), 1);
    WriteBits(uint32_t(s.frameBasedPrediction), 1);
    WriteBits(0, 1); // concealment_motion_vectors
    WriteBits(0, 1); // q_scale_type: linear
    WriteBits(0, 1); // intra_vlc_format
    WriteBits(0, 1); // alternate_scan
    WriteBits(0, 1); // repeat_first_field
    WriteBits(1, 1); // chroma_420_type
    WriteBits(1, 1); // progressive_frame
    WriteBits(0, 1); // composite_display_flag
}

// Every slice: per macroblock its header and six blocks, each transformed, quantised and written while
// its samples are at hand.
// Prepares the coded picture's planes a macroblock row at a time, just before that row is coded, so that
// its samples are still at hand: the lines of ReadPixmapPicture, ExtendPictureBorders and
// ConvertChroma444To422, then those of ConvertChroma422To420.
class RowPreparer {
public:
    RowPreparer(StillEncodeState& s, WinPIPixmap* pixmap) : s_(s), pixmap_(pixmap) {}
    // Every plane line that macroblock row `row` reads.
    void Through(int32_t row);

private:
    StillEncodeState& s_;
    WinPIPixmap* pixmap_;
    int32_t fullLines_ = 0; // lines of the full and half-width planes done
};

[[gnu::always_inline]] inline void PutSlicesLanes(StillEncodeState& s, RowPreparer& preparer) {
    const int32_t q = 2 * s.quality;
    StillQuantiser quantiser;
    PrepareQuantiser(s, q, quantiser);
    const SignedCoefficientCodes& codes = SignedCodes();
    const ColumnScan& scan = ColumnZigzag();
    BlockBytes buffer;
    for (int32_t row = 0; row < s.mbRows; ++row) {
        preparer.Through(row);
        PutStartCode(kStillSliceStartCode + uint32_t(row));
        WriteBits(uint32_t(row == 0 ? 1 : s.quality), 5);
        WriteBits(0, 1); // extra_bit_slice
        int32_t predictors[3] = {0, 0, 0};
        for (int32_t column = 0; column < s.mbColumns; ++column) {
            const int64_t mb = int64_t(row) * s.mbColumns + column;
            s.macroblocks[mb] = StillMacroblock{1, q};
            BlockBits bits(s, buffer);
            bits.Put(kAddressIncrementOne.code, kAddressIncrementOne.length);
            if (mb == 0 && s.quality != 1) {
                bits.Put(kMacroblockIntraQuant.code, kMacroblockIntraQuant.length);
                bits.Put(uint32_t(s.macroblocks[mb].quantiserScale / 2), 5);
            } else {
                bits.Put(kMacroblockIntra.code, kMacroblockIntra.length);
            }
            for (int32_t b = 0; b < 6; ++b) {
                ColumnCoefficients coefficients;
                if (b < 4)
                    TransformSamples(s.planes[0] + int64_t(16 * row + 8 * (b >> 1)) * s.codedWidth +
                                         16 * column + 8 * (b & 1),
                                     s.codedWidth, coefficients);
                else
                    TransformSamples(s.planes[b - 3] + int64_t(8 * row) * s.chromaWidth + 8 * column,
                                     s.chromaWidth, coefficients);
                int16_t levels[64];
                const uint64_t present = ScanMask(scan, QuantiseLanes(quantiser, coefficients, levels));
                const int32_t component = b < 4 ? 0 : b - 3;
                PutScannedBlock(s, bits, codes, levels[0], levels, scan.order, present, predictors[component],
                                b < 4);
            }
        }
    }
}

void PutSlicesNarrow(StillEncodeState& s, RowPreparer& preparer) {
    PutSlicesLanes(s, preparer);
}

#if defined(__x86_64__)
[[gnu::target("avx")]] void PutSlicesWide(StillEncodeState& s, RowPreparer& preparer) {
    PutSlicesLanes(s, preparer);
}
#endif

void PutSlices(StillEncodeState& s, RowPreparer& preparer) {
#if defined(__x86_64__)
    if (codectables::WideLanes()) return PutSlicesWide(s, preparer);
#endif
    PutSlicesNarrow(s, preparer);
}

void CheckPixmap(const StillEncodeState& s, WinPIPixmap* pixmap) {
    if (pixmap == nullptr || pixmap->GetDepth() != 32 || pixmap->GetWidth() < s.horizontalSize ||
        pixmap->GetHeight() < s.verticalSize)
        throw simple_exception("Picture is not a 32-bit pixmap of the set size.", kModuleReadPicture,
                               __LINE__);
}

// Line y of the three full planes from the pixmap's row, repeated to the coded width.
void ReadLine(const StillEncodeState& s, WinPIPixmap* pixmap, int32_t y) {
    const int64_t at = int64_t(y) * s.codedWidth;
    uint8_t* lines[3] = {s.planes[0] + at, s.cbFull + at, s.crFull + at};
    ConvertRow(pixmap->GetRowAddress(uint16_t(y)), s.horizontalSize, lines[0], lines[1], lines[2]);
    for (uint8_t* line : lines)
        std::memset(line + s.horizontalSize, line[s.horizontalSize - 1],
                    size_t(s.codedWidth - s.horizontalSize));
}

// Lines verticalSize .. codedHeight-1 of `plane` (of `width` samples) repeat its last picture line.
void RepeatLastLine(const StillEncodeState& s, uint8_t* plane, int32_t width) {
    const uint8_t* last = plane + int64_t(s.verticalSize - 1) * width;
    for (int32_t y = s.verticalSize; y < s.codedHeight; ++y)
        std::memcpy(plane + int64_t(y) * width, last, size_t(width));
}

// Line y of the half-width chroma planes from the full ones.
void HalveLines(const StillEncodeState& s, int32_t y) {
    const int32_t halfWidth = s.codedWidth / 2;
    HalveLine(s.cbFull + int64_t(y) * s.codedWidth, s.codedWidth, s.mpeg1, s.cbHalf + int64_t(y) * halfWidth,
              s.filterSamples);
    HalveLine(s.crFull + int64_t(y) * s.codedWidth, s.codedWidth, s.mpeg1, s.crHalf + int64_t(y) * halfWidth,
              s.filterSamples);
}

// Line j/2 (j even) of chroma plane 1 + c from the half-width plane: the output weighs input lines
// j-5 .. j+6, each clamped into the picture, a whole line at a time so that the reads run along the rows.
void VerticalLine(const StillEncodeState& s, int32_t c, int32_t j) {
    const uint8_t* input = c == 0 ? s.cbHalf : s.crHalf;
    const uint8_t* line[12];
    for (int32_t k = 0; k < 12; ++k)
        line[k] = input + int64_t(std::clamp(j + k - 5, 0, s.codedHeight - 1)) * s.chromaWidth;
    uint8_t* target = s.planes[1 + c] + int64_t(j / 2) * s.chromaWidth;
#if defined(__x86_64__)
    if (codectables::WideLanes()) return VerticalLineWide(line, s.chromaWidth, target);
#endif
    VerticalLineNarrow(line, s.chromaWidth, target);
}

void RowPreparer::Through(int32_t row) {
    // Chroma line 8 row + 7 weighs half-width lines up to 16 row + 20.
    const int32_t needed = std::min(16 * row + 21, s_.codedHeight);
    for (; fullLines_ < needed; ++fullLines_) {
        const int32_t y = fullLines_;
        if (y < s_.verticalSize) {
            ReadLine(s_, pixmap_, y);
            HalveLines(s_, y);
            continue;
        }
        // Below the picture every line repeats its last.
        for (int32_t c = 0; c < 5; ++c) {
            uint8_t* plane = c == 0   ? s_.planes[0]
                             : c == 1 ? s_.cbFull
                             : c == 2 ? s_.crFull
                             : c == 3 ? s_.cbHalf
                                      : s_.crHalf;
            const int32_t width = c < 3 ? s_.codedWidth : s_.codedWidth / 2;
            std::memcpy(plane + int64_t(y) * width, plane + int64_t(s_.verticalSize - 1) * width,
                        size_t(width));
        }
    }
    for (int32_t c = 0; c < 2; ++c)
        for (int32_t j = 16 * row; j < 16 * row + 16; j += 2) VerticalLine(s_, c, j);
}

} // namespace

StillEncodeState& GetStillEncodeState() {
    return gStillEncodeState;
}

void ResetStillParameters() {
    StillEncodeState& s = gStillEncodeState;
    s.profileAndLevel = 0x48;
    s.vbvBufferSize = s.mpeg1 ? 1023 : 112;
    s.chromaFormat = 1;
    s.colourPrimaries = s.transferCharacteristics = s.matrixCoefficients = 6;
    s.intraDcPrecision = 0;
    s.topFieldFirst = s.progressiveSequence ? 0 : 1;
    s.frameBasedPrediction = 1;
    s.fCode = 15;
    // Blocks of an earlier encode died with its watchdog.
    for (int32_t c = 0; c < 3; ++c) s.planes[c] = nullptr;
    s.macroblocks = nullptr;
    s.intraMatrix = static_cast<uint8_t*>(StillDogAlloc(64, __LINE__));
    std::memcpy(s.intraMatrix, kDefaultIntraMatrix, 64);
}

void InitStillEncode() {
    StillEncodeState& s = gStillEncodeState;
    s.mbColumns = (s.horizontalSize + 15) / 16;
    s.mbRows =
        (s.progressiveSequence || s.mpeg1) ? (s.verticalSize + 15) / 16 : 2 * ((s.verticalSize + 31) / 32);
    s.codedWidth = 16 * s.mbColumns;
    s.codedHeight = 16 * s.mbRows;
    s.chromaWidth = s.codedWidth / 2;
    s.chromaHeight = s.codedHeight / 2;

    const int64_t luma = int64_t(s.codedWidth) * s.codedHeight;
    const int64_t chroma = int64_t(s.chromaWidth) * s.chromaHeight;
    for (int32_t c = 0; c < 3; ++c) {
        const int64_t size = c == 0 ? luma : chroma;
        s.planes[c] = static_cast<uint8_t*>(StillDogAlloc(size, __LINE__));
    }
    const int64_t macroblocks = int64_t(s.mbColumns) * s.mbRows;
    s.macroblocks = static_cast<StillMacroblock*>(
        StillDogAlloc(macroblocks * int64_t(sizeof(StillMacroblock)), __LINE__));
    s.pendingByte = 0;
    s.pendingBits = 0;
    s.bytesWritten = 0;
}

void ReleasePictureInputPlanes() {
    FreeInputPlanes(gStillEncodeState);
}

void WriteBits(uint32_t value, int32_t n) {
    StillEncodeState& s = gStillEncodeState;
    if (n <= 0) return;
    if (n < 32) value &= (1u << n) - 1u;
    // At most 7 pending bits and 32 new ones.
    const uint64_t bits = (uint64_t(s.pendingByte) << n) | value;
    int32_t count = s.pendingBits + n;
    while (count >= 8) {
        count -= 8;
        putc_unlocked(int((bits >> count) & 0xFF), s.output);
        ++s.bytesWritten;
    }
    s.pendingByte = uint32_t(bits & ((1u << count) - 1u));
    s.pendingBits = count;
}

void PadToByte() {
    const StillEncodeState& s = gStillEncodeState;
    if (s.pendingBits != 0) WriteBits(0, 8 - s.pendingBits);
}

uint64_t BitsWritten() {
    const StillEncodeState& s = gStillEncodeState;
    return 8 * s.bytesWritten + uint64_t(s.pendingBits);
}

void ReadPixmapPicture(WinPIPixmap* pixmap) {
    StillEncodeState& s = gStillEncodeState;
    CheckPixmap(s, pixmap);
    EnsureInputPlanes(s);
    for (int32_t y = 0; y < s.verticalSize; ++y) {
        const int64_t at = int64_t(y) * s.codedWidth;
        ConvertRow(pixmap->GetRowAddress(uint16_t(y)), s.horizontalSize, s.planes[0] + at, s.cbFull + at,
                   s.crFull + at);
    }
}

void ExtendPictureBorders() {
    StillEncodeState& s = gStillEncodeState;
    for (uint8_t* plane : {s.planes[0], s.cbFull, s.crFull}) {
        for (int32_t y = 0; y < s.verticalSize; ++y) {
            uint8_t* line = plane + int64_t(y) * s.codedWidth;
            for (int32_t x = s.horizontalSize; x < s.codedWidth; ++x) line[x] = line[s.horizontalSize - 1];
        }
        RepeatLastLine(s, plane, s.codedWidth);
    }
}

void ConvertChroma444To422() {
    const StillEncodeState& s = gStillEncodeState;
    for (int32_t y = 0; y < s.codedHeight; ++y) HalveLines(s, y);
}

void ConvertChroma422To420() {
    const StillEncodeState& s = gStillEncodeState;
    for (int32_t c = 0; c < 2; ++c)
        for (int32_t j = 0; j < s.codedHeight; j += 2) VerticalLine(s, c, j);
}

void ForwardDct8x8(int16_t* block) {
    const bool inRange =
        std::all_of(block, block + 64, [](int16_t sample) { return sample >= -256 && sample <= 255; });
    if (!inRange) return PlainDctLanes(codectables::ReferenceDctLanes(), block);
    ColumnCoefficients coefficients;
    TransformLanes(block, coefficients);
    for (int32_t k = 0; k < 8; ++k)
        for (int32_t l = 0; l < 8; ++l) block[8 * k + l] = int16_t(coefficients.lanes[l][k / 4][k % 4]);
}

void QuantiseIntraBlock(int16_t* block, int32_t q) {
    StillQuantiser quantiser;
    PrepareQuantiser(gStillEncodeState, q, quantiser);
    ColumnCoefficients coefficients;
    for (int32_t k = 0; k < 8; ++k)
        for (int32_t l = 0; l < 8; ++l) coefficients.lanes[l][k / 4][k % 4] = block[8 * k + l];
    int16_t levels[64];
    QuantiseLanes(quantiser, coefficients, levels);
    for (int32_t k = 0; k < 8; ++k)
        for (int32_t l = 0; l < 8; ++l) block[8 * k + l] = levels[8 * l + k];
}

int32_t ComputeVbvDelay() {
    const StillEncodeState& s = gStillEncodeState;
    const double decodingTime = double(s.vbvBufferSize * 14336) / s.bitRate * 90000.0;
    const double delay = decodingTime - double(BitsWritten()) * 90000.0 / s.bitRate;
    if (!(delay > 0.0)) return 0;
    if (delay >= 65535.0) return 65535;
    return int32_t(delay);
}

void EncodeStillSequence(WinPIPixmap* pixmap) {
    StillEncodeState& s = gStillEncodeState;
    CheckPixmap(s, pixmap);
    EnsureInputPlanes(s);
    PutSequenceHeaders(s);
    PutGroupAndPictureHeaders(s);
    RowPreparer preparer(s, pixmap);
    PutSlices(s, preparer);
    PutStartCode(kStillSequenceEndCode);
}
