// Mavrel's backdrop gradients (a colour ramp built once, then read per pixel by direction or radius)
// and the tiled backdrop patterns drawn by one stroke routine from the stroke table.
#include "title/layers/mavrel/Backdrops.h"

#include "title/layers/mavrel/LayerUtilities.h"
#include "title/layers/mavrel/Noise.h"
#include "title/layers/mavrel/SoleAccess.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <new>

namespace mavrel {

namespace {

// The library's one dither state: seeded once, never reset, stepped by every block's own cursors.
uint32_t backdropDither[56] = {};
bool backdropDitherSeeded = false;

uint32_t* DitherWords() {
    if (!backdropDitherSeeded) {
        std::copy(std::begin(kPrngSeed), std::end(kPrngSeed), backdropDither);
        backdropDitherSeeded = true;
    }
    return backdropDither;
}

// trunc(128 (1 − cos(3.14159 i / 255))).
const std::array<int32_t, 256> kRampCurve = [] {
    std::array<int32_t, 256> curve{};
    for (int i = 0; i < 256; ++i) curve[size_t(i)] = int32_t(128 * (1 - std::cos(3.14159 * i / 255)));
    return curve;
}();

constexpr int32_t kDitherDivisors[5] = {1, 64, 56, 96, 160};

uint32_t Pack(const uint8_t* bytes) {
    return uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 | uint32_t(bytes[3]) << 24;
}

// Byte by byte (low * (256 − w) + high * w) >> 8.
uint32_t Mix(uint32_t low, uint32_t high, int32_t w) {
    uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        const uint32_t l = low >> shift & 0xFF, h = high >> shift & 0xFF;
        out |= ((l * uint32_t(256 - w) + h * uint32_t(w)) >> 8 & 0xFF) << shift;
    }
    return out;
}

uint32_t RampEntry(int32_t i, int32_t length, int32_t pos1, int32_t pos2, int32_t waves, uint32_t c1,
                   uint32_t c2, const uint32_t* c3) {
    const int64_t e = 256 - int64_t(256) * i / length;
    if (e <= pos2) return c2;
    if (e >= pos1) return waves > 0 && c3 == nullptr ? c2 : c1;
    // pos2 < e < pos1 here, so the range is positive.
    const int64_t range = int64_t(pos1) - pos2;
    const int64_t diff = e - pos2;
    if (waves <= 0) return Mix(c2, c1, kRampCurve[size_t(255 * diff / range)]);
    const double phase = std::fmod(double(diff) * waves, double(range)) / double(range);
    const auto j = int32_t((1 - std::cos(6.283185307179586 * phase)) * 128);
    if (c3 == nullptr) return Mix(c2, c1, j);
    const int64_t mid = pos2 + range / 2;
    return Mix(e > mid ? c1 : c2, *c3, j);
}

void MarkRamp(BackdropGradient& g, int32_t pos) {
    const int64_t t = (int64_t(255) - pos) * g.rampLength / 256;
    for (int64_t i = t - 1; i <= t + 1; ++i)
        if (i >= 0 && i < g.rampLength) g.ramp[i] = 0xFFC8C8C8u;
}

int32_t DitherMaskFor(double m) {
    for (int32_t mask = 1; mask < 255; mask = mask * 2 + 1)
        if (m <= mask + 1) return mask;
    return 255;
}

} // namespace

