// Tests of Mavrel's backdrops: the ramp and its S-curve, the turn that makes the ramp follow the
// columns, marker bands, the shared dither state, empty areas, and the tiled patterns' strokes,
// shades and refusals.
#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <limits>
#include <set>
#include <tuple>
#include <utility>
#include <vector>

#include "title/layers/hesker/Hesker.h"
#include "title/layers/mavrel/Backdrops.h"
#include "title/layers/mavrel/Mavrel.h"

namespace {

// Marks pixels that nothing has drawn. Its alpha is 0x12 while pattern strokes are opaque, so a
// stroke differs from it whatever its colour.
constexpr uint32_t kSentinel = 0x12345678u;

// Rows are found through the stride, which may be wider than 4 × width. The coordinates are not
// checked and must lie inside the layer.
uint32_t At(const CompositLayer* layer, int x, int y) {
    uint32_t p;
    std::memcpy(&p, layer->pixels + ptrdiff_t(y) * layer->stride + 4 * x, 4);
    return p;
}

// Leaves out any padding at the row ends, so two lists compare equal when the visible pixels do.
std::vector<uint32_t> Pixels(const CompositLayer* layer) {
    std::vector<uint32_t> out;
    for (int y = 0; y < layer->height; ++y)
        for (int x = 0; x < layer->width; ++x) out.push_back(At(layer, x, y));
    return out;
}

// A layer every pixel of which holds the sentinel.
CompositLayer* Filled(int w, int h) {
    // The caller deletes the layer.
    CompositLayer* layer = CreateLayer(w, h, 1);
    SetLayer(layer, kSentinel);
    return layer;
}

// Colours as the callers pass them: B, G, R, A bytes.
const uint8_t kFirst[4] = {200, 100, 50, 255};
// All four bytes are 0, alpha included, so a mix of the two colours is just the first one scaled
// down. That is why Scaled needs no second colour.
const uint8_t kSecond[4] = {0, 0, 0, 0};
// kFirst read as a little-endian word: alpha 0xFF, red 50 = 0x32, green 100 = 0x64, blue 200 =
// 0xC8.
constexpr uint32_t kFirstPixel = 0xFF3264C8u;

// For kFirst and w = 219 the bytes become 171, 85, 42 and 218, that is 0xDA2A55AB.
uint32_t Scaled(const uint8_t* colour, int w) { // (c × w) >> 8 per byte
    uint32_t out = 0;
    for (int i = 0; i < 4; ++i) out |= uint32_t((colour[i] * w) >> 8) << (8 * i);
    return out;
}

TEST(MavrelBackdrop, RampRunsDownTheRowsThroughTheCurve) {
    EXPECT_EQ(bdgradient_Setup_Size(), 96);
    CompositLayer* layer = Filled(100, 100);
    background_gradient(layer, kFirst, kSecond, nullptr, 255, 0, 0, 100, 100, 0, 0, 0);
    // Three columns far apart show that a row has one colour at angle 0.
    for (int x : {0, 37, 99}) {
        EXPECT_EQ(At(layer, x, 0), kFirstPixel);
        EXPECT_EQ(At(layer, x, 99), 0u);
        // Entry 25: E = 192, S-curve 219 (not 192).
        EXPECT_EQ(At(layer, x, 25), Scaled(kFirst, 219)) << x;
    }
    // The caller provides the memory for the gradient's state, so Setup answers the block's own
    // address, and the block can be read as a BackdropGradient. Only the ramp is allocated apart,
    // which is why cleanup is still needed for a block on the stack.
    alignas(8) uint8_t block[96];
    auto* g = static_cast<mavrel::BackdropGradient*>(
        bdgradient_Setup(block, layer, kFirst, kSecond, nullptr, 255, 0, 0, 100, 100, 0, 0, 0));
    // Stops the test on a null answer, since g is dereferenced next.
    ASSERT_EQ(static_cast<void*>(g), static_cast<void*>(block));
    EXPECT_EQ(g->rampLength, 100);
    EXPECT_EQ(g->extent, 100);
    // start and x: pixels 10 .. 14 of the row, nothing before.
    std::vector<uint32_t> row(20, kSentinel);
    // The 15 is the column where drawing ends, not a number of pixels: starting at 10, it writes
    // 10 to 14 and leaves 15 alone. Row 25 must give the same colour as in the whole-layer call
    // above.
    bdgradient_RampRGBA(block, row.data(), 0, 25, 15, 10);
    EXPECT_EQ(row[9], kSentinel);
    EXPECT_EQ(row[10], Scaled(kFirst, 219));
    EXPECT_EQ(row[15], kSentinel);
    bdgradient_cleanup(block);
    DeleteLayer(layer);
}

// Positions given smaller first draw the same ramp as the larger first (not a hard edge between the
// two colours), for each direction, bands and markers.
TEST(MavrelBackdrop, PositionsInEitherOrderDrawTheSameRamp) {
    const struct {
        int32_t pos1, pos2, angle, waves, dither;
    } rows[] = {
        {0, 255, 0, 0, 0}, {40, 200, 0, 0, 0}, {40, 200, -60, 0, 0}, {30, 220, 0, 2, 0}, {50, 200, 0, 0, -1}};
    for (const auto& row : rows) {
        CompositLayer* given = Filled(40, 60);
        CompositLayer* ordered = Filled(40, 60);
        // The two calls differ only in the order of pos1 and pos2.
        background_gradient(given, kFirst, kSecond, nullptr, row.pos1, row.pos2, row.angle, 40, 60, row.waves,
                            0, row.dither);
        background_gradient(ordered, kFirst, kSecond, nullptr, row.pos2, row.pos1, row.angle, 40, 60,
                            row.waves, 0, row.dither);
        // The pointer difference prints the index of the failing row; it needs row to be a
        // reference into the array.
        EXPECT_EQ(Pixels(given), Pixels(ordered)) << (&row - rows);
        // Equal pictures alone would also pass if both calls drew a hard edge, so the number of
        // distinct colours is checked too.
        std::set<uint32_t> colours;
        for (uint32_t p : Pixels(given)) colours.insert(p);
        EXPECT_GT(colours.size(), 10u) << (&row - rows); // a ramp, not two colours
        DeleteLayer(given);
        DeleteLayer(ordered);
    }
}

// The angle is in half-degrees, so 180 is a quarter turn in degrees: the colour now changes from
// column to column and is constant down each one.
TEST(MavrelBackdrop, HalfTurnMakesTheRampFollowTheColumns) {
    CompositLayer* layer = Filled(100, 100);
    background_gradient(layer, kFirst, kSecond, nullptr, 255, 0, 180, 100, 100, 0, 0, 0);
    EXPECT_EQ(At(layer, 0, 0), kFirstPixel);
    // Rules out a layer filled with one colour, which would pass the row comparison below.
    EXPECT_NE(At(layer, 60, 0), kFirstPixel);
    for (int y = 1; y < 100; ++y)
        for (int x = 0; x < 100; ++x) ASSERT_EQ(At(layer, x, y), At(layer, x, 0)) << x << "," << y;
    DeleteLayer(layer);
}

TEST(MavrelBackdrop, MarkerModeDrawsGreyBandsAndNoDither) {
    CompositLayer* a = Filled(100, 100);
    CompositLayer* b = Filled(100, 100);
    // The same call is made on two layers: a dither would advance the shared generator between
    // them and make the pictures differ.
    background_gradient(a, kFirst, kSecond, nullptr, 200, 50, 0, 100, 100, 0, 0, -1);
    background_gradient(b, kFirst, kSecond, nullptr, 200, 50, 0, 100, 100, 0, 0, -1);
    EXPECT_EQ(Pixels(a), Pixels(b));
    // (255 − 200) × 100 / 256 = 21 and (255 − 50) × 100 / 256 = 80, one entry either side.
    const std::set<int> grey{20, 21, 22, 79, 80, 81};
    for (int y = 0; y < 100; ++y) {
        // Checks both ways: the listed rows are this grey and no other row is. The ramp cannot
        // produce it by itself, since kFirst's blue, green and red are unequal and scale down
        // together.
        EXPECT_EQ(At(a, 0, y) == 0xFFC8C8C8u, grey.count(y) == 1) << y;
        for (int x = 1; x < 100; ++x) ASSERT_EQ(At(a, x, y), At(a, 0, y));
    }
    DeleteLayer(b);
    DeleteLayer(a);
}

TEST(MavrelBackdrop, DitherStatePersistsBetweenCalls) {
    const uint8_t white[4] = {255, 255, 255, 255};
    const uint8_t black[4] = {0, 0, 0, 255};
    CompositLayer* a = Filled(64, 8);
    CompositLayer* b = Filled(64, 8);
    // With radial 0 the 30 is an angle, with radial 1 a horizontal shift of the centre. Both paths
    // draw from the same generator, so a second identical call continues its sequence and gives
    // another picture.
    for (int radial : {0, 1}) {
        background_gradient(a, white, black, nullptr, 255, 0, 30, 64, 8, 0, radial, 6);
        background_gradient(b, white, black, nullptr, 255, 0, 30, 64, 8, 0, radial, 6);
        EXPECT_NE(Pixels(a), Pixels(b)) << radial;
    }
    DeleteLayer(b);
    DeleteLayer(a);
}

TEST(MavrelBackdrop, EmptyAreasAndRefusalsDrawNothing) {
    CompositLayer* layer = Filled(20, 10);
    const std::vector<uint32_t> before = Pixels(layer);
    // The angle −720 comes last because its pixels are not compared: whatever it draws cannot
    // upset the comparison with the first snapshot in the earlier rows.
    for (const auto& [w, h, angle] : {std::tuple{0, 10, 0}, std::tuple{20, 0, 0}, std::tuple{-5, 10, 0},
                                      std::tuple{20, 10, 360}, std::tuple{20, 10, -720}}) {
        background_gradient(layer, kFirst, kSecond, nullptr, 255, 0, angle, w, h, 0, 0, 0);
        // A size of 0 or less, or an angle of 360 half-degrees, must leave the layer as it was.
        if (w <= 0 || h <= 0 || angle == 360) {
            EXPECT_EQ(Pixels(layer), before) << w << " " << h << " " << angle;
        }
    }
    alignas(8) uint8_t block[96];
    // Setup refuses a null layer and a null first colour alike; the drawing call and the cleanup
    // must also accept null quietly.
    EXPECT_EQ(bdgradient_Setup(block, nullptr, kFirst, kSecond, nullptr, 255, 0, 0, 9, 9, 0, 0, 0), nullptr);
    EXPECT_EQ(bdgradient_Setup(block, layer, nullptr, kSecond, nullptr, 255, 0, 0, 9, 9, 0, 0, 0), nullptr);
    background_gradient(nullptr, kFirst, kSecond, nullptr, 255, 0, 0, 9, 9, 0, 0, 0);
    bdgradient_cleanup(nullptr);
    DeleteLayer(layer);
}

TEST(MavrelBackdrop, BandsWithAThirdColour) {
    const uint8_t third[4] = {10, 20, 30, 255};
    CompositLayer* layer = Filled(10, 64);
    background_gradient(layer, kFirst, kSecond, third, 255, 0, 0, 10, 64, 2, 0, 0);
    std::set<uint32_t> colours;
    for (int y = 0; y < 64; ++y) colours.insert(At(layer, 0, y));
    // The bands have to blend through intermediate colours; jumping between the three given ones
    // would yield far fewer than this.
    EXPECT_GT(colours.size(), 8u);
    // Row 0 still starts on the first colour when waves and a third colour are given.
    EXPECT_EQ(At(layer, 0, 0), kFirstPixel);
    DeleteLayer(layer);
}

TEST(MavrelPattern, ShadesOfTheMeanColour) {
    struct Case {
        uint32_t c1, c2;
        int32_t shade;
        uint32_t expected;
    };
    // The shade is worked out per byte from the mean v of the two colours, each division dropping
    // its remainder. Bytes 0 and 0x78 = 120 give v = 60; shade 2 is then 195 / 60 = 3 plus 600 >>
    // 3 = 75, so 78 = 0x4E, and shade 4 is 3 + 67 = 70 = 0x46.
    const Case cases[] = {
        {0xFF0000u, 0xFF0000u, 3, 0xFFCC0000u},   // 8 × 255 / 10 = 204
        {0xFF0000u, 0xFF0000u, 1, 0xFFFF0404u},   // 255 stays; 0 + 255 / 60 = 4
        {0x000000u, 0x787878u, 1, 0xFF3F3F3Fu},   // v 60: 60 + 195 / 60
        {0x000000u, 0x787878u, 2, 0xFF4E4E4Eu},   // 195 / 60 + 600 >> 3
        {0x000000u, 0x787878u, 4, 0xFF464646u},   // 195 / 50 + 540 / 8
        {0x000000u, 0x787878u, 5, 0xFF353535u},   // 480 / 9
        {0xAA000000u, 0x787878u, 9, 0xFF3C3C3Cu}, // the top byte is ignored; another shade keeps v
    };
    for (const Case& c : cases) EXPECT_EQ(mavrel::PatternShade(c.c1, c.c2, c.shade), c.expected) << c.shade;
}

TEST(MavrelPattern, HorizontalLinesEveryTile) {
    CompositLayer* layer = Filled(10, 20);
    EXPECT_EQ(BackdropPattern(layer, 3, 0, 0xFF0000u, 0x0000FFu, 1.0), 3);
    const uint32_t shade2 = mavrel::PatternShade(0xFF0000u, 0x0000FFu, 2);
    // At scale 0 the tile is 10 rows high and the line fills its last two, so rows 8, 9, 18 and 19
    // are drawn and the others keep the background.
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 10; ++x)
            EXPECT_EQ(At(layer, x, y), (y % 10 >= 8) ? shade2 : kSentinel) << x << "," << y;
    // Taken after the lines were drawn, so it shows that types 24 and 0, just outside the range,
    // add nothing. Their answer is still the type given, so the answer does not tell whether
    // anything was drawn.
    const std::vector<uint32_t> before = Pixels(layer);
    EXPECT_EQ(BackdropPattern(layer, 24, 0, 0xFF0000u, 0x0000FFu, 1.0), 24);
    EXPECT_EQ(BackdropPattern(layer, 0, 0, 0xFF0000u, 0x0000FFu, 1.0), 0);
    EXPECT_EQ(Pixels(layer), before);
    DeleteLayer(layer);
}

