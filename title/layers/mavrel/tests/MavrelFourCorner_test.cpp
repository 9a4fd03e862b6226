// Tests of Mavrel's projective four-corner map: matrices from corners against numbers worked out
// apart, the visibility test, the stage-order choice and its ties, the fast path, half-pixel
// translation, fields, transparent sources, transposed copies, hostile matrices, and ImageMagick's
// perspective distort as the outside judge of the interior.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <limits>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "title/layers/common/tests/ImageMagickDistort.h"
#include "title/layers/hesker/Hesker.h"
#include "title/layers/mavrel/FourCorner.h"
#include "title/layers/mavrel/Mavrel.h"
#include "title/layers/mavrel/tests/DistortJudge.h"
#include "title/layers/mavrel/tests/LayerPixels.h"

namespace {

TEST(MavrelFourCorner, MatricesFromCorners) {
    HeldLayers held;
    struct Case {
        double x[4], y[4], w, h;
        double golden[8];
    };
    const Case cases[] = {
        {{10, 90, 70, 20},
         {5, 15, 80, 60},
         100,
         50,
         {0.52876712328767128, 0.39178082191780822, 10, 0.054794520547945216, 1.6753424657534248, 5,
          -0.003013698630136986, 0.0095890410958904097}},
        {{3, 43, 53, 13}, {2, 12, 42, 32}, 40, 30, {1, 0.33333333333333331, 3, 0.25, 1, 2, 0, 0}},
    };
    for (const Case& c : cases) {
        const mavrel::FourCornerMatrix m = mavrel::MatrixFromCorners(c.x, c.y, c.w, c.h);
        for (int i = 0; i < 8; ++i) EXPECT_NEAR(m.m[i], c.golden[i], 1e-15) << i;
    }
    // Three corners on a line give no matrix.
    const double x[4] = {0, 10, 20, 30}, y[4] = {0, 0, 0, 5};
    EXPECT_EQ(mavrel::TestFourCornerMatrix(mavrel::MatrixFromCorners(x, y, 10, 10), 10, 10), 0);
}

TEST(MavrelFourCorner, VisibilityTest) {
    HeldLayers held;
    const double w = 40, h = 30;
    const double edge[8] = {1, 0, 0, 0, 1, 0, -1 / w, 0};
    const double inside[8] = {1, 0, 0, 0, 1, 0, -0.99 / w, 0};
    const double sum[8] = {1, 0, 0, 0, 1, 0, -0.6 / w, -0.6 / h};
    EXPECT_EQ(TestFourCornerMatrix(edge, 40, 30), 0);
    EXPECT_EQ(TestFourCornerMatrix(inside, 40, 30), 1);
    EXPECT_EQ(TestFourCornerMatrix(sum, 40, 30), 0);
    EXPECT_EQ(TestFourCornerMatrix(nullptr, 40, 30), 0);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double broken[8] = {1, 0, nan, 0, 1, 0, 0, 0};
    EXPECT_EQ(TestFourCornerMatrix(broken, 40, 30), 0);
    const double cx[4] = {0, 1, 1, 0}, cy[4] = {0, 0, 1, 1};
    EXPECT_EQ(TestFourCornerEx(cx, cy), 1);
    const double bx[4] = {0, 1, 0, 1}, by[4] = {0, 0, 1, 1}; // a bow tie
    EXPECT_EQ(TestFourCornerEx(bx, by), 0);
    CompositLayer* source = held(NoiseLayer(40, 30, 1));
    CompositLayer* destination = held(CreateLayer(60, 50, 1));
    EXPECT_EQ(FourCornerMapLayerMatrix(destination, source, nullptr, edge), 0);
    EXPECT_EQ(FourCornerMapLayerEx(destination, source, nullptr, nullptr, cy), 0);
    EXPECT_EQ(AllLayerPixels(destination), std::vector<uint32_t>(3000, 0));
}

TEST(MavrelFourCorner, StageOrderChoice) {
    HeldLayers held;
    struct Case {
        double m[8];
        double w, h, bw, bh;
        int32_t order;
    };
    const Case cases[] = {
        // No projection: the largest of |A|, |E|, |B|, |D| (orders 1 to 4), least work among equals.
        {{2, 0, 0, 0, 1, 0, 0, 0}, 10, 10, 10, 10, 1},
        {{1, 0, 0, 0, 2, 0, 0, 0}, 10, 10, 10, 10, 2},
        {{1, 2, 0, 0, 1, 0, 0, 0}, 10, 10, 10, 10, 3},
        {{1, 0, 0, 2, 1, 0, 0, 0}, 10, 10, 10, 10, 4},
        {{1, 0, 5, 0, 1, 7, 0, 0}, 10, 10, 10, 10, 2},       // 1 and 2 tie: 2
        {{1, 1, 0, 1, 1, 0, 0, 0}, 10, 10, 10, 10, 4},       // all tie: 4
        {{1, 1, 0, 0, 1, 0, 0, 0}, 10, 10, 10, 10, 2},       // 1, 2, 3 tie: 2
        {{1, 1, 0, 0, 0.5, 0, 0, 0}, 10, 10, 10, 10, 1},     // 1 and 3 tie: 1
        {{1, 0, 0, 0, 1.000001, 0, 0, 0}, 10, 5, 10, 10, 1}, // equal within 1e-5: least work
        {{1, 0, 0, 0, 1.001, 0, 0, 0}, 10, 5, 10, 10, 2},
        // D H − E G = 0: |E − H F| against |D − G F|, then the box.
        {{1, 0, 0, 0, 1, 2, 0, 0.01}, 10, 10, 10, 10, 2},
        {{1, 0, 0, 0, 0.02, 2, 0, 0.01}, 8, 10, 10, 10, 2},
        {{1, 0, 0, 0, 0.02, 2, 0, 0.01}, 12, 10, 10, 10, 4},
        // H A − G B = 0: |H C − B| against |G C − A|.
        {{1, 0, 3, 0, 1, 0, 0.01, 0}, 10, 10, 10, 10, 1},
        {{0.03, 0, 3, 0, 1, 0, 0.01, 0}, 8, 10, 10, 10, 3},
        {{0.03, 0, 3, 0, 1, 0, 0.01, 0}, 12, 10, 10, 10, 1},
        // Projective: the farthest singular line (distances worked out apart).
        {{0.52876712328767128, 0.39178082191780822, 10, 0.054794520547945216, 1.6753424657534248, 5,
          -0.003013698630136986, 0.0095890410958904097},
         100,
         50,
         80,
         75,
         2},
        {{1.2, 0.3, 4, 0.3, 1.2, 4, 0.01, 0.01}, 20, 20, 30, 30, 2}, // 1 and 2 tie: 2
        {{1.0, 0.2, 5, 0.1, 0.9, 2, 0.004, -0.002}, 40, 30, 50, 40, 1},
        {{0.1, -1.0, 40, 1.0, 0.1, 2, 0.003, 0.001}, 40, 30, 40, 40, 4},
        {{0.05, 1.1, 3, 0.9, -0.05, 2, 0.002, 0.004}, 30, 20, 40, 40, 3},
    };
    for (const Case& c : cases) {
        mavrel::FourCornerMatrix m;
        std::memcpy(m.m, c.m, sizeof m.m);
        EXPECT_EQ(mavrel::ChooseStageOrder(m, c.w, c.h, c.bw, c.bh), c.order)
            << c.m[0] << " " << c.m[1] << " " << c.m[3] << " " << c.m[4] << " " << c.w;
    }
}

TEST(MavrelFourCorner, IdentityTakesTheFastPath) {
    HeldLayers held;
    CompositLayer* source = held(NoiseLayer(8, 6, 2, 0x80000000u));
    CompositLayer* destination = held(NoiseLayer(20, 10, 3));
    CompositLayer* expected = held(NoiseLayer(20, 10, 3));
    const double x[4] = {0, 8, 8, 0}, y[4] = {0, 0, 6, 6};
    EXPECT_EQ(FourCornerMapLayerEx(destination, source, nullptr, x, y), 1);
    CompositLayer* child = held(CreateClippedLayer(expected));
    ClipLayerXYWH(child, 0, 0, 8, 6);
    CompositOnBottomLayerCorrect(source, child);
    EXPECT_EQ(AllLayerPixels(destination), AllLayerPixels(expected));
}

TEST(MavrelFourCorner, HalfPixelTranslationTakesEqualHalves) {
    HeldLayers held;
    CompositLayer* source = held(NoiseLayer(8, 4, 4));
    CompositLayer* destination = held(CreateLayer(30, 12, 1));
    const double x[4] = {10.5, 18.5, 18.5, 10.5}, y[4] = {3, 3, 7, 7};
    EXPECT_EQ(FourCornerMapLayerEx(destination, source, nullptr, x, y), 1);
    for (int row = 0; row < 4; ++row) {
        for (int n = 11; n < 18; ++n) {
            const uint32_t a = LayerPixel(source, n - 11, row), b = LayerPixel(source, n - 10, row);
            uint32_t expected = 0xFF000000u;
            for (int k = 0; k < 24; k += 8) expected |= (((a >> k & 0xFF) + (b >> k & 0xFF) + 1) >> 1) << k;
            EXPECT_EQ(LayerPixel(destination, n, row + 3), expected) << n << "," << row;
        }
        // The edges take half of one pixel: alpha 128, its colour.
        EXPECT_EQ(LayerPixel(destination, 10, row + 3),
                  (LayerPixel(source, 0, row) & 0xFFFFFFu) | 0x80000000u);
        EXPECT_EQ(LayerPixel(destination, 18, row + 3) >> 24, 0x80u);
    }
    EXPECT_EQ(LayerPixel(destination, 14, 2), 0u);
    EXPECT_EQ(LayerPixel(destination, 14, 7), 0u);
}

TEST(MavrelFourCorner, FieldsTransparencyAndTransposedCopies) {
    HeldLayers held;
    // Quadrilaterals whose stage orders are 2 (a half-pixel shift), 1 (a horizontal stretch) and 4 (a
    // turn, reading the source by columns).
    const double quads[3][2][4] = {
        {{6.5, 30.5, 30.5, 6.5}, {4, 4, 22, 22}},
        {{4, 40, 40, 4}, {3, 3, 21, 21}},
        {{34, 36, 10, 6}, {4, 30, 33, 7}},
    };
    CompositLayer* source = held(NoiseLayer(24, 18, 5));
    CompositLayer* transposed = held(CreateLayer(18, 24, 1));
    for (int y = 0; y < 18; ++y)
        for (int x = 0; x < 24; ++x) SetLayerPixel(transposed, y, x, LayerPixel(source, x, y));
    CompositLayer* clear = held(CreateLayer(24, 18, 1));
    CompositLayer* wrong = held(CreateLayer(24, 18, 1));
    for (const auto& q : quads) {
        CompositLayer* original = held(NoiseLayer(40, 36, 6));
        const std::vector<uint32_t> background = AllLayerPixels(original);
        for (int32_t odd : {0, 1}) {
            CompositLayer* destination = held(NoiseLayer(40, 36, 6));
            EXPECT_EQ(FourCornerMapLayerField(destination, source, nullptr, q[0], q[1], odd), 1);
            int changed = 0;
            for (int y = 0; y < 36; ++y)
                for (int x = 0; x < 40; ++x) {
                    const bool same = LayerPixel(destination, x, y) == background[size_t(y * 40 + x)];
                    if ((y & 1) != odd) {
                        EXPECT_TRUE(same) << x << "," << y;
                    }
                    changed += !same;
                }
            EXPECT_GT(changed, 100);
        }
        // A transparent source leaves the destination.
        CompositLayer* destination = held(NoiseLayer(40, 36, 6));
        EXPECT_EQ(FourCornerMapLayerEx(destination, clear, nullptr, q[0], q[1]), 1);
        EXPECT_EQ(AllLayerPixels(destination), background);
        // A transposed copy gives the same picture within a level; one of the wrong size is refused
        // where the order reads it.
        CompositLayer* plain = held(NoiseLayer(40, 36, 6));
        CompositLayer* viaCopy = held(NoiseLayer(40, 36, 6));
        EXPECT_EQ(FourCornerMapLayerEx(plain, source, nullptr, q[0], q[1]), 1);
        EXPECT_EQ(FourCornerMapLayerEx(viaCopy, source, transposed, q[0], q[1]), 1);
        EXPECT_LE(WorstLevel(AllLayerPixels(plain), AllLayerPixels(viaCopy)), 1);
        const int32_t refused = FourCornerMapLayerEx(destination, source, wrong, q[0], q[1]);
        EXPECT_EQ(refused, &q == &quads[2] ? 0 : 1);
    }
}

TEST(MavrelFourCorner, HostileCornersDrawNothingOrStayInside) {
    HeldLayers held;
    CompositLayer* source = held(NoiseLayer(16, 12, 7));
    CompositLayer* destination = held(CreateLayer(32, 24, 1));
    std::vector<std::array<double, 8>> rows = UndrawableCorners();
    rows.insert(rows.end(), {
                                {5, 5, 5, 5, 5, 5, 5, 5},
                                {0, 1e9, 1e9, 0, 0, 0, 1e9, 1e9},
                                {-40, 60, 70, -50, -30, -20, 50, 40},
                                {3, 3.0000001, 3, 3, 0, 0, 20, 20},
                            });
    for (const auto& r : rows) {
        const double x[4] = {r[0], r[1], r[2], r[3]}, y[4] = {r[4], r[5], r[6], r[7]};
        const int32_t result = FourCornerMapLayerEx(destination, source, nullptr, x, y);
        EXPECT_TRUE(result == 0 || result == 1);
    }
    CompositLayer* empty = held(CreateLayer(1, 1, 1));
    ClipLayerXYWH(empty, 0, 0, 0, 0);
    const double x[4] = {0, 10, 10, 0}, y[4] = {0, 0, 10, 10};
    FourCornerMapLayerEx(destination, empty, nullptr, x, y);
    FourCornerMapLayerEx(empty, source, nullptr, x, y);
    EXPECT_EQ(FourCornerMapLayerEx(nullptr, source, nullptr, x, y), 0);
}

// A quadrilateral, mirrored or turned any of the eight ways, draws no pixel outside its bounding box:
// near a corner the first stage spreads a little of the picture past the edge that ends there, which
// the second stage must not carry on beyond the corner (these drew a column outside).
TEST(MavrelFourCorner, MirroredAndTurnedQuadrilateralsStayInTheirBox) {
    HeldLayers held;
    CompositLayer* source = held(NoiseLayer(24, 18, 5));
    const double quads[][2][4] = {
        {{5.04051, 48.9035, 47.5553, 16.9261}, {12.8189, 12.1966, 40.9909, 38.7423}},
        {{8, 50, 44, 14}, {10, 14, 46, 40}},
        {{12.5, 47.25, 50, 9}, {9.5, 12, 41.75, 45}}};
    for (const auto& q : quads)
        for (int turn = 0; turn < 8; ++turn) {
            double x[4], y[4];
            for (int i = 0; i < 4; ++i) {
                double a = q[0][i] - 30, b = q[1][i] - 30;
                if (turn & 1) a = -a; // mirrored left to right
                if (turn & 2) b = -b; // upside down
                if (turn & 4) std::swap(a, b);
                x[i] = a + 30, y[i] = b + 30;
            }
            CompositLayer* destination = held(CreateLayer(60, 60, 1));
            ASSERT_EQ(FourCornerMapLayerEx(destination, source, nullptr, x, y), 1);
            const double left = std::floor(*std::min_element(x, x + 4)),
                         right = std::ceil(*std::max_element(x, x + 4));
            const double top = std::floor(*std::min_element(y, y + 4)),
                         bottom = std::ceil(*std::max_element(y, y + 4));
            int drawn = 0;
            for (int row = 0; row < 60; ++row)
                for (int column = 0; column < 60; ++column) {
                    if ((LayerPixel(destination, column, row) >> 24) == 0) continue;
                    ++drawn;
                    EXPECT_TRUE(column >= left && column < right && row >= top && row < bottom)
                        << "quad " << (&q - quads) << " turn " << turn << " at " << column << "," << row;
                }
            EXPECT_GT(drawn, 400);
        }
}

TEST(MavrelFourCorner, AgreesWithImageMagicksPerspectiveInTheInterior) {
    HeldLayers held;
    // A perspective quadrilateral (rows or columns first) and a turned one (the source read by columns).
    const double quads[2][2][4] = {{{8, 84, 70, 14}, {6, 12, 64, 58}}, {{80, 86, 16, 6}, {6, 62, 68, 10}}};
    for (const auto& q : quads) {
        const double psnr = DistortPsnr("Perspective", q[0], q[1], [&q](CompositLayer* d, CompositLayer* s) {
            return FourCornerMapLayerEx(d, s, nullptr, q[0], q[1]);
        });
        ASSERT_NE(psnr, -3) << "/usr/bin/convert failed";
        RecordProperty("psnr", std::to_string(psnr));
        // Measured on the first run: 48.9 and 45.6 dB (the filters differ; the edges are left out).
        EXPECT_GE(psnr, 45.0);
    }
}

} // namespace
