// The default run routines of Ulvane's routine table and the straight-alpha arithmetic they share.
#include "title/layers/ulvane/PixelRoutines.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace ulvane {

namespace {

// Computes straight-alpha results one run at a time: Over, Opaque, Merge and ExtractForeground do
// the arithmetic for a single pixel, and the run routines apply them, or plain byte work, across
// `count` pixels. Over settles the simple alpha cases itself and gives the rest to Merge, which
// divides by the summed alpha through the reciprocal table built here. The defaults fill a
// constant table, and Routines() hands out a writable copy of it. Replacing an entry therefore
// changes later calls made through that table, but not the direct calls the defaults make to one
// another.
constexpr std::array<uint32_t, 256> MakeRecip() {
    std::array<uint32_t, 256> table{};
    for (uint32_t i = 1; i < 256; ++i) table[i] = 65536 / i;
    return table;
}

inline uint32_t AlphaOf(uint32_t p) {
    return p >> 24;
}
inline uint32_t ByteOf(uint32_t p, int lane) {
    return (p >> (8 * lane)) & 0xFF;
}
inline uint32_t WithAlpha(uint32_t p, uint32_t alpha) {
    return (p & 0x00FFFFFFu) | (alpha << 24);
}

// P with its alpha scaled by the opacity o (low byte).
inline uint32_t Scaled(uint32_t p, uint32_t o) {
    // Masking comes first, so 256 counts as 0 and makes the pixel transparent. At 255 the product
    // would round back to the same alpha, so that branch only saves work.
    o &= 0xFF;
    return o == 255 ? p : WithAlpha(p, R255(AlphaOf(p) * o));
}

// Each colour R255(T.c × T.a + B.c × (255 − T.a)) with alpha 255.
inline uint32_t BlendOnOpaque(uint32_t top, uint32_t bottom) {
    const uint32_t ta = AlphaOf(top);
    uint32_t result = 0xFF000000u;
    // The weights ta and 255 − ta add up to 255, so each sum stays within the 0 to 65025 that R255
    // accepts and no lane spills into its neighbour.
    for (int lane = 0; lane < 3; ++lane)
        result |= R255(ByteOf(top, lane) * ta + ByteOf(bottom, lane) * (255 - ta)) << (8 * lane);
    return result;
}

inline uint32_t TwoOpacityOver(uint32_t top, uint32_t bottom, uint32_t topOpacity, uint32_t bottomOpacity) {
    return Over(Scaled(top, topOpacity), Scaled(bottom, bottomOpacity));
}

// destination[i] = Op(a[i], b[i]).
template <uint32_t (*Op)(uint32_t, uint32_t)>
int32_t PairRun(uint32_t* destination, const uint32_t* a, const uint32_t* b, int32_t count) {
    // Each pixel is read before it is written, so the destination may be the same run as a or b. A
    // destination starting a few pixels after a source would read back its own results.
    for (int32_t i = 0; i < count; ++i) destination[i] = Op(a[i], b[i]);
    return 0;
}

// destination[i] = Op(colour, source[i]) when the colour is on top, else Op(source[i], colour).
template <uint32_t (*Op)(uint32_t, uint32_t), bool ColourOnTop>
int32_t ColourRun(uint32_t* destination, const uint32_t* source, int32_t count, uint32_t colour) {
    for (int32_t i = 0; i < count; ++i)
        destination[i] = ColourOnTop ? Op(colour, source[i]) : Op(source[i], colour);
    return 0;
}

// A tie keeps a, so equal alphas leave the first run's pixel in place.
uint32_t LargerAlpha(uint32_t a, uint32_t b) {
    return AlphaOf(a) < AlphaOf(b) ? b : a;
}

// These constants give the template instances the Default names that the table's macro pastes
// together, so they stand beside the ordinary functions below. In the colour forms the bool says
// whether the fixed colour is the top pixel.
constexpr TwoRunProc DefaultCompositeOver = &PairRun<&Over>;
constexpr CopyValueProc DefaultCompositeOverColor = &ColourRun<&Over, false>;
constexpr CopyValueProc DefaultCompositeColorOver = &ColourRun<&Over, true>;
constexpr TwoRunProc DefaultMerge = &PairRun<&Merge>;
constexpr TwoRunProc DefaultExtractForeground = &PairRun<&ExtractForeground>;
constexpr TwoRunProc DefaultMaxAlpha = &PairRun<&LargerAlpha>;
constexpr TwoRunProc DefaultCompositeOpaque = &PairRun<&Opaque>;
constexpr CopyValueProc DefaultCompositeColorOpaque = &ColourRun<&Opaque, true>;

int32_t DefaultClearPixels(uint32_t* run, int32_t count) {
    // The test must precede the cast: a negative count turned into size_t would become an enormous
    // length.
    if (count > 0) std::memset(run, 0, size_t(count) * 4);
    return 0;
}

int32_t DefaultFillPixels(uint32_t* run, int32_t count, uint32_t value) {
    if (count > 0) std::fill_n(run, count, value);
    return 0;
}

int32_t DefaultCopyPixels(uint32_t* destination, const uint32_t* source, int32_t count) {
    // memmove lets the two runs overlap in either direction, which is why DefaultMovePixels can
    // simply forward here.
    if (count > 0) std::memmove(destination, source, size_t(count) * 4);
    return 0;
}

int32_t DefaultMovePixels(uint32_t* destination, const uint32_t* source, int32_t count) {
    return DefaultCopyPixels(destination, source, count);
}

// Replaces one byte and keeps the other three, lane 0 being the lowest. SetByte<2> with the value
// 0x1FF turns 0x80102030 into 0x80FF2030.
template <int Lane> int32_t SetByte(uint32_t* run, int32_t count, uint32_t value) {
    const uint32_t mask = 0xFFu << (8 * Lane);
    const uint32_t bits = (value & 0xFF) << (8 * Lane);
    for (int32_t i = 0; i < count; ++i) run[i] = (run[i] & ~mask) | bits;
    return 0;
}

int32_t DefaultSetAlpha(uint32_t* run, int32_t count, uint32_t value) {
    return SetByte<3>(run, count, value);
}
int32_t DefaultSetRed(uint32_t* run, int32_t count, uint32_t value) {
    return SetByte<2>(run, count, value);
}
int32_t DefaultSetGreen(uint32_t* run, int32_t count, uint32_t value) {
    return SetByte<1>(run, count, value);
}
int32_t DefaultSetBlue(uint32_t* run, int32_t count, uint32_t value) {
    return SetByte<0>(run, count, value);
}

int32_t DefaultScaleAlpha(uint32_t* run, int32_t count, uint32_t opacity) {
    for (int32_t i = 0; i < count; ++i) run[i] = WithAlpha(run[i], R255(AlphaOf(run[i]) * (opacity & 0xFF)));
    return 0;
}

int32_t DefaultCopyScaleAlpha(uint32_t* destination, const uint32_t* source, int32_t count,
                              uint32_t opacity) {
    for (int32_t i = 0; i < count; ++i)
        destination[i] = WithAlpha(source[i], R255(AlphaOf(source[i]) * (opacity & 0xFF)));
    return 0;
}

// Scales a's alpha by 255 − w and b's by w, then merges. The scaled alphas cannot pass 255
// together, as Merge needs. Merge truncates, so even at weight 0 an opaque colour of 200 comes out
// as 199.
int32_t DefaultCrossFade(uint32_t* destination, const uint32_t* a, const uint32_t* b, int32_t count,
                         uint32_t weight) {
    const uint32_t w = weight & 0xFF;
    for (int32_t i = 0; i < count; ++i)
        destination[i] =
            Merge(WithAlpha(a[i], R255((255 - w) * AlphaOf(a[i]))), WithAlpha(b[i], R255(w * AlphaOf(b[i]))));
    return 0;
}

int32_t DefaultCompositeTopOpacity(uint32_t* destination, const uint32_t* top, const uint32_t* bottom,
                                   int32_t count, uint32_t opacity) {
    for (int32_t i = 0; i < count; ++i) destination[i] = Over(Scaled(top[i], opacity), bottom[i]);
    return 0;
}

int32_t DefaultCompositeBottomOpacity(uint32_t* destination, const uint32_t* top, const uint32_t* bottom,
                                      int32_t count, uint32_t opacity) {
    for (int32_t i = 0; i < count; ++i) destination[i] = Over(top[i], Scaled(bottom[i], opacity));
    return 0;
}

int32_t DefaultCompositeTwoOpacities(uint32_t* destination, const uint32_t* top, const uint32_t* bottom,
                                     int32_t count, uint32_t topOpacity, uint32_t bottomOpacity, uint32_t) {
    // A full opacity on one side drops that scaling by going to the simpler routine. The calls
    // name the defaults directly, so an installed replacement for either one is not used here.
    if ((topOpacity & 0xFF) == 255)
        return DefaultCompositeBottomOpacity(destination, top, bottom, count, bottomOpacity);
    if ((bottomOpacity & 0xFF) == 255)
        return DefaultCompositeTopOpacity(destination, top, bottom, count, topOpacity);
    for (int32_t i = 0; i < count; ++i)
        destination[i] = TwoOpacityOver(top[i], bottom[i], topOpacity, bottomOpacity);
    return 0;
}

int32_t DefaultCompositeThree(uint32_t* destination, const uint32_t* top, const uint32_t* middle,
                              const uint32_t* bottom, int32_t count) {
    for (int32_t i = 0; i < count; ++i) {
        // Both shortcuts give what the general form would, since Over returns an opaque top as it
        // is; they only save work. Below an opaque middle pixel the bottom run is not read.
        if (AlphaOf(top[i]) == 255)
            destination[i] = top[i];
        else if (AlphaOf(middle[i]) == 255)
            destination[i] = Over(top[i], middle[i]);
        else
            destination[i] = Over(Over(top[i], middle[i]), bottom[i]);
    }
    return 0;
}

int32_t DefaultCompositeThreeTopOpacity(uint32_t* destination, const uint32_t* top, const uint32_t* middle,
                                        const uint32_t* bottom, int32_t count, uint32_t opacity) {
    for (int32_t i = 0; i < count; ++i)
        destination[i] = Over(Over(Scaled(top[i], opacity), middle[i]), bottom[i]);
    return 0;
}

int32_t DefaultCompositeThreeMiddleOpacity(uint32_t* destination, const uint32_t* top, const uint32_t* middle,
                                           const uint32_t* bottom, int32_t count, uint32_t opacity) {
    for (int32_t i = 0; i < count; ++i)
        destination[i] = Over(Over(top[i], Scaled(middle[i], opacity)), bottom[i]);
    return 0;
}

int32_t DefaultCompositeThreeBottomOpacity(uint32_t* destination, const uint32_t* top, const uint32_t* middle,
                                           const uint32_t* bottom, int32_t count, uint32_t opacity) {
    for (int32_t i = 0; i < count; ++i)
        destination[i] = Over(Over(top[i], middle[i]), Scaled(bottom[i], opacity));
    return 0;
}

int32_t DefaultCompositeThreeOpacities(uint32_t* destination, const uint32_t* top, const uint32_t* middle,
                                       const uint32_t* bottom, int32_t count, uint32_t topOpacity,
                                       uint32_t middleOpacity, uint32_t bottomOpacity) {
    for (int32_t i = 0; i < count; ++i)
        destination[i] = Over(TwoOpacityOver(top[i], middle[i], topOpacity, middleOpacity),
                              Scaled(bottom[i], bottomOpacity));
    return 0;
}

int32_t DefaultSwapPixels(uint32_t* a, uint32_t* b, int32_t count) {
    for (int32_t i = 0; i < count; ++i) std::swap(a[i], b[i]);
    return 0;
}

int32_t DefaultReversePixels(uint32_t* run, int32_t count) {
    if (count > 0) std::reverse(run, run + count);
    return 0;
}

// The struct's fields and these initialisers expand from the same rows, so they match by position.
// A new row needs a Default function or constant of its name and type above.
constexpr RoutineTable kDefaults = {
#define ULVANE_ROUTINE(get, set, name, type) Default##name,
#include "title/layers/ulvane/UlvaneRoutines.def"
#undef ULVANE_ROUTINE
};

// Copied from a constant expression, so it is filled before any static constructor runs, whatever
// order the source files are initialised in.
RoutineTable g_routines = kDefaults;

} // namespace

