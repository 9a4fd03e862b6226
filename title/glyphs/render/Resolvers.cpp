// The coverage resolvers: a region's pixels from one grid (staggered footprint, uniform shortcut), from
// several grids (plus footprint, the higher id wins a sub-sample, equal ids by order or by height),
// and the soft shadows united over a region. Single-precision arithmetic; each channel is rounded by
// adding 0.5 and truncating, limited to 0..255 (a NaN ends as 0). Footprint ids are counted as byte
// vectors (SSE2) where the rule allows, and a pixel whose counted painters paint alike takes the result
// an earlier pixel with the same counts and value made.
#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "title/glyphs/paint/Painter.h"
#include "title/glyphs/render/Contest.h"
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

// What resolving made of a pixel, by what it depends on alone where the painters it counts paint
// alike: a code of the counts (and the path that used them, below 2^63) and the pixel's value before.
// Direct-mapped; a miss is resolved in full and replaces the entry, so pixels come out as without it.
class ResultMemo {
public:
    ResultMemo() { std::fill(std::begin(codes_), std::end(codes_), kEmpty); }
    // The entry for the code and pixel value: true with *result when it is known.
    bool Find(uint64_t code, uint32_t before, uint32_t* result) {
        code_ = code;
        before_ = before;
        slot_ = size_t(((code ^ uint64_t(before) << 20) * 0x9E3779B97F4A7C15ull) >> (64 - kBits));
        if (codes_[slot_] != code || befores_[slot_] != before) return false;
        *result = values_[slot_];
        return true;
    }
    // Keeps the pixel's value after resolving for the code and value last looked up.
    void Keep(uint32_t after) {
        codes_[slot_] = code_;
        befores_[slot_] = before_;
        values_[slot_] = after;
    }

private:
    static constexpr int32_t kBits = 8;
    static constexpr uint64_t kEmpty = ~uint64_t(0);
    uint64_t codes_[size_t(1) << kBits];
    uint32_t befores_[size_t(1) << kBits] = {};
    uint32_t values_[size_t(1) << kBits] = {};
    uint64_t code_ = 0;
    uint32_t before_ = 0;
    size_t slot_ = 0;
};

// The code of a pixel's counts for ResultMemo: the counted sub-samples (six bits), then up to three
// (layer, id, count) in the order they add to the sums, fifteen bits each. Unknown once a painter that
// does not paint alike counts, or a fourth would.
struct CountsCode {
    explicit CountsCode(int32_t counted) : code(uint64_t(counted)) {}
    void Add(int32_t layer, int32_t id, int32_t count, bool alike) {
        known = known && alike && n < 3;
        if (known) code |= uint64_t(layer | id << 5 | count << 9) << (6 + 15 * n++);
    }
    uint64_t code;
    int32_t n = 0;
    bool known = true;
};

} // namespace

void CountContestBySample(const ContestTiles* tiles, int32_t n, const uint16_t* wanted, int32_t (*counts)[16],
                          int32_t* total) {
    for (int32_t l = 0; l < n; ++l) std::fill(counts[l], counts[l] + 16, 0);
    int32_t won = 0;
    for (int32_t i = 0; i < 48; ++i) {
        int32_t m = 0, winner = 0;
        for (int32_t l = 0; l < n; ++l) {
            const int32_t id = int32_t(tiles[l][kPlusNibbles.tile[i]] >> kPlusNibbles.shift[i]) & 0xF;
            if (id > m) {
                m = id;
                winner = l;
            }
        }
        if (m < 2) continue;
        ++won;
        if ((wanted[winner] >> m & 1) != 0) ++counts[winner][m];
    }
    *total = won;
}

