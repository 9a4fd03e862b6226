// The turned-texture reader: its map set-up, filter tables and filter edges, a plain reference of the
// same arithmetic over random pictures, ImageMagick's own turn of a smooth picture, and the balance of
// its layer references.
#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <limits>
#include <numbers>
#include <random>
#include <utility>
#include <vector>

#include "title/document/rendering/RotatedTextureSampler.h"
#include "title/layers/common/tests/ImageMagickDistort.h"
#include "title/layers/ulvane/Ulvane.h"

namespace {

using restrel::TextureMapping;

// A test picture in a layer over the test's own pixels; `released` counts the layer's last release.
struct TestPicture {
    // The layer points into this buffer and passes `this` to Released, so a TestPicture has to
    // stay at one address, uncopied, with the buffer never resized while the layer lives. The
    // initialiser list fills the buffer before the constructor body wraps it, and the destructor
    // body releases the layer before the members go.
    std::vector<uint32_t> pixels;
    int32_t width = 0, height = 0;
    int released = 0;
    PLLayer layer = nullptr;

    TestPicture(int32_t w, int32_t h, std::vector<uint32_t> p) : pixels(std::move(p)), width(w), height(h) {
        layer = PLCreateLayerOnBuffer(pixels.data(), w, h, w * 4, &Released, this);
    }
    ~TestPicture() {
        if (layer) PLReleaseLayer(layer);
    }
    static void Released(void*, void* self) { ++static_cast<TestPicture*>(self)->released; }
};

// The engine's sequence for a given seed is fixed by the standard, so a failure repeats with the
// same picture. Alpha is random too, and a colour byte may be larger than its alpha, which
// exercises the alpha-weighted arithmetic.
std::vector<uint32_t> RandomPixels(int32_t w, int32_t h, uint32_t seed) {
    std::mt19937 random(seed);
    std::vector<uint32_t> p(size_t(w) * size_t(h));
    for (uint32_t& x : p) x = random();
    return p;
}

// Shifts bind tighter than |, so no brackets are needed. Bgra(90, 120, 150, 255) gives 0xFF96785A.
uint32_t Bgra(uint32_t b, uint32_t g, uint32_t r, uint32_t a) {
    return b | g << 8 | r << 16 | a << 24;
}

struct MappingRow {
    // The expected numbers are cut toward zero at each stage, and later ones build on the cut
    // ones. At 30 degrees and scale 1.5, 1024 · cos is 886.8, kept as 886; then 886 · 1.5 = 1329,
    // and 886 / 1.5 = 590.7, kept as 590. At 200 degrees -962.2 becomes -962, where a floor would
    // give -963 and fail the row.
    double degrees, scale;
    int32_t width, height;
    double dx, dy;
    int32_t C, S, A, B, D, E;
    int64_t U, V;
};

// Worked through the set-up by hand: the 1.5/1024 rows clear C (D truncates to 0) and S (E truncates
// to 0) after A and B were taken from them.
const MappingRow kMappings[] = {
    {0, 1, 64, 40, 10, 50, 1024, 0, 0, 1024, 1024, 0, 10240, -10240},
    {30, 1, 64, 40, 10, 50, 886, 511, 511, 886, 886, 511, 34410, 1673},
    {30, 1.5, 64, 40, -7.25, 3.5, 886, 511, 766, 1329, 590, 340, -2520, 35271},
    {200, 0.75, 13, 17, 100, 20, -962, -350, -262, -721, -1282, -466, -135213, -9969},
    {std::acos(1.5 / 1024) * 180 / std::numbers::pi, 2, 8, 8, 0, 0, 0, 1023, 2046, 2, 0, 511, 0, 8168},
    {std::asin(1.5 / 1024) * 180 / std::numbers::pi, 2, 8, 8, 0, 0, 1023, 0, 2, 2046, 511, 0, 7, 8176},
    {30, 0, 64, 40, 10, 50, 0, 0, 0, 0, 0, 0, 0, 0},
};

TEST(TextureSampler, MappingSetUpFollowsTheFixedPointFormulas) {
    for (const MappingRow& row : kMappings) {
        SCOPED_TRACE(testing::Message() << row.degrees << " degrees, scale " << row.scale);
        TextureMapping m;
        // The table holds degrees and the set-up takes radians. The acos and asin rows survive
        // that round trip because their product with 1024 is about 1.5, half a unit from either
        // whole number, so a last-bit error cannot change what it truncates to.
        restrel::SetUpTextureMapping(m, row.degrees * std::numbers::pi / 180, row.scale, row.width,
                                     row.height, row.dx, row.dy, false, false);
        EXPECT_EQ(m.C, row.C);
        EXPECT_EQ(m.S, row.S);
        EXPECT_EQ(m.A, row.A);
        EXPECT_EQ(m.B, row.B);
        EXPECT_EQ(m.D, row.D);
        EXPECT_EQ(m.E, row.E);
        EXPECT_EQ(m.U, row.U);
        EXPECT_EQ(m.V, row.V);
    }
}

TEST(TextureSampler, UnturnedPictureLandsWithItsBottomLeftCornerOnThePosition) {
    TextureMapping m;
    // A picture 64 × 40 placed at (10, 50) covers columns 10 to 73 and rows 10 to 49. The rows
    // below take three of its corners and one point just outside it, in units of 1/1024 picture
    // pixel.
    restrel::SetUpTextureMapping(m, 0, 1, 64, 40, 10, 50, false, false);
    struct {
        int32_t x, y;
        int64_t u, v;
    } const rows[] = {
        {10, 10, 0, 0}, {10, 49, 0, 39 * 1024}, {73, 49, 63 * 1024, 39 * 1024}, {9, 50, -1024, 40 * 1024}};
    for (const auto& row : rows) {
        int64_t u = 0, v = 0;
        restrel::MapTexturePosition(m, row.x, row.y, u, v);
        EXPECT_EQ(u, row.u) << row.x << "," << row.y;
        EXPECT_EQ(v, row.v) << row.x << "," << row.y;
    }
}

TEST(TextureSampler, LargePositionsMapWithoutOverflow) {
    // X0 · D passes 2^31 many times over here; the map still puts column 3 under x = 10^9 + 3.
    TextureMapping m;
    restrel::SetUpTextureMapping(m, 0, 1, 64, 40, 1e9, 1e9, false, false);
    int64_t u = 0, v = 0;
    // Row 10^9 - 40 is the picture's top row, hence v = 0. The products are near 10^9 · 1024,
    // about 477 times 2^31, while both positions still fit an int32_t.
    restrel::MapTexturePosition(m, 1000000003, 1000000000 - 40, u, v);
    EXPECT_EQ(u, 3 * 1024);
    EXPECT_EQ(v, 0);
}

TEST(TextureSampler, WeightTablesFollowTheBSplineAndHitTheGivenRows) {
    const restrel::TextureFilterTables& t = restrel::FilterTables();
    struct {
        int f, nearWeight, farWeight;
    } const rows[] = {{0, 683, 171}, {100, 674, 125}, {512, 491, 22}, {1024, 171, 1}};
    // At f = 1024 the far weight is 1 although the spline has reached 0 there. The tolerance of
    // 1.0 further down includes its end, so this entry passes exactly on the limit.
    for (const auto& row : rows) {
        EXPECT_EQ(t.nearWeights[size_t(row.f)], row.nearWeight) << row.f;
        EXPECT_EQ(t.farWeights[size_t(row.f)], row.farWeight) << row.f;
    }
    // Holds for 0 ≤ x ≤ 2. Both branches give 1/6 at x = 1, so it does not matter which one takes
    // the joint.
    auto b = [](double x) { return x < 1 ? (3 * x * x * x - 6 * x * x + 4) / 6 : std::pow(2 - x, 3) / 6; };
    for (int f = 0; f <= 1024; ++f) {
        EXPECT_NEAR(t.nearWeights[size_t(f)], 1024 * b(f / 1024.0), 1.0) << f;
        EXPECT_NEAR(t.farWeights[size_t(f)], 1024 * b(1 + f / 1024.0), 1.0) << f;
        // These are the weights of four neighbouring taps, at distances 1 + f, f, 1 - f and 2 - f.
        // A sum below 1024 would turn opaque 255 into 254, and at the upper bound 255 · 1028 /
        // 1024 = 255.996 still truncates to 255.
        const int sum = t.farWeights[size_t(f)] + t.nearWeights[size_t(f)] + t.nearWeights[size_t(1024 - f)] +
                        t.farWeights[size_t(1024 - f)];
        EXPECT_GE(sum, 1024) << f;
        EXPECT_LE(sum, 1028) << f;
    }
    // The zero entry makes the colour of a fully transparent result 0 without a division by zero.
    EXPECT_EQ(t.reciprocal[0], 0u);
    for (uint32_t i = 1; i < 256; ++i) EXPECT_EQ(t.reciprocal[i], 65536u / i) << i;
}

// A plain reading of the filter: every tap looked up by its own position, the two row samples and the
// row blend written out channel by channel.
uint32_t ReferenceFilter(const std::vector<uint32_t>& p, int32_t w, int32_t h, bool tileX, bool tileY,
                         int64_t u, int64_t v) {
    const restrel::TextureFilterTables& t = restrel::FilterTables();
    // With no tiling the picture ends here. The limit is -1024, not 0, because column -1 still
    // reaches columns 0 and 1 with its right-hand taps and fades out. With one axis tiled,
    // positions off the other axis go on to `tap`, which clears their alpha.
    if (!tileX && !tileY && (u < -1024 || v < -1024 || u >= 1024LL * w || v >= 1024LL * h)) return 0;
    // The % operator keeps the sign of the dividend, so -1 % 23 is -1; adding 23 and reducing
    // again gives column 22.
    auto mod = [](int64_t a, int64_t m) { return ((a % m) + m) % m; };
    if (tileX) u = mod(u, 1024LL * w);
    if (tileY) v = mod(v, 1024LL * h);
    // Floor, not integer division: u = -512 has to give column -1 and fraction 512. Truncation
    // would give column 0 and fraction -512, an index before the start of the weight tables.
    const int64_t iu = int64_t(std::floor(double(u) / 1024)), iv = int64_t(std::floor(double(v) / 1024));
    const int64_t fu = u - 1024 * iu, fv = v - 1024 * iv;
    // The fraction runs from 0 to 1023, so the mirrored index 1024 - fu reaches 1024 and the
    // tables need 1025 entries.
    const int64_t wt[4] = {t.farWeights[fu], t.nearWeights[fu], t.nearWeights[1024 - fu],
                           t.farWeights[1024 - fu]};
    // An outside tap takes the nearest edge pixel with its alpha cleared. As colours are weighted
    // by alpha further down, such a tap thins the result without tinting it.
    auto tap = [&](int64_t c, int64_t r) {
        bool outside = false;
        if (tileX)
            c = mod(c, w);
        else if (c < 0 || c >= w)
            outside = true, c = c < 0 ? 0 : w - 1;
        if (tileY)
            r = mod(r, h);
        else if (r < 0 || r >= h)
            outside = true, r = r < 0 ? 0 : h - 1;
        const uint32_t px = p[size_t(r * w + c)];
        return outside ? px & 0xFFFFFF : px;
    };
    // The cap is needed because alpha is truncated before colour is divided by it. With an alpha
    // sum of 1946 alpha becomes 1, while a channel of 255 gives 255 · 1946 / 1024 = 484, far over
    // a byte.
    auto capped = [](int64_t c) { return c > 255 ? 255 : c; };
    int64_t ch[2][4];
    for (int j = 0; j < 2; ++j) {
        int64_t a[4], total = 0;
        for (int i = 0; i < 4; ++i) total += a[i] = (tap(iu - 1 + i, iv + j) >> 24) * wt[i];
        const int64_t alpha = capped(total / 1024);
        for (int k = 0; k < 3; ++k) {
            int64_t s = 0;
            for (int i = 0; i < 4; ++i) s += (tap(iu - 1 + i, iv + j) >> (8 * k) & 0xFF) * a[i];
            // The reciprocal is in 1/65536 units and 32768 rounds to nearest. Opaque 90 at
            // fraction 0 has weights summing to 1026: 90 · 255 · 1026 / 1024 = 22994, times 257
            // plus 32768 is 5942226, and the shift gives 90 back.
            ch[j][k] = capped((s / 1024 * t.reciprocal[alpha] + 32768) >> 16);
        }
        ch[j][3] = alpha;
    }
    // Across there are four spline taps, but down there are just two rows blended linearly. Each
    // row's colour counts by its alpha times its share, so a transparent row adds no colour.
    const int64_t a = ch[0][3] * (1024 - fv), b = ch[1][3] * fv;
    const int64_t alpha = capped((a + b) / 1024);
    uint32_t out = uint32_t(alpha) << 24;
    for (int k = 0; k < 3; ++k)
        out |= uint32_t(capped((((ch[0][k] * a + ch[1][k] * b) / 1024) * t.reciprocal[alpha] + 32768) >> 16))
               << (8 * k);
    return out;
}

TEST(TextureSampler, MatchesAPlainReferenceOverRandomPictures) {
    // Neither side is a power of two, so wrapping by a bit mask instead of a remainder would show
    // up as differences.
    const int32_t w = 23, h = 17;
    TestPicture picture(w, h, RandomPixels(w, h, 193));
    for (double degrees : {0.0, 30.0, 90.0, 200.0})
        for (int tiles = 0; tiles < 4; ++tiles) {
            const bool tileX = tiles & 1, tileY = tiles & 2;
            SCOPED_TRACE(testing::Message() << degrees << " degrees, tiles " << tiles);
            restrel::RotatedTextureSampler* sampler = restrel::CreateRotatedTextureSampler(
                picture.layer, degrees * std::numbers::pi / 180, 1.25, tileX, tileY, 30.5, 40.25);
            ASSERT_NE(sampler, nullptr);
            std::vector<uint32_t> row(80);
            int differences = 0, firstX = 0, firstY = 0;
            for (int32_t y = -10; y < 70; ++y) {
                restrel::SampleRotatedSpan(sampler, row.data(), y, -10, 70);
                for (int32_t x = -10; x < 70; ++x) {
                    int64_t u = 0, v = 0;
                    // The reference reads through the sampler's own map, so this test judges the
                    // filter alone. An error in the map would move both sides alike and has to be
                    // caught by the mapping tests above.
                    restrel::MapTexturePosition(sampler->mapping, x, y, u, v);
                    differences +=
                        row[size_t(x + 10)] != ReferenceFilter(picture.pixels, w, h, tileX, tileY, u, v);
                }
            }
            EXPECT_EQ(differences, 0) << "first at " << firstX << "," << firstY;
            restrel::DestroyRotatedTextureSampler(sampler);
        }
}

TEST(TextureSampler, FilterEdges) {
    // Opaque mid-grey picture 8 × 6 at (0, 6) unturned: destination pixels are picture pixels.
    const int32_t w = 8, h = 6;
    const uint32_t grey = Bgra(90, 120, 150, 255);
    TestPicture picture(w, h, std::vector<uint32_t>(size_t(w * h), grey));
    TestPicture column(1, h, std::vector<uint32_t>(size_t(h), grey));
    struct Row {
        const char* what;
        TestPicture* source;
        bool tileX, tileY;
        int32_t x, y;
        uint32_t alpha; // expected alpha
        bool colourIsGrey;
    } rows[] = {
        {"inside, far from the edges", &picture, false, false, 4, 3, 255, true},
        {"one pixel left of an untiled picture", &picture, false, false, -2, 3, 0, false},
        {"one pixel right", &picture, false, false, 8, 3, 0, false},
        {"one pixel below", &picture, false, false, 4, 6, 0, false},
        {"repeated across, left of the picture", &picture, true, false, -5, 3, 255, true},
        {"repeated across, right of the picture", &picture, true, false, 21, 3, 255, true},
        {"repeated across, far above: edge colour, alpha 0", &picture, true, false, 4, -3, 0, false},
        {"repeated down, left of column 0: transparent", &picture, false, true, -2, 3, 0, false},
        {"width 1 repeated across", &column, true, false, 37, 3, 255, true},
    };
    for (const Row& row : rows) {
        restrel::RotatedTextureSampler* sampler =
            restrel::CreateRotatedTextureSampler(row.source->layer, 0, 1, row.tileX, row.tileY, 0, 6);
        ASSERT_NE(sampler, nullptr);
        // Unturned at scale 1, x = -2 maps to u = -2048, below the -1024 limit, and x = 8 maps to
        // 8192, the first position past the width. Tiled, -5 wraps to column 3 and 21 to column 5.
        const uint32_t pixel = restrel::SampleRotatedPixel(sampler, row.x, row.y);
        EXPECT_EQ(pixel >> 24, row.alpha) << row.what;
        if (row.colourIsGrey) {
            EXPECT_EQ(pixel & 0xFFFFFF, grey & 0xFFFFFF) << row.what;
        }
        // The whole pixel has to be 0, not just its alpha, so no edge colour may remain behind a
        // transparent result.
        if (row.alpha == 0) {
            EXPECT_EQ(pixel, 0u) << row.what;
        }
        restrel::DestroyRotatedTextureSampler(sampler);
    }
}

TEST(TextureSampler, CreationRefusesWhatTheMapCannotHold) {
    TestPicture picture(4, 4, std::vector<uint32_t>(16, 0xFF000000u));
    const double inf = std::numeric_limits<double>::infinity(), nan = std::nan("");
    struct {
        const char* what;
        PLLayer layer;
        double angle, scale, dx, dy;
        bool made;
    } const rows[] = {
        {"plain", picture.layer, 0.5, 1, 3, 4, true},
        {"null layer", nullptr, 0.5, 1, 3, 4, false},
        {"scale 0", picture.layer, 0.5, 0, 3, 4, false},
        {"tiny scale", picture.layer, 0.5, 1e-9, 3, 4, false},
        {"infinite scale", picture.layer, 0.5, inf, 3, 4, false},
        {"undefined angle", picture.layer, nan, 1, 3, 4, false},
        {"huge position", picture.layer, 0.5, 1, 1e300, 4, false},
    };
    for (const auto& row : rows) {
        restrel::RotatedTextureSampler* sampler =
            restrel::CreateRotatedTextureSampler(row.layer, row.angle, row.scale, true, true, row.dx, row.dy);
        EXPECT_EQ(sampler != nullptr, row.made) << row.what;
        // Refused rows pass null here, so destroying has to accept a null sampler.
        restrel::DestroyRotatedTextureSampler(sampler);
    }
}

TEST(TextureSampler, DestroyingGivesBackTheAccessAndTheReference) {
    auto* picture = new TestPicture(4, 4, std::vector<uint32_t>(16, 0xFF102030u));
    restrel::RotatedTextureSampler* sampler =
        restrel::CreateRotatedTextureSampler(picture->layer, 0.3, 1, false, false, 0, 4);
    ASSERT_NE(sampler, nullptr);
    PLReleaseLayer(picture->layer);
    // Cleared so that the destructor does not release the same reference a second time.
    picture->layer = nullptr;
    EXPECT_EQ(picture->released, 0); // the sampler's reference and its access keep the pixels
    restrel::DestroyRotatedTextureSampler(sampler);
    EXPECT_EQ(picture->released, 1);
    delete picture;
}

TEST(TextureSampler, TurnedPictureAgreesWithImageMagick) {
    const int w = 48, h = 32, dw = 96, dh = 96;
    const std::vector<uint8_t> bytes = SmoothTestPicture(w, h);
    std::vector<uint32_t> pixels(size_t(w * h));
    // The copy needs exactly four bytes a pixel, 48 · 32 · 4 = 6144; a picture of another size
    // would overrun or underfill `pixels`.
    std::memcpy(pixels.data(), bytes.data(), bytes.size());
    TestPicture picture(w, h, pixels);
    for (double degrees : {30.0, 200.0}) {
        SCOPED_TRACE(testing::Message() << degrees << " degrees");
        const double dx = 48, dy = 48;
        restrel::RotatedTextureSampler* sampler = restrel::CreateRotatedTextureSampler(
            picture.layer, degrees * std::numbers::pi / 180, 1, false, false, dx, dy);
        ASSERT_NE(sampler, nullptr);
        std::vector<uint32_t> ours(size_t(dw * dh));
        for (int y = 0; y < dh; ++y) restrel::SampleRotatedSpan(sampler, ours.data() + y * dw, y, 0, dw);
        // Destroyed before the ASSERT below, which returns from the test when the tool gives no
        // picture.
        restrel::DestroyRotatedTextureSampler(sampler);
        // Our integer positions are pixel corners, ImageMagick's pixel centres lie half a pixel in: the
        // corner (0, h) our map places on (dx, dy) is its point (0.5, h + 0.5) landing on (dx + 0.5, dy +
        // 0.5).
        const std::vector<uint8_t> theirs =
            ImageMagickTurn(bytes, w, h, dw, dh, degrees, 0.5, h + 0.5, dx + 0.5, dy + 0.5);
        ASSERT_FALSE(theirs.empty()) << "/usr/bin/convert is needed to judge the turned texture";
        EXPECT_GT(InteriorPsnr(ours, theirs, dw, dh), 35.0); // about 48 dB; the wrong turn gives 5
    }
}

} // namespace
