// The vectorscope drawn through the library's export: scale, samples, heat ladder, dots, marker and
// label, each inside a guard border around the scope area.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <utility>
#include <vector>

#include "video/scopes/Vectorscope.h"
#include "video/scopes/tests/ScopeTestSupport.h"

namespace {

using scopetest::Bgra;
using scopetest::Canvas;
using scopetest::Library;
using scopetest::Picture;

constexpr uint32_t kL0 = 0x6DFFB9, kL1 = 0x00FF84, kL2 = 0x00CC6A, kL3 = 0x00984E, kL4 = 0x006635;
constexpr uint32_t kMarkerPixel = 0xFFFF00FF;

TEST(VectorscopeScale, FromTheAreaAndLevels) {
    VectorscopeParams params;
    pruvel::VectorscopeScale s;
    ASSERT_TRUE(pruvel::ComputeVectorscopeScale(params, 400, 300, s));
    EXPECT_EQ(s.unit, 48312);
    EXPECT_EQ(s.K(360), 265) << "the circle's diameter";
    EXPECT_EQ(s.K(180), 133) << "its radius";
    // k = 4927875 / 219 = 22501.
    EXPECT_EQ(s.xs, 56252);
    EXPECT_EQ(s.ys, 56252);
    EXPECT_EQ(s.cx, 200);
    EXPECT_EQ(s.cy, 150);
    params.scale = 1; // the height alone
    ASSERT_TRUE(pruvel::ComputeVectorscopeScale(params, 400, 300, s));
    EXPECT_EQ(s.xs, 62000);
    EXPECT_EQ(s.ys, 88895);
    params.scale = 0;
    params.whiteLevel = params.blackLevel = 50;
    EXPECT_FALSE(pruvel::ComputeVectorscopeScale(params, 400, 300, s)) << "equal levels";
    params.scale = 2;
    EXPECT_TRUE(pruvel::ComputeVectorscopeScale(params, 400, 300, s)) << "a fixed scale needs no levels";
    EXPECT_FALSE(pruvel::ComputeVectorscopeScale(params, 0, 300, s));
}

TEST(VectorscopeScale, TheHeatLadder) {
    struct Case {
        uint32_t key, next;
    };
    for (const Case& c : {Case{0x00, kL3}, Case{0x4E, kL2}, Case{0x6A, kL1}, Case{0x84, kL0}, Case{0xB9, kL0},
                          Case{0x19, kL4}, Case{0x35, kL3}, Case{0x18, kL3}, Case{0xFF, kL3}})
        EXPECT_EQ(pruvel::NextHeat(c.key), c.next) << std::hex << c.key;
}

// A 400 x 300 scope area at (8, 8) of a 416 x 316 canvas, studio levels, scale 0.
class VectorscopeTest : public ::testing::Test {
protected:
    Canvas canvas{416, 316};
    const ScopeRect rect{8, 8, 408, 308};
    VectorscopeParams params;