#if defined(__SSE2__)
namespace {

// A layer's 48 plus sub-samples one id a byte, in three vectors of 16: the own tile, above's sub-rows
// 2-3 with below's 0-1, and left's sub-columns 2-3 with right's 0-1. Every layer puts a sub-sample in
// the same byte.
struct PlusBytes {
    __m128i v[3];
};

__m128i NibbleBytes(uint64_t x) {
    constexpr uint64_t kLow = 0x0F0F0F0F0F0F0F0Full;
    const __m128i lo = _mm_cvtsi64_si128(int64_t(x & kLow));
    const __m128i hi = _mm_cvtsi64_si128(int64_t((x >> 4) & kLow));
    return _mm_unpacklo_epi8(lo, hi);
}

PlusBytes Spread(const ContestTiles& t) {
    return {{NibbleBytes(t[0]), NibbleBytes(t[1] >> 32 | t[2] << 32),
             NibbleBytes((t[3] & 0x00FF00FF00FF00FFull) | (t[4] & 0xFF00FF00FF00FF00ull))}};
}

// The bytes set in the three vectors of `lanes` (each byte 0 or 0xFF), counted.
int32_t CountSet(const __m128i (&lanes)[3]) {
    const __m128i one = _mm_set1_epi8(1);
    __m128i ones = _mm_and_si128(lanes[0], one);
    for (int32_t j = 1; j < 3; ++j) ones = _mm_add_epi8(ones, _mm_and_si128(lanes[j], one));
    const __m128i sums = _mm_sad_epu8(ones, _mm_setzero_si128());
    return _mm_cvtsi128_si32(sums) + _mm_cvtsi128_si32(_mm_unpackhi_epi64(sums, sums));
}

} // namespace

void CountContest(const ContestTiles* tiles, int32_t n, const uint16_t* wanted, int32_t (*counts)[16],
                  int32_t* total) {
    // The highest id of every sub-sample and the first layer holding it: a later layer takes the byte
    // only where its id is strictly greater (ids are 0..15, so signed byte comparisons are exact).
    PlusBytes best = Spread(tiles[0]);
    __m128i owner[3] = {_mm_setzero_si128(), _mm_setzero_si128(), _mm_setzero_si128()};
    for (int32_t l = 1; l < n; ++l) {
        const PlusBytes b = Spread(tiles[l]);
        const __m128i layer = _mm_set1_epi8(char(l));
        for (int32_t j = 0; j < 3; ++j) {
            const __m128i greater = _mm_cmpgt_epi8(b.v[j], best.v[j]);
            owner[j] = _mm_or_si128(_mm_andnot_si128(greater, owner[j]), _mm_and_si128(greater, layer));
            best.v[j] = _mm_max_epu8(best.v[j], b.v[j]);
        }
    }
    __m128i lanes[3];
    const __m128i one = _mm_set1_epi8(1);
    for (int32_t j = 0; j < 3; ++j) lanes[j] = _mm_cmpgt_epi8(best.v[j], one);
    *total = CountSet(lanes);
    for (int32_t l = 0; l < n; ++l) std::fill(counts[l], counts[l] + 16, 0);
    // The counts part the total: once they make it up, the rest are 0.
    int32_t found = 0;
    for (int32_t l = 0; l < n && found < *total; ++l) {
        uint32_t ids = wanted[l] & 0xFFFCu;
        if (ids == 0) continue;
        __m128i mine[3];
        const __m128i layer = _mm_set1_epi8(char(l));
        for (int32_t j = 0; j < 3; ++j) mine[j] = _mm_cmpeq_epi8(owner[j], layer);
        for (; ids != 0 && found < *total; ids &= ids - 1) {
            const int32_t k = std::countr_zero(ids);
            const __m128i id = _mm_set1_epi8(char(k));
            for (int32_t j = 0; j < 3; ++j) lanes[j] = _mm_and_si128(_mm_cmpeq_epi8(best.v[j], id), mine[j]);
            counts[l][k] = CountSet(lanes);
            found += counts[l][k];
        }
    }
}
#else
void CountContest(const ContestTiles* tiles, int32_t n, const uint16_t* wanted, int32_t (*counts)[16],
                  int32_t* total) {
    CountContestBySample(tiles, n, wanted, counts, total);
}
#endif

StaggeredCounts CountStaggeredByWord(const ContestTiles& tiles, const uint8_t* painted,
                                     int32_t paintedCount) {
    StaggeredCounts result;
    uint32_t above[2], own[2], below[2], left[2], right[2];
    const uint64_t* const order[5] = {&tiles[1], &tiles[0], &tiles[2], &tiles[3], &tiles[4]};
    uint32_t* const words[5] = {above, own, below, left, right};
    for (int32_t t = 0; t < 5; ++t) {
        words[t][0] = uint32_t(*order[t]);
        words[t][1] = uint32_t(*order[t] >> 32);
    }
    // Ids 2..15 count, whether painted or not; only painted ones add to the sums.
    const Footprint footprint = Staggered(above, own, below, left, right);
    if (footprint.count == 0) return result;
    const int32_t nonzero = kSamples - footprint.Count(0);
    if (nonzero == 0) return result;
    int32_t found = 0;
    for (int32_t i = 0; i < paintedCount && found < nonzero; ++i) {
        const int32_t n = footprint.Count(painted[i]);
        result.counts[i] = n;
        result.last = i + 1;
        found += n;
    }
    // What the painted ids leave is id 1 (never counted) or an unpainted id (counted).
    result.counted = found == nonzero ? found : nonzero - footprint.Count(1);
    return result;
}

