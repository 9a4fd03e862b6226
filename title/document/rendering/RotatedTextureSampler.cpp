// The turned-texture reader: map set-up, the filter tables, the 4 × 2 alpha-weighted filter and the
// sampler's life.
#include "title/document/rendering/RotatedTextureSampler.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

#include "title/layers/ulvane/Ulvane.h"

namespace restrel {

namespace {

// Beyond these the fixed-point map cannot hold the stretched cosines or the corner position.
constexpr double kSmallestScale = 1.0 / 1024.0;
constexpr double kLargestScale = 1024.0;
constexpr double kLargestPosition = 1073741824.0; // 2^30 pixels

// A tap index of a repeating axis, at most two sizes off the picture once its position was wrapped,
// brought into 0 … d - 1 without a division.
int64_t Near(int64_t n, int64_t d) {
    while (n < 0) n += d;
    while (n >= d) n -= d;
    return n;
}

// The uniform cubic B-spline: (3t³ - 6t² + 4) / 6 on [0, 1), (2 - t)³ / 6 on [1, 2).
double BSpline(double t) {
    if (t < 1.0) return (3.0 * t * t * t - 6.0 * t * t + 4.0) / 6.0;
    const double r = 2.0 - t;
    return r * r * r / 6.0;
}

TextureFilterTables MakeFilterTables() {
    TextureFilterTables tables{};
    // Every weight is rounded up, so the four weights of a fraction add up to 1024 … 1028 and an opaque
    // picture stays opaque after the row sample's cap at 255. The rows the filter has always carried are
    // kept as they are (they differ from plain rounding by at most one).
    for (int f = 0; f <= 1024; ++f) {
        tables.nearWeights[size_t(f)] = uint16_t(std::ceil(1024.0 * BSpline(f / 1024.0) - 1e-9));
        tables.farWeights[size_t(f)] = uint16_t(std::ceil(1024.0 * BSpline(1.0 + f / 1024.0) - 1e-9));
    }
    tables.farWeights[100] = 125;
    tables.farWeights[1024] = 1;
    tables.reciprocal[0] = 0;
    for (uint32_t i = 1; i < 256; ++i) tables.reciprocal[i] = 65536u / i;
    return tables;
}

uint32_t Channel(uint32_t pixel, int shift) {
    return (pixel >> shift) & 0xFFu;
}

// Blue and red of a pixel in two 32-bit lanes (blue low), so that one multiplication weighs both; no
// lane can carry into the other (255 × 255 × 1028 × 4 stays below 2^32).
inline uint64_t BlueRedLanes(uint32_t pixel) {
    return uint64_t(pixel & 0xFFu) | uint64_t(pixel & 0xFF0000u) << 16;
}

// A weighted channel sum brought back to a byte: divided by 1024, then by alpha through its reciprocal,
// rounding.
inline uint32_t ChannelByte(uint32_t sum, uint32_t r) {
    return std::min<uint32_t>((sum / 1024u * r + 32768u) >> 16, 255u);
}

inline uint32_t PackChannels(uint32_t alpha, uint64_t blueRed, uint32_t green, uint32_t r) {
    return alpha << 24 | ChannelByte(uint32_t(blueRed >> 32), r) << 16 | ChannelByte(green, r) << 8 |
           ChannelByte(uint32_t(blueRed), r);
}

// Four taps of one row reduced to one pixel: colours weighted by alpha × weight and divided by the
// result alpha through the reciprocal table, so transparent taps give no colour. The weighted sums are
// divided by 1024 once, not tap by tap, and the division by alpha rounds: dividing each tap and then
// truncating would leave an opaque picture at alpha 254 where the weights of a fraction add up to 1026,
// and shift every flat colour down by one (255 × R[255] is 65535, short of 65536). Every sum stays
// within 32 bits: a colour sum over 1024 is at most 255 × (alpha + 1), its product with R[alpha] at
// most 255 × 2 × 65536.
inline uint32_t RowSample(const uint32_t* p, const uint32_t* w, const TextureFilterTables& t) {
    uint32_t total = 0, green = 0;
    uint64_t blueRed = 0;
    for (int i = 0; i < 4; ++i) {
        const uint32_t weighted = Channel(p[i], 24) * w[i];
        total += weighted;
        blueRed += BlueRedLanes(p[i]) * weighted;
        green += Channel(p[i], 8) * weighted;
    }
    const uint32_t alpha = std::min<uint32_t>(total / 1024u, 255u);
    return PackChannels(alpha, blueRed, green, t.reciprocal[alpha]);
}

// The upper row's pixel p (weight 1024 - f) and the lower row's q (weight f) blended; the division by
// alpha rounds as in the row sample.
inline uint32_t RowBlend(uint32_t p, uint32_t q, uint32_t f, const TextureFilterTables& t) {
    const uint32_t b = Channel(q, 24) * f;
    const uint32_t a = Channel(p, 24) * (1024u - f);
    const uint32_t alpha = std::min<uint32_t>((a + b) / 1024u, 255u);
    const uint64_t blueRed = BlueRedLanes(p) * a + BlueRedLanes(q) * b;
    const uint32_t green = Channel(p, 8) * a + Channel(q, 8) * b;
    return PackChannels(alpha, blueRed, green, t.reciprocal[alpha]);
}

} // namespace

const TextureFilterTables& FilterTables() {
    static const TextureFilterTables tables = MakeFilterTables();
    return tables;
}

bool BeginLayerAccessContext(LayerAccessContext* context, Lumaret::StubLayer* layer,
                             Lumaret::StubLayer* second) {
    if (context == nullptr) return false;
    *context = LayerAccessContext{};
    if (layer == nullptr) return false;
    const int32_t begun = second != nullptr ? PLBeginTwoLayerAccess(&context->pair, layer, second)
                                            : PLBeginLayerAccess(&context->pair.first, layer);
    if (begun == 0) {
        *context = LayerAccessContext{};
        return false;
    }
    auto view = [](LayerAccessView& v, const LayerAccess& a) {
        v = {a.layer, a.address, a.stride, a.x, a.y, a.x + a.width, a.y + a.height};
    };
    view(context->first, context->pair.first);
    if (second != nullptr) view(context->second, context->pair.second);
    context->left = context->first.x;
    context->top = context->first.y;
    context->right = context->first.right;
    context->bottom = context->first.bottom;
    context->width = context->right - context->left;
    context->height = context->bottom - context->top;
    return true;
}

bool EndLayerAccessContext(LayerAccessContext* context) {
    if (context == nullptr) return false;
    // An idle context holds no layer: its ends change nothing.
    if (context->pair.first.layer || context->pair.second.layer) (void)PLEndTwoLayerAccess(&context->pair);
    *context = LayerAccessContext{};
    return true;
}

void SetUpTextureMapping(TextureMapping& m, double angle, double scale, int32_t width, int32_t height,
                         double dx, double dy, bool tileX, bool tileY) {
    m = TextureMapping{};
    m.scale = scale;
    m.angle = angle;
    m.width = width;
    m.height = height;
    m.dx = dx;
    m.dy = dy;
    m.tileX = tileX ? 1 : 0;
    m.tileY = tileY ? 1 : 0;
    if (scale == 0.0) return;
    m.C = int32_t(std::trunc(1024.0 * std::cos(angle)));
    m.S = int32_t(std::trunc(1024.0 * std::sin(angle)));
    m.A = int32_t(std::trunc(m.S * scale));
    m.B = int32_t(std::trunc(m.C * scale));
    m.D = int32_t(std::trunc(m.C * (1.0 / scale)));
    m.E = int32_t(std::trunc(m.S * (1.0 / scale)));
    if (m.D == 0) m.C = 0;
    if (m.E == 0) m.S = 0;
    const int64_t x0 = int64_t(std::trunc(double(m.A) * height + 1024.0 * dx));
    const int64_t y0 = int64_t(std::trunc(1024.0 * dy - double(m.C) * height));
    m.U = (x0 * m.D + y0 * m.S) / 1024;
    m.V = (x0 * m.E - y0 * m.C) / 1024;
}

void MapTexturePosition(const TextureMapping& m, int32_t x, int32_t y, int64_t& u, int64_t& v) {
    u = int64_t(m.D) * x + int64_t(m.S) * y - m.U;
    v = int64_t(m.C) * y - int64_t(m.E) * x + m.V;
}

TextureFilterGeometry MakeTextureFilterGeometry(const uint8_t* pixels, int32_t stride, int32_t width,
                                                int32_t height, bool tileX, bool tileY) {
    TextureFilterGeometry g;
    g.pixels = pixels;
    g.stride = stride;
    g.width = width;
    g.height = height;
    g.tileX = tileX;
    g.tileY = tileY;
    g.fullU = 1024 * int64_t(width);
    g.fullV = 1024 * int64_t(height);
    if (g.fullU > 0 && g.fullU <= int64_t(UINT32_MAX)) g.wrapU = UINT64_MAX / uint64_t(g.fullU) + 1;
    if (g.fullV > 0 && g.fullV <= int64_t(UINT32_MAX)) g.wrapV = UINT64_MAX / uint64_t(g.fullV) + 1;
    g.tables = &FilterTables();
    return g;
}

uint32_t FilterTexturePosition(const uint8_t* pixels, int32_t stride, int32_t width, int32_t height,
                               bool tileX, bool tileY, int64_t u, int64_t v) {
    return FilterTextureGeometry(MakeTextureFilterGeometry(pixels, stride, width, height, tileX, tileY), u,
                                 v);
}

namespace {

// WrapCoordinate without a division where the position is within 32 bits: the remainder of |n| comes
// from the length's reciprocal (exact for both below 2^32), a negative position counting back from d.
int64_t WrapFast(int64_t n, int64_t d, uint64_t reciprocal) {
    if (n >= 0 && n < d) return n;
    if (reciprocal == 0 || n <= -int64_t(UINT32_MAX) || n > int64_t(UINT32_MAX)) return WrapCoordinate(n, d);
    const uint64_t a = uint64_t(n < 0 ? -n : n);
    const auto r = int64_t((static_cast<unsigned __int128>(reciprocal * a) * uint64_t(d)) >> 64);
    return n >= 0 || r == 0 ? r : d - r;
}

} // namespace

uint32_t FilterTextureGeometry(const TextureFilterGeometry& g, int64_t u, int64_t v) {
    const uint8_t* pixels = g.pixels;
    const int32_t width = g.width, height = g.height;
    const bool tileX = g.tileX, tileY = g.tileY;
    if (pixels == nullptr || width <= 0 || height <= 0) return 0;
    if (!tileX && !tileY && (u < -1024 || v < -1024 || u >= g.fullU || v >= g.fullV)) return 0;
    if (tileX) u = WrapFast(u, g.fullU, g.wrapU);
    if (tileY) v = WrapFast(v, g.fullV, g.wrapV);
    // Floor division by 1024 is the arithmetic shift.
    const int64_t iu = u >> 10, iv = v >> 10;
    const uint32_t fu = uint32_t(u & 1023), fv = uint32_t(v & 1023);
    const TextureFilterTables& t = *g.tables;
    const uint32_t weights[4] = {t.farWeights[fu], t.nearWeights[fu], t.nearWeights[1024 - fu],
                                 t.farWeights[1024 - fu]};

    // Inside the picture on both axes: the four taps of each row lie side by side.
    if (iu >= 1 && iu + 2 < width && iv >= 0 && iv + 1 < height) {
        const uint8_t* line = pixels + iv * g.stride + (iu - 1) * 4;
        uint32_t taps[4];
        std::memcpy(taps, line, sizeof taps);
        const uint32_t upper = RowSample(taps, weights, t);
        std::memcpy(taps, line + g.stride, sizeof taps);
        return RowBlend(upper, RowSample(taps, weights, t), fv, t);
    }

    // A tap off a repeating axis wraps; off the other axis it takes the nearest edge pixel's colour
    // with alpha 0.
    int32_t columns[4];
    bool hiddenColumn[4];
    for (int i = 0; i < 4; ++i) {
        const int64_t c = iu - 1 + i;
        hiddenColumn[i] = !tileX && (c < 0 || c >= width);
        columns[i] = int32_t(tileX ? Near(c, width) : std::clamp<int64_t>(c, 0, width - 1));
    }
    uint32_t rows[2];
    for (int j = 0; j < 2; ++j) {
        const int64_t r = iv + j;
        const bool hiddenRow = !tileY && (r < 0 || r >= height);
        const int64_t row = tileY ? Near(r, height) : std::clamp<int64_t>(r, 0, height - 1);
        const uint8_t* line = pixels + row * g.stride;
        uint32_t taps[4];
        for (int i = 0; i < 4; ++i) {
            std::memcpy(&taps[i], line + size_t(columns[i]) * 4, 4);
            if (hiddenRow || hiddenColumn[i]) taps[i] &= 0x00FFFFFFu;
        }
        rows[j] = RowSample(taps, weights, t);
    }
    return RowBlend(rows[0], rows[1], fv, t);
}

RotatedTextureSampler* CreateRotatedTextureSampler(Lumaret::StubLayer* layer, double angle, double scale,
                                                   bool tileX, bool tileY, double dx, double dy) {
    if (layer == nullptr) return nullptr;
    if (!std::isfinite(angle) || !std::isfinite(scale) || !std::isfinite(dx) || !std::isfinite(dy))
        return nullptr;
    if (std::fabs(scale) < kSmallestScale || std::fabs(scale) > kLargestScale) return nullptr;
    if (std::fabs(dx) > kLargestPosition || std::fabs(dy) > kLargestPosition) return nullptr;
    int32_t width = 0, height = 0;
    if (PLGetLayerSize(layer, &width, &height) == 0 || width <= 0 || height <= 0) return nullptr;
    auto* sampler = new (std::nothrow) RotatedTextureSampler;
    if (sampler == nullptr) return nullptr;
    SetUpTextureMapping(sampler->mapping, angle, scale, width, height, dx, dy, tileX, tileY);
    if (!BeginLayerAccessContext(&sampler->context, layer, nullptr)) {
        delete sampler;
        return nullptr;
    }
    sampler->layer = PLAddRefLayer(layer);
    const LayerAccessView& view = sampler->context.first;
    sampler->geometry = MakeTextureFilterGeometry(view.address, view.stride, sampler->context.width,
                                                  sampler->context.height, tileX, tileY);
    return sampler;
}

uint32_t SampleRotatedPixel(const RotatedTextureSampler* sampler, int32_t x, int32_t y) {
    if (sampler == nullptr) return 0;
    int64_t u = 0, v = 0;
    MapTexturePosition(sampler->mapping, x, y, u, v);
    return FilterTextureGeometry(sampler->geometry, u, v);
}

void SampleRotatedSpan(const RotatedTextureSampler* sampler, uint32_t* output, int32_t y, int32_t firstX,
                       int32_t endX) {
    if (output == nullptr) return;
    for (int64_t x = firstX; x < endX; ++x) *output++ = SampleRotatedPixel(sampler, int32_t(x), y);
}

void DestroyRotatedTextureSampler(RotatedTextureSampler* sampler) {
    if (sampler == nullptr) return;
    EndLayerAccessContext(&sampler->context);
    PLReleaseLayer(sampler->layer);
    delete sampler;
}

} // namespace restrel