    void SetUp() override {
        ASSERT_NE(Library().vectorscope, nullptr);
        params.bitmap = canvas.Bitmap();
        params.scopeRect = &rect;
        params.whiteLevel = 235;
        params.blackLevel = 16;
    }
    void Use(const Picture& picture) { scopetest::UsePicture(params, picture); }
    void Draw() {
        EXPECT_EQ(Library().vectorscope(&params), 0);
        EXPECT_EQ(canvas.GuardBroken(rect), 0);
    }
    // (x, y) relative to the scope area.
    uint32_t At(int32_t x, int32_t y) const { return canvas.At(rect.left + x, rect.top + y); }
    std::vector<uint32_t> Snapshot() const {
        std::vector<uint32_t> pixels;
        for (int32_t y = 0; y < canvas.Height(); ++y)
            for (int32_t x = 0; x < canvas.Width(); ++x) pixels.push_back(canvas.At(x, y));
        return pixels;
    }
};

TEST_F(VectorscopeTest, ClearsFlagTwoOnly) {
    params.flags = kVecCleared | kVecMarker | 0x40;
    Draw();
    EXPECT_EQ(params.flags, kVecMarker | 0x40u);
}

TEST_F(VectorscopeTest, PureBlueDotLandsRightOfAndBelowTheCentre) {
    // Cb 111, Cr -18: (111 x 56252 + 32768) >> 16 = 95 right, (18 x 56252 + 32768) >> 16 = 15 down.
    Picture blue(1, 1, Bgra(0, 0, 255));
    Use(blue);
    params.flags = kVecPlot | kVecDots;
    Draw();
    const int32_t x = 200 + 95, y = 150 + 15;
    std::set<std::pair<int32_t, int32_t>> expected;
    for (int32_t dx = -2; dx <= 3; ++dx) expected.emplace(x + dx, y);
    for (int32_t dy : {-2, -1, 1, 2})
        for (int32_t dx = 0; dx <= 1; ++dx) expected.emplace(x + dx, y + dy);
    std::set<std::pair<int32_t, int32_t>> found;
    for (int32_t py = 0; py < 300; ++py)
        for (int32_t px = 0; px < 400; ++px)
            if (At(px, py) == blue.words[0]) found.emplace(px, py);
    EXPECT_EQ(found, expected);
}

TEST_F(VectorscopeTest, GreySamplesAreSpreadByTheDitherOverFourPixels) {
    // Seven grey samples take the seven dither pairs once each: (cx + 1, cy) four times (pairs 1, 2, 6,
    // 7), (cx, cy), (cx, cy + 1) and (cx + 1, cy + 1) once.
    Picture grey(7, 1, Bgra(128, 128, 128));
    Use(grey);
    params.flags = kVecPlot;
    Draw();
    EXPECT_EQ(At(201, 150), kL0);
    EXPECT_EQ(At(200, 150), kL3);
    EXPECT_EQ(At(200, 151), kL3);
    EXPECT_EQ(At(201, 151), kL3);
    // One sample: the first pair puts it at (cx + 1, cy).
    Picture one(1, 1, Bgra(128, 128, 128));
    Use(one);
    Draw();
    EXPECT_EQ(At(201, 150), kL3);
    EXPECT_NE(At(200, 150), kL3);
}

TEST_F(VectorscopeTest, HitsClimbTheLadderAndStay) {
    // The n-th hit on (cx + 1, cy): samples 1, 2, 6, 7, 8 of one call.
    struct Case {
        int32_t samples;
        uint32_t value;
    };
    for (const Case& c :
         {Case{1, kL3}, Case{2, kL2}, Case{6, kL1}, Case{7, kL0}, Case{8, kL0}, Case{70, kL0}}) {
        Picture grey(c.samples, 1, Bgra(128, 128, 128));
        Use(grey);
        params.flags = kVecPlot;
        Draw();
        EXPECT_EQ(At(201, 150), c.value) << c.samples;
    }
}

TEST_F(VectorscopeTest, OnlyAKeyOf0x19ReachesL4) {
    // Kept at half, a pixel of 0x32 becomes 0x19; its first hit is L4, its second L3, never L5.
    const auto fill = [this] {
        for (int32_t y = rect.top; y < rect.bottom; ++y)
            for (int32_t x = rect.left; x < rect.right; ++x) canvas.At(x, y) = 0x00000032;
    };
    fill();
    params.background = 0x8000;
    params.flags = kVecPlot;
    // Sample 5 is the first on (cx + 1, cy + 1), which no graticule line covers.
    Picture five(5, 1, Bgra(128, 128, 128));
    Use(five);
    Draw();
    EXPECT_EQ(At(201, 151), kL4);
    Picture twelve(12, 1, Bgra(128, 128, 128)); // samples 5 and 12
    Use(twelve);
    fill();
    Draw();
    EXPECT_EQ(At(201, 151), kL3);
    for (int32_t y = 0; y < 300; ++y)
        for (int32_t x = 0; x < 400; ++x) ASSERT_NE(At(x, y), 0x003219u) << "L5 is never written";
}

TEST_F(VectorscopeTest, TheDitherRestartsWithEveryCall) {
    Picture grey(3, 1, Bgra(128, 128, 128));
    Use(grey);
    params.flags = kVecPlot;
    Draw();
    const std::vector<uint32_t> first = Snapshot();
    Draw();
    EXPECT_EQ(Snapshot(), first);
    EXPECT_EQ(At(201, 150), kL2);
    EXPECT_EQ(At(200, 150), kL3);
}

TEST_F(VectorscopeTest, TheMarkerCrossesTheLastSample) {
    Picture picture(2, 1, Bgra(128, 128, 128));
    picture.At(1, 0) = Bgra(0, 0, 255); // last: blue, undithered at (cx + 95, cy + 15)
    Use(picture);
    struct Case {
        ScopeRect area;
        int32_t half;
    };
    // Higher than 122 rows: 9 pixels across; else 5.
    for (const Case& c : {Case{rect, 4}, Case{ScopeRect{8, 8, 408, 130}, 2}}) {
        canvas.Fill(scopetest::kGuard);
        params.scopeRect = &c.area;
        params.flags = kVecPlot | kVecMarker;
        EXPECT_EQ(Library().vectorscope(&params), 0);
        EXPECT_EQ(canvas.GuardBroken(c.area), 0);
        pruvel::VectorscopeScale s;
        ASSERT_TRUE(pruvel::ComputeVectorscopeScale(params, 400, c.area.bottom - c.area.top, s));
        const int32_t mx = c.area.left + int32_t(((111 * s.xs + 32768) >> 16) + s.cx);
        const int32_t my = c.area.top + int32_t(((18 * s.ys + 32768) >> 16) + s.cy);
        std::set<std::pair<int32_t, int32_t>> expected, found;
        for (int32_t d = -c.half; d <= c.half; ++d) {
            expected.emplace(mx + d, my);
            expected.emplace(mx, my + d);
        }
        for (int32_t y = 0; y < canvas.Height(); ++y)
            for (int32_t x = 0; x < canvas.Width(); ++x)
                if (canvas.At(x, y) == kMarkerPixel) found.emplace(x, y);
        EXPECT_EQ(found, expected) << c.half;
    }
    params.scopeRect = &rect;
    params.flags = kVecMarker; // without 0x01: no samples, no marker
    Draw();
    for (int32_t y = 0; y < 300; ++y)
        for (int32_t x = 0; x < 400; ++x) ASSERT_NE(At(x, y), kMarkerPixel);
}

TEST_F(VectorscopeTest, AWidthOf100000SamplesNoColumn) {
    // Its low 16 bits are -31072.
    std::vector<uint32_t> words(8, Bgra(0, 0, 255));
    params.source = words.data();
    params.sourceWidth = 100000;
    params.sourceHeight = 1;
    params.sourceRowBytes = 32;
    params.flags = 0;
    Draw();
    const std::vector<uint32_t> without = Snapshot();
    params.flags = kVecPlot | kVecMarker;
    Draw();
    EXPECT_EQ(Snapshot(), without);
}

TEST_F(VectorscopeTest, TargetLabelOnlyWithScaleZero) {
    Picture grey(1, 1, Bgra(128, 128, 128));
    Use(grey);
    params.scale = 1;
    Draw();
    const std::vector<uint32_t> fixed = Snapshot();
    params.scale = 0;
    Draw();
    const std::vector<uint32_t> levels = Snapshot();
    // Without samples the scale changes nothing else: the pixels that differ are the label's, right-
    // aligned before 408 - 400 / 40 = 398 in the bottom rows.
    int32_t label = 0;
    for (int32_t y = 0; y < canvas.Height(); ++y)
        for (int32_t x = 0; x < canvas.Width(); ++x) {
            const size_t i = size_t(y) * size_t(canvas.Width()) + size_t(x);
            if (fixed[i] == levels[i]) continue;
            ++label;
            EXPECT_LT(x, 398) << x << "," << y;
            EXPECT_GT(y, 308 - 30) << x << "," << y;
            EXPECT_LT(y, 308) << x << "," << y;
            EXPECT_EQ(levels[i] & 0x00FFFFFF, 0xCC9118u) << "graticule orange";
        }
    EXPECT_GT(label, 40);
}

TEST_F(VectorscopeTest, GraticuleCircleAndAxes) {
    Draw();
    // The circle: d 265 in the square from (8 + 67, 8 + 17), r 132: its extreme points at (75 + 264,
    // 25 + 132) and (75 + 132, 25) in the bright ramp's entry 0 (0xCD00 >> 8 = 205, 146, 25).
    EXPECT_EQ(canvas.At(8 + 67 + 264, 8 + 17 + 132), 0x00CD9219u);
    EXPECT_EQ(canvas.At(8 + 67 + 132, 8 + 17), 0x00CD9219u);
    // The B-Y axis on row cy: from cx - k(195) = 200 - 144 to 200 - k(85) = 200 - 63 (left out).
    for (int32_t x = 200 - 144; x < 200 - 63; ++x) ASSERT_EQ(At(x, 150) & 0x00FFFFFF, 0xCC9118u) << x;
    EXPECT_EQ(At(200 - 63, 150) & 0x00FFFFFF, 0u);
    for (int32_t y = 150 + 63 + 1; y <= 150 + 144; ++y) ASSERT_EQ(At(200, y) & 0x00FFFFFF, 0xCC9118u) << y;
    EXPECT_EQ(At(200, 150 + 63) & 0x00FFFFFF, 0u) << "from cy + k(195) up to cy + k(85), left out";
    // The centre cross: cx - k(10) to cx + k(10), k(10) = 7.
    for (int32_t x = 200 - 7; x < 200 + 7; ++x) ASSERT_EQ(At(x, 150) & 0x00FFFFFF, 0xCC9118u) << x;
    for (int32_t y = 150 - 7; y < 150 + 7; ++y) ASSERT_EQ(At(200, y) & 0x00FFFFFF, 0xCC9118u) << y;
}

} // namespace