#if defined(__SSE2__)
StaggeredCounts CountStaggered(const ContestTiles& tiles, const uint8_t* painted, int32_t paintedCount) {
    // The 48 sub-samples one id a byte: the own tile, above's sub-rows 2-3 with below's 0-1, and the
    // right tile's sub-rows 0 and 2 with the left tile's 1 and 3.
    const __m128i bytes[3] = {
        NibbleBytes(tiles[0]), NibbleBytes(tiles[1] >> 32 | tiles[2] << 32),
        NibbleBytes((tiles[4] & 0x0000FFFF0000FFFFull) | (tiles[3] & 0xFFFF0000FFFF0000ull))};
    const auto count = [&bytes](int32_t k) {
        const __m128i id = _mm_set1_epi8(char(k));
        const __m128i lanes[3] = {_mm_cmpeq_epi8(bytes[0], id), _mm_cmpeq_epi8(bytes[1], id),
                                  _mm_cmpeq_epi8(bytes[2], id)};
        return CountSet(lanes);
    };
    StaggeredCounts result;
    const int32_t nonzero = kSamples - count(0);
    if (nonzero == 0) return result;
    int32_t found = 0;
    for (int32_t i = 0; i < paintedCount && found < nonzero; ++i) {
        const int32_t n = count(painted[i]);
        result.counts[i] = n;
        result.last = i + 1;
        found += n;
    }
    result.counted = found == nonzero ? found : nonzero - count(1);
    return result;
}
#else
StaggeredCounts CountStaggered(const ContestTiles& tiles, const uint8_t* painted, int32_t paintedCount) {
    return CountStaggeredByWord(tiles, painted, paintedCount);
}
#endif