// The extern declaration in the header gives this constant external linkage; without it a
// namespace-scope constexpr would be private to this file.
constexpr std::array<uint32_t, 256> kRecip = MakeRecip();

RoutineTable& Routines() {
    return g_routines;
}
const RoutineTable& DefaultRoutines() {
    return kDefaults;
}

uint32_t R255(uint32_t x) {
    // Adding 128 rounds to nearest, and y + (y >> 8) corrects a division by 256 into one by 255.
    // For 128 × 200 = 25600, y is 25728 and the result is 25828 >> 8 = 100.
    const uint32_t y = x + 128;
    return (y + (y >> 8)) >> 8;
}

uint32_t T255(uint32_t x) {
    // Can fall one below R255: 65025 gives 254 here and 255 there.
    return (x + (x >> 8)) >> 8;
}

uint32_t Merge(uint32_t p, uint32_t q) {
    const uint32_t pa = AlphaOf(p);
    const uint32_t qa = AlphaOf(q);
    // Each colour is the alpha-weighted sum divided by this total through kRecip. Two zero alphas
    // meet kRecip[0] = 0 and give 0, so there is no division by zero. The truncated reciprocal can
    // cost one step: 200 at alpha 255 gives 51000 × 257 >> 16 = 199.
    const uint32_t a = std::min<uint32_t>(pa + qa, 255);
    uint32_t result = a << 24;
    for (int lane = 0; lane < 3; ++lane) {
        const uint64_t sum = ByteOf(p, lane) * pa + ByteOf(q, lane) * qa;
        // Only the low byte: alphas summing past 255 (which the library never merges) wrap.
        result |= uint32_t(((sum * kRecip[a]) >> 16) & 0xFF) << (8 * lane);
    }
    return result;
}