namespace {

// Where one colour's dot lands on an 800 x 600 vectorscope: its vector as a fraction of the graticule
// circle's radius (S = 600 x 19325 / 120 = 96625, k(180) = 265 pixels) and its angle in degrees
// counter-clockwise from +Cb; none when the dot falls outside the area.
struct Vector {
    bool drawn = false;
    double amplitude = 0;
    double degrees = 0;
};
Vector DotOf(uint32_t colour, int32_t scale) {
    Canvas canvas(800, 600);
    const ScopeRect rect{0, 0, 800, 600};
    Picture picture(4, 4, colour);
    VectorscopeParams params;
    params.bitmap = canvas.Bitmap();
    params.scopeRect = &rect;
    params.flags = kVecPlot | kVecDots;
    params.scale = scale;
    scopetest::UsePicture(params, picture);
    EXPECT_EQ(Library().vectorscope(&params), 0);
    // The dot's middle row holds six of its pixels, from two columns left of its centre.
    for (int32_t y = 0; y < 600; ++y)
        for (int32_t x = 0; x + 5 < 800; ++x) {
            bool row = true;
            for (int32_t k = 0; k < 6 && row; ++k) row = canvas.At(x + k, y) == colour;
            if (!row) continue;
            const double dx = x + 2 - 400, dy = 300 - y;
            return {true, std::hypot(dx, dy) / 265.0, std::fmod(std::atan2(dy, dx) * 180 / M_PI + 360, 360)};
        }
    return {};
}

double AngleBetween(double a, double b) {
    const double d = std::fmod(std::fabs(a - b), 360);
    return std::min(d, 360 - d);
}

} // namespace