void CPainter::ResolveRect(int32_t x, int32_t y, int32_t width, int32_t height) {
    if (width <= 0 || height <= 0 || grid == nullptr || pixels == nullptr) return;
    const int32_t ix = FloorInt(originX), iy = FloorInt(originY);
    const bool over = mode == 0;
    uint8_t painted[14];
    const int32_t paintedCount = PaintedIds(*this, painted);
    // Where the ids a pixel counts paint alike, its result follows from its counts and its value before:
    // such results are remembered.
    bool alike[14];
    for (int32_t i = 0; i < paintedCount; ++i) alike[i] = slots[painted[i]]->PaintsAlike();
    ResultMemo memo;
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
                // Code: bit 62 and the id.
                const bool known = painter->PaintsAlike();
                uint32_t result;
                if (known && memo.Find(uint64_t(1) << 62 | k, *target, &result)) {
                    *target = result;
                    continue;
                }
                const float a = painter->Apply(px, py);
                const Colour4& c = painter->colour;
                if (!over) {
                    *target = PackRounded(c.b, c.g, c.r, a);
                } else {
                    uint32_t out;
                    if (Over(Load(target), a, c.b, c.g, c.r, &out)) *target = out;
                }
                if (known) memo.Keep(*target);
                continue;
            }
            const ContestTiles tiles = {TileAt(rowTiles + at), TileAt(rowTiles + at - tileRow),
                                        TileAt(rowTiles + at + tileRow), TileAt(rowTiles + at - 4),
                                        TileAt(rowTiles + at + 4)};
            const StaggeredCounts footprint = CountStaggered(tiles, painted, paintedCount);
            const int32_t counted = footprint.counted, last = footprint.last;
            const int32_t* const counts = footprint.counts;
            if (counted == 0) continue;
            CountsCode code(counted);
            for (int32_t i = 0; i < last && code.known; ++i)
                if (counts[i] != 0) code.Add(0, painted[i], counts[i], alike[i]);
            const bool known = code.known;
            uint32_t result;
            if (known && memo.Find(code.code, *target, &result)) {
                *target = result;
                continue;
            }
            Sums s;
            for (int32_t i = 0; i < last; ++i)
                if (counts[i] != 0) s.Add(PainterOf(*this, painted[i]), px, py, counts[i]);
            Finish(target, s, counted, over, true);
            if (known) memo.Keep(*target);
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
    // Without a depth-sorted id no height decides a contest: it is counted from whole vectors.
    const bool anySorted = std::find(std::begin(sorted), std::end(sorted), true) != std::end(sorted);
    uint16_t wanted[N];
    for (int32_t l = 0; l < n; ++l) {
        wanted[l] = 0;
        for (int32_t k = 2; k < 16; ++k)
            if (layers[l].painters->slots[k] != nullptr) wanted[l] |= uint16_t(1u << k);
    }
    const bool over = set.renderMode == 0;
    const CPainter& first = *layers[0].painters;
    // The painters that paint alike, by layer (bit k for id k); their pixels' results are remembered.
    uint16_t alike[N];
    for (int32_t l = 0; l < n; ++l) {
        alike[l] = 0;
        for (int32_t k = 2; k < 16; ++k)
            if ((wanted[l] >> k & 1) != 0 && layers[l].painters->slots[k]->PaintsAlike())
                alike[l] |= uint16_t(1u << k);
    }
    ResultMemo memo;
    // Each layer's five footprint tiles at pixel (sx, sy).
    const auto tilesAt = [&layers](int32_t l, int32_t sx, int32_t sy, ContestTiles& t) {
        const CPainter& p = *layers[l].painters;
        const size_t row = size_t(p.gridWidth) * 4;
        const uint16_t* own =
            p.grid + (size_t(sy - layers[l].iy) * size_t(p.gridWidth) + size_t(sx - layers[l].ix)) * 4;
        t[0] = TileAt(own);
        t[1] = TileAt(own - row);
        t[2] = TileAt(own + row);
        t[3] = TileAt(own - 4);
        t[4] = TileAt(own + 4);
    };
    // Paints the pixel from the counts of the layers from..from + count - 1 (counts[l - from]), the
    // sums added layer by layer in id order; the result remembered where every painter counted paints
    // alike.
    const auto paint = [&](int32_t sx, int32_t sy, int32_t from, int32_t count, const int32_t(*counts)[16],
                           int32_t total) {
        uint32_t* const target = PixelAt(first, sx, sy);
        CountsCode code(total);
        for (int32_t l = from; l < from + count && code.known; ++l)
            for (uint32_t ids = wanted[l]; ids != 0; ids &= ids - 1) {
                const int32_t id = std::countr_zero(ids);
                if (counts[l - from][id] > 0)
                    code.Add(l, id, counts[l - from][id], (alike[l] >> id & 1) != 0);
            }
        uint32_t result;
        if (code.known && memo.Find(code.code, *target, &result)) {
            *target = result;
            return;
        }
        Sums s;
        for (int32_t l = from; l < from + count; ++l)
            for (uint32_t ids = wanted[l]; ids != 0; ids &= ids - 1) {
                const int32_t id = std::countr_zero(ids);
                if (counts[l - from][id] > 0)
                    s.Add(layers[l].painters->slots[id], sx - layers[l].ix, sy - layers[l].iy,
                          counts[l - from][id]);
            }
        Finish(target, s, total, over, two && over);
        if (code.known) memo.Keep(*target);
    };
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
            if (coveredLayers == 1 && !anySorted) {
                // One layer alone covers the footprint and wins every covered sub-sample.
                ContestTiles tiles;
                tilesAt(only, sx, sy, tiles);
                int32_t counts[1][16], total = 0;
                CountContest(&tiles, 1, &wanted[only], counts, &total);
                if (total != 0) paint(sx, sy, only, 1, counts, total);
                continue;
            }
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
            // Each layer's five footprint tiles, read once for the 48 sub-samples.
            ContestTiles tiles[N];
            for (int32_t l = 0; l < n; ++l) tilesAt(l, sx, sy, tiles[l]);
            if (!anySorted) {
                int32_t total = 0;
                CountContest(tiles, n, wanted, counts, &total);
                if (total != 0) paint(sx, sy, 0, n, counts, total);
                continue;
            }
            // Heights per layer of the contested id, taken once per pixel (-1: not asked yet).
            int32_t heights[N][16];
            for (auto& row : heights) std::fill(std::begin(row), std::end(row), -1);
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