uint32_t Over(uint32_t top, uint32_t bottom) {
    const uint32_t ta = AlphaOf(top);
    const uint32_t ba = AlphaOf(bottom);
    // These returns hand pixels back untouched, which spares them Merge's truncation. Over a
    // transparent bottom, even a transparent top keeps its colours.
    if (ta == 255 || ba == 0) return top;
    if (ta == 0) return bottom;
    if (ba == 255) return BlendOnOpaque(top, bottom);
    // The bottom counts only as far as the top lets it through. With both alphas 128 it is left
    // with R255(127 × 128) = 64, for a total of 192; the total never passes 255.
    return Merge(WithAlpha(bottom, R255((255 - ta) * ba)), top);
}

uint32_t Opaque(uint32_t top, uint32_t bottom) {
    const uint32_t ta = AlphaOf(top);
    if (ta == 255) return top;
    if (ta == 0) return bottom;
    return BlendOnOpaque(top, bottom);
}

uint32_t ExtractForeground(uint32_t composite, uint32_t background) {
    const int32_t ca = int32_t(AlphaOf(composite));
    const int32_t ga = int32_t(AlphaOf(background));
    // Laying a pixel over a background cannot lower its alpha, so no foreground fits; the answer
    // is magenta with alpha 0.
    if (ga > ca) return 0x00FF00FFu;
    if (ga == 255) {
        int32_t fa = 0;
        int32_t d[3];
        for (int lane = 0; lane < 3; ++lane) {
            const int32_t gc = int32_t(ByteOf(background, lane));
            d[lane] = gc - int32_t(ByteOf(composite, lane));
            // Finds the smallest alpha that explains the largest change: a darker lane is taken as
            // black laid on top, a lighter one as white. From 200 down to 100 that is 25500 / 200
            // = 127. A positive difference means gc is at least 1 and a negative one that it is
            // below 255, so neither divisor is 0.
            if (d[lane] > 0) fa = std::max(fa, 255 * d[lane] / gc);
            if (d[lane] < 0) fa = std::max(fa, -255 * d[lane] / (255 - gc));
        }
        // Any difference gives at least 1 above, so 0 means the colours are equal.
        if (fa == 0) return 0;
        uint32_t result = uint32_t(fa) << 24;
        for (int lane = 0; lane < 3; ++lane) {
            // Solves the blend for the foreground colour. As fa was truncated, the exact answer
            // can fall slightly outside the byte range, hence the clamp.
            const int32_t c = (fa * int32_t(ByteOf(background, lane)) - 255 * d[lane]) / fa;
            result |= uint32_t(std::clamp(c, 0, 255)) << (8 * lane);
        }
        return result;
    }
    if (ga == ca) return 0;
    const int32_t u = 255 - ga;
    const int32_t v = 255 - ca;
    const int32_t w = ca - ga;
    // Inverts ca = fa + (255 − fa) × ga / 255. Here ga < ca, so both u and w are at least 1. Over
    // a transparent background fa equals ca and the colours come back unchanged.
    const int32_t fa = 255 * w / u;
    uint32_t result = uint32_t(fa) << 24;
    for (int lane = 0; lane < 3; ++lane) {
        const int32_t x =
            (int32_t(ByteOf(composite, lane)) * ca * u - int32_t(ByteOf(background, lane)) * ga * v) / w;
        // R255 on a signed value (arithmetic shifts), keeping the low byte.
        const int32_t y = x + 128;
        result |= uint32_t(((y + (y >> 8)) >> 8) & 0xFF) << (8 * lane);
    }
    return result;
}

} // namespace ulvane