TEST(MavrelPattern, VerticalLinesFollowTheAspect) {
    // Type 2: tile tx(10) wide, two columns from column 8 in shade 3; aspect 2 doubles the tile.
    struct Case {
        double aspect;
        std::set<int> columns;
    };
    // Doubling the tile to 20 columns leaves the stroke where it was and as wide as before:
    // columns 8 and 9, then 28 and 29.
    for (const Case& c : {Case{1.0, {8, 9, 18, 19, 28, 29}}, Case{2.0, {8, 9, 28, 29}}}) {
        CompositLayer* layer = Filled(30, 3);
        BackdropPattern(layer, 2, 0, 0x102030u, 0x102030u, c.aspect);
        for (int x = 0; x < 30; ++x)
            EXPECT_EQ(At(layer, x, 1) != kSentinel, c.columns.count(x) == 1) << c.aspect << " " << x;
        DeleteLayer(layer);
    }
}

TEST(MavrelPattern, DiagonalStripesWrapInTheirTile) {
    // Type 11, s = 0: tile 14 × 7, three pixels from column 2t on row t, wrapping at the tile's edge.
    CompositLayer* layer = Filled(14, 7);
    BackdropPattern(layer, 11, 0, 0, 0, 1.0);
    for (int y = 0; y < 7; ++y)
        for (int x = 0; x < 14; ++x) {
            const int from = 2 * y;
            // Only the last row wraps: on row 6 the stroke starts at column 12, covers 12 and 13,
            // and its third pixel goes to column 0. Row 5 covers 10 to 12 and still fits.
            const bool drawn = x >= from && x < from + 3 ? true : from + 3 > 14 && x < from + 3 - 14;
            EXPECT_EQ(At(layer, x, y) != kSentinel, drawn) << x << "," << y;
        }
    DeleteLayer(layer);
}