BackdropGradient* SetupBackdropGradient(void* block, CompositLayer* layer, const uint8_t* colour1,
                                        const uint8_t* colour2, const uint8_t* colour3, int32_t pos1,
                                        int32_t pos2, int32_t angle, int32_t width, int32_t height,
                                        int32_t waves, int32_t radial, int32_t dither) {
    if (block == nullptr || colour1 == nullptr || colour2 == nullptr) return nullptr;
    int64_t W = 0, H = 0;
    {
        CompositLayerAccess access;
        const bool granted = BeginLayerAccess(&access, layer, layer) != 0;
        W = access.width;
        H = access.height;
        EndLayerAccess(&access);
        if (!granted || layer == nullptr) return nullptr;
    }
    W = std::max<int64_t>(W, 0);
    H = std::max<int64_t>(H, 0);
    auto* g = static_cast<BackdropGradient*>(block);
    *g = BackdropGradient{};
    g->a = 55;
    g->b = 32;
    g->c = 0;
    const bool marker = dither == -1;
    g->dither = marker ? 0 : dither;
    g->ramp = new (std::nothrow) uint32_t[size_t(H + 2 * W + 1)];
    if (g->ramp == nullptr) return nullptr;
    // The ramp runs from colour1 above the larger position to colour2 below the smaller one. With the
    // two given the other way round no entry would lie between them and the ramp would jump from one
    // colour to the other: the pair is taken in either order.
    if (pos1 < pos2) std::swap(pos1, pos2);
    uint32_t c1 = Pack(colour1), c2 = Pack(colour2);
    const uint32_t c3value = colour3 != nullptr ? Pack(colour3) : 0;
    const uint32_t* c3 = colour3 != nullptr ? &c3value : nullptr;
    if (width <= 0 || height <= 0) {
        g->ramp[0] = c1;
        return g;
    }
    g->extent = int32_t(std::min<int64_t>(width, W + H));
    g->extentHeight = height;
    if (radial != 0) {
        g->centreShift = TruncateToInt32(angle * double(width) * 0.002777777777777778);
        angle = 0;
    }
    const int32_t half = angle / 2;
    const double turn = std::abs(double(half)) * 0.01745329251783605;
    g->sinA = std::sin(turn);
    g->cosA = std::cos(turn);
    g->rampLength =
        int32_t(std::min<int64_t>(TruncateToInt32(std::ceil(width * g->sinA + height * g->cosA)), W + H));
    g->waves = waves;
    g->radial = radial;
    if (half < 0) {
        if (waves == 0) {
            std::swap(c1, c2);
            const int32_t p1 = pos1;
            pos1 = 255 - pos2;
            pos2 = 255 - p1;
        }
        g->offset = g->rampLength - g->extent * g->sinA;
        g->cosA = -g->cosA;
    }
    for (int32_t i = 0; i < g->rampLength; ++i)
        g->ramp[i] = RampEntry(i, g->rampLength, pos1, pos2, waves, c1, c2, c3);
    if (g->dither != 0) {
        const int32_t spread = std::abs(int32_t(c1 >> 16 & 0xFF) - int32_t(c2 >> 16 & 0xFF)) +
                               std::abs(int32_t(c1 >> 8 & 0xFF) - int32_t(c2 >> 8 & 0xFF)) +
                               std::abs(int32_t(c1 & 0xFF) - int32_t(c2 & 0xFF));
        g->ditherScale = spread * 0.0022641176470588236;
        if (g->ditherScale > 1.0 || g->ditherScale < 0.1) g->ditherScale = 1.0;
        double l = std::ceil(g->rampLength / g->ditherScale);
        // Callers pass no negative setting but −1; a wrong one still picks an entry of the table.
        l /= g->dither <= 5 ? kDitherDivisors[(g->dither % 5 + 5) % 5] : g->dither;
        g->ditherMask = DitherMaskFor(std::clamp(std::trunc(l), 1.0, 256.0));
    }
    if (marker && g->rampLength > 0) {
        MarkRamp(*g, pos1);
        MarkRamp(*g, pos2);
    }
    return g;
}

void RampRow(BackdropGradient* g, uint32_t* row, int32_t x, int32_t y, int32_t count, int32_t start) {
    if (g == nullptr || g->ramp == nullptr || row == nullptr || g->rampLength <= 0) return;
    const int64_t n = std::min<int64_t>(int64_t(count) - start, g->extent);
    const int64_t last = g->rampLength - 1;
    auto held = [last](int64_t v) { return std::clamp<int64_t>(v, 0, last); };
    uint32_t* words = g->dither != 0 ? DitherWords() : nullptr;
    auto noise = [g, words] { return int64_t(StepPrng(words, g->a, g->b, g->c) & uint32_t(g->ditherMask)); };
    if (g->radial != 0) {
        const int64_t Y = int64_t(y) - g->extentHeight / 2;
        for (int64_t k = 0; k < n; ++k) {
            const int64_t X = int64_t(x) + start + k + g->centreShift - g->extent / 2;
            const double d = std::sqrt(double(X) * double(X) + double(Y) * double(Y));
            row[start + k] = g->ramp[held(TruncateToInt32(words != nullptr ? d + double(noise()) : d))];
        }
        return;
    }
    // The projection grows by sinA from pixel to pixel; a dithered one starts lowered by half the mask.
    double e = (double(x) + start) * g->sinA + y * g->cosA + g->offset;
    if (words != nullptr) e -= g->ditherMask / 2;
    for (int64_t k = 0; k < n; ++k, e += g->sinA)
        row[start + k] = g->ramp[held(words != nullptr ? noise() + TruncateToInt32(e) : TruncateToInt32(e))];
}

