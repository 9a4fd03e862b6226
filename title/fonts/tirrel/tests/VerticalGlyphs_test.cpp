// Tests of glyphs turned for vertical writing: the class rows, the turn and friendliness rules by class,
// the placement table, turned metrics and the point turn, and the bounds and bytes of outlines.
#include "title/fonts/tirrel/VerticalGlyphs.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

namespace {

using namespace tirrel;

TEST(VerticalGlyphs, ClassRows) {
    const struct {
        uint32_t code;
        uint16_t value;
    } rows[] = {{0x0020, 0x2300}, {0x0030, 0x2200}, {0x0041, 0x2501}, {0x0061, 0x2502},
                {0x002E, 0x2600}, {0x0391, 0x0501}, {0x2192, 0x1701}, {0x3001, 0x1600},
                {0x3042, 0x1509}, {0x30A2, 0x150A}, {0x4E00, 0x150B}, {0xFF21, 0x1501},
                {0xFE30, 0xC600}, {0x0300, 0x0100}, {0xFFFF, 0},      {0x10000, 0}};
    for (const auto& row : rows) EXPECT_EQ(CharClass(row.code), row.value) << std::hex << row.code;
}

TEST(VerticalGlyphs, TurnedAndFriendlyByClass) {
    const struct {
        uint32_t code;
        uint32_t writingScript;
        bool friendly, turned;
    } rows[] = {
        {0x3042, 0, true, true},  // wide: friendly, and turned by its wide bit
        {0x0041, 0, false, true}, // narrow upper-case letter
        {0x0391, 0, false, true}, // class 0x0501 without a width bit: not friendly, so turned
        {0x0030, 0, false, true}, // digit
        {0xFF10, 0, true, true},  // full-width digit: wide
        {0x0300, 0, false, true}, // combining mark, no width bit
        {0xFE30, 0, true, false}, // vertical form: friendly, no width bit
        {0xFE44, 0, true, false}, //
        {0x0001, 0, true, false}, // control code outside the list
        {0x0009, 0, false, true}, // tab is in the list
        {0x001A, 0, true, false}, //
        {0x0018, 0, true, false}, //
        {0x00A0, 0, true, false}, // no-break space: category 3 without a width bit
        {0x2003, 0, true, false}, // em space, likewise
        {0x00AD, 0, false, true}, // soft hyphen
        {0x200B, 0, false, true}, //
        {0xFFFC, 0, true, false}, //
        {0xFFFD, 0, false, true}, // ambiguous replacement character
        {0x00D7, 0, false, true}, // multiplication sign: a symbol without a width bit
        {0x2460, 0, false, true}, //
        {0xE000, 0, false, true}, // private use: class 0, turned
        {0x1D00, 0, false, true}, // a letter without width bit
        {0x0378, 0, false, true}, // unassigned: class 0
    };
    for (const auto& row : rows) {
        EXPECT_EQ(IsVerticalFriendly(row.code), row.friendly) << std::hex << row.code;
        EXPECT_EQ(IsRotatedInVertical(row.code, row.writingScript, true), row.turned) << std::hex << row.code;
    }
    // Without the friendliness check only the width bits and, for Japanese, the symbol list turn.
    EXPECT_FALSE(IsRotatedInVertical(0x00D7, 0, false));
    EXPECT_TRUE(IsRotatedInVertical(0x00D7, 1, false));
    EXPECT_FALSE(IsRotatedInVertical(0x0391, 0, false));
    EXPECT_TRUE(IsRotatedInVertical(0x03C9, 1, false));
    EXPECT_FALSE(IsRotatedInVertical(0x03CA, 1, false));
}

TEST(VerticalGlyphs, PlacementTable) {
    const struct {
        uint32_t code;
        double a, b;
    } rows[] = {{0x3001, 0.3125 * 1000, 0.2 * 500},
                {0x304C, 0.1 * 1000, 0},
                {0x30F6, 0.0833 * 1000, 0},
                {0x300C, 0.1 * 1000, -0.3875 * 500},
                {0x2019, -0.344 * 1000, 0.1875 * 500},
                {0xFF0E, 0.3725 * 1000, 0.344 * 500},
                {0x00B0, 0.1875 * 1000, -0.3125 * 500},
                {0x2025, 0, 0},
                {0x2026, 0, 0},
                {0x3042, 0, 0}};
    for (const auto& row : rows) {
        const PointD placed = VerticalPlacement(row.code, 1000, 500);
        EXPECT_DOUBLE_EQ(placed.x, row.a) << std::hex << row.code;
        EXPECT_DOUBLE_EQ(placed.y, row.b) << std::hex << row.code;
    }
}

TEST(VerticalGlyphs, RotationByNinetyDegrees) {
    const PointD turned = RotateAboutCentre(3, 1, 1, 1, 90);
    EXPECT_NEAR(turned.x, 1, 1e-12);
    EXPECT_NEAR(turned.y, 3, 1e-12);
}

constexpr int32_t kOne = 65536;

TEST(VerticalGlyphs, TurnedMetrics) {
    // A glyph box of (0.1, -0.05) to (0.6, 0.7) em, advance 0.75 em, vertical advance 1000 units.
    RawGlyphMetrics raw;
    raw.ax = kOne * 3 / 4;
    raw.b0 = kOne / 10 + 7, raw.b1 = -kOne / 20, raw.b2 = kOne * 6 / 10, raw.b3 = kOne * 7 / 10;
    raw.e2 = 1000;
    const GlyphMetrics turned = TurnedGlyphMetrics(raw, 2048, false);
    const double p0y = (kOne / 20) / 65536.0 * 2048, p1y = -(kOne * 7 / 10) / 65536.0 * 2048;
    const double boxW = (raw.b2 - raw.b0) / 65536.0 * 2048, boxH = p0y - p1y;
    EXPECT_EQ(turned.width, 2 * int32_t(boxH));
    EXPECT_EQ(turned.height, 2 * int32_t(boxW));
    EXPECT_EQ(turned.rise, int32_t(2 * p0y));
    EXPECT_EQ(turned.advance, int16_t(int32_t(boxH)));
    EXPECT_EQ(turned.sixth, int16_t(2 * int32_t(boxW) + 1000));
    const double gx = (raw.b0 + (raw.b2 - raw.b0) / 2.0) / 65536.0 * 2048, gy = (p0y + p1y) / 2;
    EXPECT_EQ(turned.left, int32_t(gx + gy - p0y)); // Q0.x = gx + gy - P0.y

    // An empty box takes the advances: width from ay (0 here), height from ax.
    RawGlyphMetrics empty;
    empty.ax = kOne / 2;
    const GlyphMetrics blank = TurnedGlyphMetrics(empty, 1000, false);
    EXPECT_EQ(blank.width, 0);
    EXPECT_EQ(blank.height, 1000);

    const GlyphMetrics dash = TurnedGlyphMetrics(raw, 2048, true);
    EXPECT_EQ(dash.width, 1500);
    EXPECT_EQ(dash.height, 1500);
    EXPECT_EQ(dash.advance, 1501);
    EXPECT_EQ(dash.sixth, 1501);
    EXPECT_EQ(dash.left, int32_t(raw.b0 / 65536.0 * 2048));
}

TEST(VerticalGlyphs, CentreDisplacementAndPoint) {
    const int32_t emBox[4] = {0, -kOne / 4, kOne, kOne * 3 / 4}; // one em, descender 0.25
    const PointD centre = TurnCentre(emBox, 1000);
    EXPECT_DOUBLE_EQ(centre.x, 500);
    EXPECT_DOUBLE_EQ(centre.y, -250);
    // U+3001: a = 0.3125 W, b = 0.2 H with W = trunc(0.8 x 1000), H = trunc(0.25 x 1000).
    const PointD moved = TurnDisplacement(0x3001, emBox, 1000, -100, 300);
    EXPECT_DOUBLE_EQ(moved.x, 0.2 * 250);
    EXPECT_DOUBLE_EQ(moved.y, 400 + 0.3125 * 800 - 100);
    const PointD still = TurnDisplacement(0x2026, emBox, 1000, -100, 300);
    EXPECT_DOUBLE_EQ(still.x, 0);
    EXPECT_DOUBLE_EQ(still.y, 400 - 100);
    // (0.1, 0.2) em: U = 100, V = -200; X = cx + cy - V + tx, Y = cy - cx + U + ty.
    const OutlinePoint point = VerticalPoint(kOne / 10, kOne / 5, 1000, centre, {10, 20});
    EXPECT_NEAR(point.x / 65536.0, 500 - 250 + 200 + 10, 0.02);
    EXPECT_NEAR(point.y / 65536.0, -250 - 500 + 100 + 20, 0.02);
}

TEST(GlyphOutlines, BytesAndBounds) {
    Outline outline(1);
    outline[0].start = {193 * kOne, -1556 * kOne};
    outline[0].segments.push_back(OutlineSegment::Line({193 * kOne, 0}));
    outline[0].segments.push_back(OutlineSegment::Cubic({0, kOne}, {kOne / 2, -kOne}, {-kOne, 0}));
    ASSERT_EQ(OutlineLength(outline), 16u + 12 + 28);
    std::vector<uint8_t> bytes(OutlineLength(outline));
    WriteOutline(outline, bytes.data());
    // Length 56, the word 24, start (193, -1556), then a line segment of one point (193, 0).
    const std::vector<uint8_t> head = {56,   0,    0, 0, 24, 0, 0, 0, 0,   0, 193, 0, 0, 0,
                                       0xEC, 0xF9, 1, 0, 1,  0, 0, 0, 193, 0, 0,   0, 0, 0};
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin(), bytes.begin() + 28), head);
    EXPECT_EQ(bytes[28], 3); // a cubic of three points
    EXPECT_EQ(bytes[30], 3);
    // -1 as 16.16: fraction 0x0000, integer 0xFFFF.
    EXPECT_EQ(std::vector<uint8_t>(bytes.end() - 8, bytes.end()),
              (std::vector<uint8_t>{0, 0, 0xFF, 0xFF, 0, 0, 0, 0}));
    const OutlineBox box = OutlineBounds(outline);
    EXPECT_DOUBLE_EQ(box.minY, -1556);
    EXPECT_DOUBLE_EQ(box.maxX, 193);
    EXPECT_DOUBLE_EQ(box.minX, -1);
    EXPECT_GT(box.maxY, 0); // the curve bulges below its end points
    EXPECT_EQ(RoundTo16_16(-1.5), -98304);
    EXPECT_EQ(RoundTo16_16(1e9), INT32_MAX);
}

// The integer form of an em value's rounding to 16.16 font units gives what the floating form gives,
// over seeded 16.16 values of every size (past single precision's exact integers and 32 bits too) and
// the em sizes faces have.
TEST(GlyphOutlineBytes, EmValuesRoundTo16_16UnitsAsTheFloatingFormDoes) {
    std::mt19937 random(2048);
    const int32_t edges[] = {0,     1,      -1,      255,        -256,      65535,
                             65536, -65536, 1 << 24, -(1 << 24), INT32_MAX, INT32_MIN + 1};
    for (const int32_t upem : {1, 16, 256, 1000, 1024, 2048, 4096, 16384}) {
        for (const int32_t value : edges)
            EXPECT_EQ(EmTo16_16Units(value, upem), RoundTo16_16(value / 65536.0 * upem))
                << value << " x " << upem;
        for (int i = 0; i < 20000; ++i) {
            const int shift = int(random() % 32);
            const auto value = static_cast<int32_t>(random()) >> shift;
            EXPECT_EQ(EmTo16_16Units(value, upem), RoundTo16_16(value / 65536.0 * upem))
                << value << " x " << upem;
        }
    }
}

} // namespace