TEST(MavrelPattern, EveryTypeDrawsAndHostileScalesStayInside) {
    for (int type = 1; type <= 23; ++type) {
        CompositLayer* layer = Filled(130, 70);
        EXPECT_EQ(BackdropPattern(layer, type, 1, 0x808080u, 0x404040u, 1.0), type);
        // The set includes the background, so 2 means a single shade and 3 means two. It is
        // counted before the unusual scales and aspects below, which may draw over the layer.
        std::set<uint32_t> colours;
        for (uint32_t p : Pixels(layer)) colours.insert(p);
        // Lines add one shade to the background; bars and rectangles at least two.
        EXPECT_GE(colours.size(), type <= 12 ? 2u : 3u) << type;
        // An empty tile (aspect 0, scale −1), a huge or negative scale, a NaN aspect.
        for (const auto& [s, aspect] : {std::pair{0, 0.0}, std::pair{-1, 1.0}, std::pair{-7, 1.0},
                                        std::pair{std::numeric_limits<int32_t>::max(), 1.0},
                                        std::pair{std::numeric_limits<int32_t>::min(), 1.0},
                                        std::pair{3, std::nan("")}, std::pair{3, -2.0}, std::pair{2, 1e300}})
            EXPECT_EQ(BackdropPattern(layer, type, s, 0x808080u, 0x404040u, aspect), type);
        DeleteLayer(layer);
    }
    // A null layer draws nothing and still answers the type.
    EXPECT_EQ(BackdropPattern(nullptr, 5, 0, 0, 0, 1.0), 5);
}

} // namespace