void CleanupBackdropGradient(BackdropGradient* g) {
    if (g == nullptr) return;
    delete[] g->ramp;
    g->ramp = nullptr;
}

void BackgroundGradient(CompositLayer* layer, const uint8_t* colour1, const uint8_t* colour2,
                        const uint8_t* colour3, int32_t pos1, int32_t pos2, int32_t angle, int32_t width,
                        int32_t height, int32_t waves, int32_t radial, int32_t dither) {
    alignas(BackdropGradient) uint8_t block[kBackdropGradientSize];
    BackdropGradient* g = SetupBackdropGradient(block, layer, colour1, colour2, colour3, pos1, pos2, angle,
                                                width, height, waves, radial, dither);
    if (g == nullptr) return;
    {
        const SoleAccess access(layer);
        if (access.granted && access.record.firstA != nullptr)
            for (int32_t y = 0; y < access.record.height; ++y)
                RampRow(g, reinterpret_cast<uint32_t*>(GetAccessAddress(&access.record, 0, y)), 0, y,
                        access.record.width, 0);
    }
    CleanupBackdropGradient(g);
}

uint32_t PatternShade(uint32_t colour1, uint32_t colour2, int32_t shade) {
    uint32_t out = 0xFF000000u;
    for (int shift = 0; shift < 24; shift += 8) {
        const int32_t v = int32_t(((colour1 >> shift & 0xFF) + (colour2 >> shift & 0xFF)) >> 1);
        int32_t r = v;
        switch (shade) {
        case 1:
            r = std::min(255, v + (255 - v) / 60);
            break;
        case 2:
            r = std::min(255, (255 - v) / 60 + ((10 * v) >> 3));
            break;
        case 3:
            r = (8 * v) / 10;
            break;
        case 4:
            r = std::min(255, (255 - v) / 50 + (9 * v) / 8);
            break;
        case 5:
            r = (8 * v) / 9;
            break;
        default:
            break;
        }
        out |= uint32_t(r) << shift;
    }
    return out;
}

