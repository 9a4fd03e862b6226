// The coverage resolvers: a region's pixels from one grid (staggered footprint, uniform shortcut), from
// several grids (plus footprint, the higher id wins a sub-sample, equal ids by order or by height),
// and the soft shadows united over a region. Single-precision arithmetic; each channel is rounded by
// adding 0.5 and truncating, limited to 0..255 (a NaN ends as 0).
#include <algorithm>
#include <cmath>
#include <cstring>

#include "title/glyphs/paint/Painter.h"
#include "title/glyphs/render/Plans.h"

namespace glyphs {

namespace {

constexpr float kInverse255Single = float(0.00392156862745098);
constexpr float kInverse48Single = 0.020833334f;
constexpr double kInverse48 = 0.020833333333333332;
constexpr int32_t kSamples = 48;

uint8_t ToByte(float v) {
    const float r = v + 0.5f;
    if (!(r >= 1.0f)) return 0;
    return r >= 255.0f ? 255 : uint8_t(int32_t(r));
}

struct Pixel {
    float b, g, r, a;
};

Pixel Load(const uint32_t* p) {
    const uint32_t v = *p;
    return {float(v & 0xFF), float((v >> 8) & 0xFF), float((v >> 16) & 0xFF), float(v >> 24)};
}

uint32_t PackRounded(float b, float g, float r, float a) {
    return uint32_t(ToByte(b)) | uint32_t(ToByte(g)) << 8 | uint32_t(ToByte(r)) << 16 |
           uint32_t(ToByte(a)) << 24;
}

// Source colour c with alpha s over the surface pixel; false when the result has no alpha to divide
// by (the pixel then stays as it is).
bool Over(const Pixel& d, float s, float cb, float cg, float cr, uint32_t* out) {
    const float g = d.a * s * kInverse255Single;
    const float a = d.a + s - g;
    if (!(a > 0.0f)) return false;
    const float ws = s / a, wd = (d.a - g) / a;
    *out = PackRounded(ws * cb + wd * d.b, ws * cg + wd * d.g, ws * cr + wd * d.r, a);
    return true;
}

// The sums of a pixel's painters, weighted by alpha and count.
struct Sums {
    float b = 0.0f, g = 0.0f, r = 0.0f, a = 0.0f;
    void Add(CColorApplicator* painter, int32_t px, int32_t py, int32_t count) {
        if (painter == nullptr) return;
        const float alpha = painter->Apply(px, py);
        const float q = alpha * float(count);
        b += q * painter->colour.b;
        g += q * painter->colour.g;
        r += q * painter->colour.r;
        a += q;
    }
};

// Writes the pixel from the sums: over mode with s = SA / 48, replace mode with D counted samples.
void Finish(uint32_t* target, const Sums& s, int32_t counted, bool over, bool singleInverse) {
    const Pixel d = Load(target);
    if (over) {
        if (s.a == 0.0f) return;
        const float alpha = singleInverse ? s.a * kInverse48Single : float(double(s.a) * kInverse48);
        uint32_t out;
        if (Over(d, alpha, s.b / s.a, s.g / s.a, s.r / s.a, &out)) *target = out;
        return;
    }
    const float e = float(kSamples - counted) * d.a;
    const float z = s.a + e;
    if (!(z != 0.0f)) return;
    const float alpha = singleInverse ? z * kInverse48Single : float(double(z) * kInverse48);
    *target = PackRounded((s.b + e * d.b) / z, (s.g + e * d.g) / z, (s.r + e * d.r) / z, alpha);
}

uint32_t* PixelAt(const CPainter& p, int32_t sx, int32_t sy) {
    return p.pixels + ptrdiff_t(sy) * ptrdiff_t(p.pixelStride / 4) + sx;
}

// A step in sub-samples, or in pixels.
struct SampleStep {
    int8_t dx, dy;
};

// The two 32-bit words of the tile of pixel (px, py): sub-rows 0-1 and 2-3.
void TileWords(const CPainter& p, int32_t px, int32_t py, uint32_t words[2]) {
    const uint16_t* t = p.grid + (size_t(py) * size_t(p.gridWidth) + size_t(px)) * 4;
    words[0] = uint32_t(t[0]) | uint32_t(t[1]) << 16;
    words[1] = uint32_t(t[2]) | uint32_t(t[3]) << 16;
}

// The tile at t as one 64-bit value: sub-rows 0-1 in the low half, 2-3 in the high half.
uint64_t TileAt(const uint16_t* t) {
    uint64_t v;
    std::memcpy(&v, t, sizeof v);
    return v;
}

// Whether the tile of pixel (px, py) and the tiles left, right, above and below it hold only id 0.
bool TilesEmpty(const CPainter& p, int32_t px, int32_t py) {
    const SampleStep near[5] = {{0, 0}, {-1, 0}, {1, 0}, {0, -1}, {0, 1}};
    for (const SampleStep o : near) {
        uint32_t words[2];
        TileWords(p, px + o.dx, py + o.dy, words);
        if ((words[0] | words[1]) != 0) return false;
    }
    return true;
}

// The 48 sub-samples of a pixel's footprint: its nonzero tile words, each with the mask of its counted
// nibbles (bit 0 of every counted nibble set); the words that hold only id 0 are just counted.
struct Footprint {
    uint32_t words[8];
    uint32_t masks[8];
    int32_t count = 0;   // nonzero words
    int32_t samples = 0; // counted sub-samples of the nonzero words
    int32_t zeros = 0;   // counted sub-samples of the zero words