// The targets are the 75 % bars' composite vectors (U, V). With scale 1 (the height alone, U and V in
// their composite proportion) each 75 % bar lands on its target, within 0.015 of the radius and one
// degree (the integer coefficients and the pixel grid), and each 100 % bar on the same angle 255 / 191
// further out, where red and cyan fall past the area's top and bottom. With scale 0 ("Target = 100%")
// both axes take one scale from the levels, so the bars lie at their plain Cb/Cr angles (BT.601),
// 3.4 to 10 degrees off the composite ones and in no target's small box (3 degrees, 3.2 on one side,
// and 0.045 of the radius around the target), 75 % and 100 % bars alike. That is what the scale's
// formulas give, and it is kept.
TEST(VectorscopeBars, BothScalesAgainstThe75And100PercentBars) {
    ASSERT_NE(Library().vectorscope, nullptr);
    struct Bar {
        const char* name;
        bool red, green, blue;
        double amplitude, degrees; // the target
    };
    const Bar bars[] = {{"Mg", true, false, true, 0.82, 61},  {"R", true, false, false, 0.88, 103},
                        {"Yl", true, true, false, 0.62, 167}, {"G", false, true, false, 0.82, 241},
                        {"Cy", false, true, true, 0.88, 283}, {"B", false, false, true, 0.62, 347}};
    for (const Bar& bar : bars)
        for (const int32_t level : {191, 255}) {
            const uint32_t colour = Bgra(uint8_t(bar.red ? level : 0), uint8_t(bar.green ? level : 0),
                                         uint8_t(bar.blue ? level : 0));
            const double amplitude = bar.amplitude * level / 191.0;
            const Vector fixed = DotOf(colour, 1);
            if (amplitude * 265 * std::fabs(std::sin(bar.degrees * M_PI / 180)) > 300) {
                EXPECT_FALSE(fixed.drawn) << bar.name << level;
            } else {
                EXPECT_TRUE(fixed.drawn) << bar.name << level;
                EXPECT_NEAR(fixed.amplitude, amplitude, 0.015) << bar.name << level;
                EXPECT_LT(AngleBetween(fixed.degrees, bar.degrees), 1.0) << bar.name << level;
            }

            const Vector levels = DotOf(colour, 0);
            ASSERT_TRUE(levels.drawn) << bar.name << level;
            const double r = bar.red ? 1 : 0, g = bar.green ? 1 : 0, b = bar.blue ? 1 : 0;
            const double cb = -0.168736 * r - 0.331264 * g + 0.5 * b,
                         cr = 0.5 * r - 0.418688 * g - 0.081312 * b;
            const double plain = std::fmod(std::atan2(cr, cb) * 180 / M_PI + 360, 360);
            EXPECT_LT(AngleBetween(levels.degrees, plain), 1.0) << bar.name << level;
            EXPECT_TRUE(AngleBetween(levels.degrees, bar.degrees) > 3.2 ||
                        std::fabs(levels.amplitude - bar.amplitude) > 0.045)
                << bar.name << level << " in its box";
        }
}