namespace {

// A size of the stroke table: its kind and the constants of c + k s (aspect ones also add e).
struct PatternSize {
    enum Kind : uint8_t { Plain, Aspect, LayerWidth, LayerHeight } kind;
    int32_t c, k, e;
};
struct PatternStroke {
    int32_t type;
    PatternSize tileWidth, tileHeight;
    bool staggered;
    int32_t shade;
    PatternSize column, row, length, rows;
    int32_t slant, growth;
};

#define PLAIN(c, k)                                                                                          \
    PatternSize {                                                                                            \
        PatternSize::Plain, c, k, 0                                                                          \
    }
#define ASPECT(c, k, e)                                                                                      \
    PatternSize {                                                                                            \
        PatternSize::Aspect, c, k, e                                                                         \
    }
#define LAYER_W                                                                                              \
    PatternSize {                                                                                            \
        PatternSize::LayerWidth, 0, 0, 0                                                                     \
    }
#define LAYER_H                                                                                              \
    PatternSize {                                                                                            \
        PatternSize::LayerHeight, 0, 0, 0                                                                    \
    }
#define PATTERN_STROKE(type, tw, th, staggered, shade, column, row, length, rows, slant, growth)             \
    PatternStroke{type, tw, th, staggered != 0, shade, column, row, length, rows, slant, growth},
const PatternStroke kPatternStrokes[] = {
#include "title/layers/mavrel/PatternStrokes.def"
};
#undef PATTERN_STROKE
#undef LAYER_H
#undef LAYER_W
#undef ASPECT
#undef PLAIN

// Sizes in 64 bits: a caller's scale can take c + k s past 32 bits.
struct PatternContext {
    int64_t s;
    double aspect;
    int64_t W, H;
    int64_t Evaluate(const PatternSize& size) const {
        switch (size.kind) {
        case PatternSize::LayerWidth:
            return W;
        case PatternSize::LayerHeight:
            return H;
        case PatternSize::Aspect:
            return int64_t(TruncateToInt32(aspect * double(size.c + size.k * s))) + size.e;
        case PatternSize::Plain:
            break;
        }
        return size.c + size.k * s;
    }
};

// The spans one stroke row fills, relative to a tile's origin: a run from the start column and the
// part beyond the tile's right edge from the tile's left edge.
struct StrokeRow {
    int64_t start, first, rest;
};

// Fills the row's spans at every tile origin of row y, clipped to columns 0 .. width − 1. All spans of
// one stroke share a colour, so each is clipped to what earlier tiles left uncovered: a long stroke on
// narrow tiles costs no more than the row.
void FillStrokeRow(const CompositLayerAccess& access, int64_t width, int64_t tw, int64_t y,
                   const StrokeRow& row, uint32_t colour) {
    auto* p = reinterpret_cast<uint32_t*>(access.firstA + std::ptrdiff_t(y) * access.strideA);
    const int64_t limit = std::min<int64_t>(width, access.width);
    int64_t covered = 0;
    auto fill = [&](int64_t from, int64_t count) {
        const int64_t begin = std::max(from, covered);
        const int64_t end = std::min(from + std::max<int64_t>(count, 0), limit);
        if (begin >= end) return;
        std::fill(p + begin, p + end, colour);
        covered = end;
    };
    for (int64_t i = 0; i <= (width - 1) / tw; ++i) {
        // The rest, from the tile's left edge, comes first so that spans stay in column order.
        if (row.rest > 0) fill(i * tw, row.rest);
        fill(i * tw + row.start, row.first);
    }
}

// One stroke over every tile of the layer (and its staggered copy). A stroke row's spans are the same
// in every tile, so each is worked out once and drawn in every tile row where it lands inside the
// layer; rows that land in none are stepped over a tile cycle at a time.
void DrawStroke(CompositLayer* layer, const PatternStroke& stroke, const PatternContext& context,
                uint32_t colour) {
    const int64_t tw = context.Evaluate(stroke.tileWidth), th = context.Evaluate(stroke.tileHeight);
    // An empty tile (an aspect of 0, a scale of −1) would take every remainder by 0.
    if (tw <= 0 || th <= 0 || context.W <= 0 || context.H <= 0) return;
    const SoleAccess access(layer);
    if (!access.granted || access.record.firstA == nullptr) return;
    const int64_t H = std::min<int64_t>(context.H, access.record.height);
    const int64_t c = context.Evaluate(stroke.column), r = context.Evaluate(stroke.row);
    int64_t k = context.Evaluate(stroke.rows);
    // Without slant or growth, rows a tile height apart draw the same spans.
    if (stroke.slant == 0 && stroke.growth == 0) k = std::min(k, th);
    for (int64_t q = 0; q <= (stroke.staggered ? 1 : 0); ++q) {
        const int64_t rp = ((r + q * (th / 2)) % th + th) % th;
        int64_t cp = (c + q * (tw / 2)) % tw;
        int64_t n = context.Evaluate(stroke.length);
        for (int64_t t = 0; t < k;) {
            const int64_t m = (t + rp) % th;
            if (m >= H) {
                const int64_t skip = std::min(th - m, k - t);
                t += skip;
                n += stroke.growth * skip;
                cp += stroke.slant * skip;
                continue;
            }
            if (cp < 0) cp += tw;
            StrokeRow row;
            row.start = (cp % tw + tw) % tw;
            row.first = std::min(n, tw - row.start);
            row.rest = n - std::max<int64_t>(row.first, 0);
            if (row.first < 0) row.rest = 0;
            for (int64_t y = m; y < H; y += th) FillStrokeRow(access.record, context.W, tw, y, row, colour);
            n += stroke.growth;
            cp += stroke.slant;
            ++t;
        }
    }
}

} // namespace

int32_t BackdropPattern(CompositLayer* layer, int32_t type, int32_t scale, uint32_t colour1, uint32_t colour2,
                        double aspect) {
    if (layer == nullptr) return type;
    const PatternContext context{scale, aspect, layer->width, layer->height};
    for (const PatternStroke& stroke : kPatternStrokes)
        if (stroke.type == type)
            DrawStroke(layer, stroke, context, PatternShade(colour1, colour2, stroke.shade));
    return type;
}

} // namespace mavrel