    void Add(uint32_t word, uint32_t mask, int32_t counted) {
        if ((word & mask * 0xF) == 0) {
            zeros += counted;
            return;
        }
        words[count] = word;
        masks[count++] = mask;
        samples += counted;
    }
    // The footprint's sub-samples holding id k: the counted nibbles that differ from k are flagged in
    // bit 0 and summed nibble by nibble (at most 8 each), then across the word.
    int32_t Count(uint32_t k) const {
        const uint32_t u = UniformWord(k);
        uint32_t differing = 0;
        for (int32_t i = 0; i < count; ++i) {
            const uint32_t x = words[i] ^ u;
            differing += (x | x >> 1 | x >> 2 | x >> 3) & masks[i];
        }
        const uint32_t bytes = (differing & 0x0F0F0F0Fu) + ((differing >> 4) & 0x0F0F0F0Fu);
        const int32_t same = samples - int32_t((bytes * 0x01010101u) >> 24);
        return k == 0 ? same + zeros : same;
    }
};

// The footprint of eight tile words with their counted nibbles: four full words, then four of which
// half the nibbles count.
Footprint FromWords(const uint32_t (&words)[8], const uint32_t (&masks)[8]) {
    Footprint f;
    for (int32_t i = 0; i < 8; ++i) f.Add(words[i], masks[i], i < 4 ? 8 : 4);
    return f;
}

// A single grid's staggered footprint: the pixel's tile, the two sub-rows either side of it above and
// below, the right tile's sub-rows 0 and 2 and the left tile's sub-rows 1 and 3.
Footprint Staggered(const uint32_t above[2], const uint32_t own[2], const uint32_t below[2],
                    const uint32_t left[2], const uint32_t right[2]) {
    constexpr uint32_t kAll = 0x11111111u, kLow = 0x00001111u, kHigh = 0x11110000u;
    return FromWords({above[1], own[0], own[1], below[0], right[0], right[1], left[0], left[1]},
                     {kAll, kAll, kAll, kAll, kLow, kLow, kHigh, kHigh});
}

// The plus of the multi-grid footprint: the pixel's tile, two sub-rows above and below it, two
// sub-columns left and right of it.
Footprint Plus(const CPainter& p, int32_t px, int32_t py) {
    constexpr uint32_t kAll = 0x11111111u, kLeft = 0x00110011u, kRight = 0x11001100u;
    uint32_t above[2], own[2], below[2], left[2], right[2];
    TileWords(p, px, py - 1, above);
    TileWords(p, px, py, own);
    TileWords(p, px, py + 1, below);
    TileWords(p, px - 1, py, left);
    TileWords(p, px + 1, py, right);
    return FromWords({above[1], own[0], own[1], below[0], left[0], left[1], right[0], right[1]},
                     {kAll, kAll, kAll, kAll, kLeft, kLeft, kRight, kRight});
}

// The ids 2..15 that have a painter in set p, in id order; their count.
int32_t PaintedIds(const CPainter& p, uint8_t ids[14]) {
    int32_t n = 0;
    for (int32_t k = 2; k < 16; ++k)
        if (p.slots[k] != nullptr) ids[n++] = uint8_t(k);
    return n;
}

// The painter of layer painter set p for id k.
CColorApplicator* PainterOf(const CPainter& p, int32_t k) {
    return p.slots[k];
}

// Where the rows of the multi-grid footprint are: the plus of 48 sub-samples.
constexpr auto kPlus = [] {
    struct {
        SampleStep at[48];
    } t{};
    int32_t i = 0;
    for (int32_t r : {-2, -1, 4, 5})
        for (int32_t c = 0; c < 4; ++c) t.at[i++] = {int8_t(c), int8_t(r)};
    for (int32_t r = 0; r < 4; ++r)
        for (int32_t c = -2; c < 6; ++c) t.at[i++] = {int8_t(c), int8_t(r)};
    return t;
}();

// The same sub-samples as tiles hold them: the tile (0 the pixel's, 1 above, 2 below, 3 left, 4 right)
// and the shift of the sample's nibble in the tile's 64-bit value (sub-row r in bits 16r up).
constexpr auto kPlusNibbles = [] {
    struct {
        uint8_t tile[48], shift[48];
    } t{};
    for (int32_t i = 0; i < 48; ++i) {
        const int32_t dx = kPlus.at[i].dx, dy = kPlus.at[i].dy;
        t.tile[i] = uint8_t(dy < 0 ? 1 : dy >= 4 ? 2 : dx < 0 ? 3 : dx >= 4 ? 4 : 0);
        t.shift[i] = uint8_t(16 * (dy & 3) + 12 - 4 * (dx & 3));
    }
    return t;
}();

} // namespace

void CPainter::ResolveRect(int32_t x, int32_t y, int32_t width, int32_t height) {
    if (width <= 0 || height <= 0 || grid == nullptr || pixels == nullptr) return;
    const int32_t ix = FloorInt(originX), iy = FloorInt(originY);
    const bool over = mode == 0;
    uint8_t painted[14];
    const int32_t paintedCount = PaintedIds(*this, painted);
    for (int32_t sy = y; sy < y + height; ++sy) {
        // The tiles of the footprint's rows, from the row's first pixel's left neighbour on: a pixel
        // whose footprint tiles hold only id 0 is passed over from three loads.
        const int32_t py = sy - iy;
        const uint16_t* const rowTiles = grid + (size_t(py) * size_t(gridWidth) + size_t(x - ix)) * 4;
        const size_t tileRow = size_t(gridWidth) * 4;
        uint64_t leftTile = TileAt(rowTiles - 4), ownTile = TileAt(rowTiles);
        for (int32_t sx = x; sx < x + width; ++sx) {
            const size_t at = size_t(sx - x) * 4;
            const uint64_t rightTile = TileAt(rowTiles + at + 4);
            const uint64_t near = leftTile | ownTile | rightTile | TileAt(rowTiles + at - tileRow) >> 32 |
                                  uint32_t(TileAt(rowTiles + at + tileRow));
            leftTile = ownTile;
            ownTile = rightTile;
            if (near == 0) continue;
            const int32_t px = sx - ix;
            uint32_t above[2], own[2], below[2], left[2], right[2];
            TileWords(*this, px, py - 1, above);
            TileWords(*this, px, py, own);
            TileWords(*this, px, py + 1, below);
            TileWords(*this, px - 1, py, left);
            TileWords(*this, px + 1, py, right);
            uint32_t* target = PixelAt(*this, sx, sy);
            const uint32_t k = above[1] & 0xF;
            const uint32_t u = UniformWord(k);
            if (above[1] == u && own[0] == u && own[1] == u && below[0] == u && left[0] == u &&
                left[1] == u && right[0] == u && right[1] == u) {
                if (k <= 1) continue;
                CColorApplicator* painter = PainterOf(*this, int32_t(k));
                if (painter == nullptr) continue;
                const float a = painter->Apply(px, py);
                const Colour4& c = painter->colour;
                if (!over) {
                    *target = PackRounded(c.b, c.g, c.r, a);
                } else {
                    uint32_t out;
                    if (Over(Load(target), a, c.b, c.g, c.r, &out)) *target = out;
                }
                continue;
            }
            // Ids 2..15 count, whether painted or not; only painted ones add to the sums.
            const Footprint footprint = Staggered(above, own, below, left, right);
            if (footprint.count == 0) continue;
            const int32_t nonzero = kSamples - footprint.Count(0);
            if (nonzero == 0) continue;
            Sums s;
            int32_t found = 0;
            for (int32_t i = 0; i < paintedCount && found < nonzero; ++i) {
                const int32_t n = footprint.Count(painted[i]);
                if (n == 0) continue;
                found += n;
                s.Add(PainterOf(*this, painted[i]), px, py, n);
            }
            // What the painted ids leave is id 1 (never counted) or an unpainted id (counted).
            const int32_t counted = found == nonzero ? found : nonzero - footprint.Count(1);
            if (counted == 0) continue;
            Finish(target, s, counted, over, true);
        }
    }
}

void CPainter::ResolveShadowRect(int32_t x, int32_t y, int32_t width, int32_t height) {
    CColorApplicator* shadow = slots[kSoftShadowSlot];
    if (width <= 0 || height <= 0 || shadow == nullptr || pixels == nullptr) return;
    const int32_t mx = FloorInt(shadow->GetShadowOffsetX() + originX);
    const int32_t my = FloorInt(shadow->GetShadowOffsetY() + originY);
    for (int32_t sy = y; sy < y + height; ++sy) {
        for (int32_t sx = x; sx < x + width; ++sx) {
            const int32_t px = sx - mx, py = sy - my;
            const float v = float(shadow->CoverageAt(px, py));
            const float w = v * shadow->Apply(px, py);
            if (!(w != 0.0f)) continue;
            uint32_t* target = PixelAt(*this, sx, sy);
            const Pixel d = Load(target);
            const Colour4& c = shadow->colour;
            if (d.a == 0.0f) {
                *target = PackRounded(c.b, c.g, c.r, w);
            } else {
                uint32_t out;
                if (Over(d, w, c.b, c.g, c.r, &out)) *target = out;
            }
        }
    }
}

namespace {

// One layer of a multi-grid region: its painter set and its grid position.
struct Layer {
    CPainter* painters;
    int32_t ix, iy;
};

template <int32_t N> int32_t Layers(const CPlans& set, const CRegion& region, Layer (&layers)[N]) {
    const int32_t n = std::min<int32_t>(N, int32_t(region.planIndexes.size()));
    for (int32_t l = 0; l < n; ++l) {
        CPainter* p = set.plans[size_t(region.planIndexes[size_t(l)])].painters;
        layers[l] = {p, FloorInt(p->originX), FloorInt(p->originY)};
    }
    return n;
}

// Ids 1..15 whose painter exists with its depth-sort flag in every layer.
template <int32_t N> void DepthSorted(const Layer (&layers)[N], int32_t n, bool sorted[16]) {
    sorted[0] = false;
    for (int32_t k = 1; k < 16; ++k) {
        bool all = true;
        for (int32_t l = 0; l < n && all; ++l) {
            const CColorApplicator* p = layers[l].painters->slots[k];
            all = p != nullptr && p->depthSort != 0;
        }
        sorted[k] = all;
    }
}

// The main-pass resolver over n ≤ N layers; `two` keeps the two-layer rule for equal heights.
template <int32_t N> void ResolveLayers(CPlans& set, const CRegion& region, bool two) {
    if (region.width <= 0 || region.height <= 0) return;
    Layer layers[N];
    const int32_t n = Layers(set, region, layers);
    if (n == 0) return;
    for (int32_t l = 0; l < n; ++l)
        if (layers[l].painters->grid == nullptr || layers[l].painters->pixels == nullptr) return;
    bool sorted[16];
    DepthSorted(layers, n, sorted);
    const bool over = set.renderMode == 0;
    const CPainter& first = *layers[0].painters;
    for (int32_t sy = region.y; sy < region.y + region.height; ++sy) {
        for (int32_t sx = region.x; sx < region.x + region.width; ++sx) {
            // The footprint lies in the pixel's tile and its four neighbours: where they are empty in
            // every layer, nothing covers the pixel.
            int32_t coveredLayers = 0, only = 0;
            for (int32_t l = 0; l < n; ++l) {
                if (TilesEmpty(*layers[l].painters, sx - layers[l].ix, sy - layers[l].iy)) continue;
                ++coveredLayers;
                only = l;
            }
            if (coveredLayers == 0) continue;
            if (coveredLayers == 1) {
                // One layer alone covers the footprint: it wins every covered sub-sample, except that
                // beyond two layers a depth-sorted id whose height is not positive is not counted.
                const Layer& layer = layers[only];
                const CPainter& p = *layer.painters;
                const int32_t px = sx - layer.ix, py = sy - layer.iy;
                const Footprint footprint = Plus(p, px, py);
                int32_t total = footprint.count == 0 ? 0 : kSamples - footprint.Count(0) - footprint.Count(1);
                Sums s;
                for (int32_t id = 2; id < 16 && total > 0; ++id) {
                    CColorApplicator* const painter = p.slots[id];
                    const bool dropped = !two && sorted[id] && painter->CoverageAt(px, py) <= 0;
                    if (painter == nullptr && !dropped) continue;
                    const int32_t count = footprint.Count(uint32_t(id));
                    if (count == 0) continue;
                    if (dropped)
                        total -= count;
                    else
                        s.Add(painter, px, py, count);
                }
                if (total == 0) continue;
                Finish(PixelAt(first, sx, sy), s, total, over, two && over);
                continue;
            }
            int32_t counts[N][16] = {};
            // Heights per layer of the contested id, taken once per pixel (-1: not asked yet).
            int32_t heights[N][16];
            for (auto& row : heights) std::fill(std::begin(row), std::end(row), -1);
            // Each layer's five footprint tiles, read once for the 48 sub-samples.
            uint64_t tiles[N][5];
            for (int32_t l = 0; l < n; ++l) {
                const CPainter& p = *layers[l].painters;
                const size_t row = size_t(p.gridWidth) * 4;
                const uint16_t* own =
                    p.grid +
                    (size_t(sy - layers[l].iy) * size_t(p.gridWidth) + size_t(sx - layers[l].ix)) * 4;
                tiles[l][0] = TileAt(own);
                tiles[l][1] = TileAt(own - row);
                tiles[l][2] = TileAt(own + row);
                tiles[l][3] = TileAt(own - 4);
                tiles[l][4] = TileAt(own + 4);
            }
            for (int32_t i = 0; i < 48; ++i) {
                int32_t ids[N];
                int32_t m = 0;
                for (int32_t l = 0; l < n; ++l) {
                    ids[l] = int32_t(tiles[l][kPlusNibbles.tile[i]] >> kPlusNibbles.shift[i]) & 0xF;
                    m = std::max(m, ids[l]);
                }
                if (m == 0) continue;
                int32_t winner = 0;
                while (ids[winner] != m) ++winner;
                if (sorted[m]) {
                    int32_t best = -1, bestLayer = winner;
                    for (int32_t l = 0; l < n; ++l) {
                        if (ids[l] != m) continue;
                        int32_t& h = heights[l][m];
                        if (h < 0)
                            h = layers[l].painters->slots[m]->CoverageAt(sx - layers[l].ix,
                                                                         sy - layers[l].iy);
                        if (h > best) {
                            best = h;
                            bestLayer = l;
                        }
                    }
                    if (two) {
                        // The second layer wins only with a strictly greater height.
                        winner = bestLayer;
                    } else {
                        if (best <= 0) continue;
                        winner = bestLayer;
                    }
                }
                ++counts[winner][m];
            }
            int32_t total = 0;
            for (int32_t l = 0; l < n; ++l)
                for (int32_t id = 2; id < 16; ++id) total += counts[l][id];
            if (total == 0) continue;
            Sums s;
            for (int32_t l = 0; l < n; ++l)
                for (int32_t id = 2; id < 16; ++id)
                    if (counts[l][id] > 0)
                        s.Add(layers[l].painters->slots[id], sx - layers[l].ix, sy - layers[l].iy,
                              counts[l][id]);
            Finish(PixelAt(first, sx, sy), s, total, over, two && over);
        }
    }
}

// The shadow pass over n ≤ N layers: the two strongest coverages united, painted in layer 0's colour.
template <int32_t N> void ResolveShadows(CPlans& set, const CRegion& region, bool two) {
    if (region.width <= 0 || region.height <= 0) return;
    Layer layers[N]{};
    const int32_t n = Layers(set, region, layers);
    if (n == 0) return;
    CColorApplicator* shadows[N]{};
    int32_t mx[N], my[N];
    for (int32_t l = 0; l < n; ++l) {
        const CPainter& p = *layers[l].painters;
        shadows[l] = p.slots[kSoftShadowSlot];
        // A layer without its soft shadow cancels the shadow of the whole region.
        if (shadows[l] == nullptr || p.pixels == nullptr) return;
        mx[l] = FloorInt(shadows[l]->GetShadowOffsetX() + p.originX);
        my[l] = FloorInt(shadows[l]->GetShadowOffsetY() + p.originY);
    }
    const CPainter& first = *layers[0].painters;
    CColorApplicator* paint = shadows[0];
    for (int32_t sy = region.y; sy < region.y + region.height; ++sy) {
        for (int32_t sx = region.x; sx < region.x + region.width; ++sx) {
            float v[N];
            for (int32_t l = 0; l < n; ++l) v[l] = float(shadows[l]->CoverageAt(sx - mx[l], sy - my[l]));
            float u;
            if (two) {
                if (v[0] == 0.0f && v[1] == 0.0f) continue;
                u = v[1] == 0.0f ? v[0] : v[0] + v[1] - v[0] * v[1] * kInverse255Single;
            } else {
                float big = std::max(v[0], v[1]), small = std::min(v[0], v[1]);
                for (int32_t l = 2; l < n; ++l) {
                    if (v[l] <= small) continue;
                    if (v[l] > big) {
                        small = big;
                        big = v[l];
                    } else {
                        small = v[l];
                    }
                }
                u = big + small - big * small * kInverse255Single;
            }
            const float w = u * paint->Apply(sx - mx[0], sy - my[0]);
            uint32_t* target = PixelAt(first, sx, sy);
            const Pixel d = Load(target);
            const Colour4& c = paint->colour;
            uint32_t out = 0;
            if (two && d.a == 0.0f)
                out = PackRounded(c.b, c.g, c.r, w);
            else if (!Over(d, w, c.b, c.g, c.r, &out))
                continue;
            if ((out >> 24) != 0) *target = out;
        }
    }
}

} // namespace

void CPlans::ResolveRegion2(int32_t region) {
    ResolveLayers<2>(*this, mainRegions[size_t(region)], true);
}

template <int32_t N> void CPlans::ResolveRegionN(int32_t region) {
    ResolveLayers<N>(*this, mainRegions[size_t(region)], false);
}

void CPlans::ResolveShadowRegion2(int32_t region) {
    ResolveShadows<2>(*this, shadowRegions[size_t(region)], true);
}

template <int32_t N> void CPlans::ResolveShadowRegionN(int32_t region) {
    ResolveShadows<N>(*this, shadowRegions[size_t(region)], false);
}

template void CPlans::ResolveRegionN<3>(int32_t);
template void CPlans::ResolveRegionN<4>(int32_t);
template void CPlans::ResolveRegionN<5>(int32_t);
template void CPlans::ResolveRegionN<7>(int32_t);
template void CPlans::ResolveRegionN<12>(int32_t);
template void CPlans::ResolveRegionN<18>(int32_t);
template void CPlans::ResolveRegionN<24>(int32_t);
template void CPlans::ResolveShadowRegionN<3>(int32_t);
template void CPlans::ResolveShadowRegionN<7>(int32_t);
template void CPlans::ResolveShadowRegionN<12>(int32_t);
template void CPlans::ResolveShadowRegionN<18>(int32_t);
template void CPlans::ResolveShadowRegionN<24>(int32_t);

} // namespace glyphs
