// Tests of Mavrel's bilinear four-corner map: the transform from corners and its clones, layer views
// and their transposed and clipped clones, the source's own rectangle, a parallelogram against the
// projective map, a folded quadrilateral drawn pass by pass, hostile input, and ImageMagick's
// BilinearForward distort as the outside judge of the interior.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <vector>

#include "title/layers/common/tests/ImageMagickDistort.h"
#include "title/layers/hesker/Hesker.h"
#include "title/layers/mavrel/BilinearMap.h"
#include "title/layers/mavrel/Mavrel.h"
#include "title/layers/mavrel/tests/DistortJudge.h"
#include "title/layers/mavrel/tests/LayerPixels.h"

namespace {

TEST(MavrelBilinear, TransformFromCornersAndItsClones) {
    const double X[4] = {10, 90, 70, 20}, Y[4] = {5, 15, 80, 60};
    const mavrel::BilinearTransform t = mavrel::BilinearTransform::FromCorners(X, Y, 100, 50);
    // x0, dxdv, dxdu, dxduv, y0, dydv, dydu, dyduv worked out by hand.
    const double golden[8] = {10, 0.2, 0.8, -0.006, 5, 1.1, 0.1, 0.002};
    for (int i = 0; i < 8; ++i) EXPECT_NEAR(t.Coefficients()[i], golden[i], 1e-15) << i;
    double xs[4], ys[4];
    t.MapRect(0, 0, 100, 50, xs, ys);
    for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR(xs[i], X[i], 1e-12) << i;
        EXPECT_NEAR(ys[i], Y[i], 1e-12) << i;
    }
    EXPECT_TRUE(t.Reversed());
    double x = 0, y = 0, tx = 0, ty = 0;
    t.Map(30, 20, &x, &y);
    t.Translated(2, -3)->Map(30, 20, &tx, &ty);
    EXPECT_DOUBLE_EQ(tx, x + 2);
    EXPECT_DOUBLE_EQ(ty, y - 3);
    t.Transposed()->Map(20, 30, &tx, &ty);
    EXPECT_DOUBLE_EQ(tx, x);
    EXPECT_DOUBLE_EQ(ty, y);
    t.Mirrored()->Map(30, 20, &tx, &ty);
    EXPECT_DOUBLE_EQ(tx, y);
    EXPECT_DOUBLE_EQ(ty, x);
    t.Clone()->Map(30, 20, &tx, &ty);
    EXPECT_DOUBLE_EQ(tx, x);
}

TEST(MavrelBilinear, LayerViewsAndTheirClones) {
    HeldLayers held;
    CompositLayer* layer = held(NoiseLayer(5, 3, 1));
    {
        const mavrel::PLayerImage image(layer);
        EXPECT_EQ(image.Width(), 5);
        EXPECT_EQ(image.Height(), 3);
        EXPECT_EQ(image.PixelStep(), 4);
        EXPECT_EQ(image.LineStep(), layer->stride);
        const std::unique_ptr<mavrel::Image> turned = image.TransposedClone();
        EXPECT_EQ(turned->Width(), 3);
        EXPECT_EQ(turned->Height(), 5);
        EXPECT_EQ(turned->LineStep(), 4);
        EXPECT_EQ(turned->PixelStep(), layer->stride);
        EXPECT_EQ(turned->Pixels(), image.Pixels());
        // Pixel i of line l of the transposed view is column l, row i of the layer.
        for (int l = 0; l < 5; ++l)
            for (int i = 0; i < 3; ++i) {
                uint32_t p;
                std::memcpy(&p, turned->Pixels() + l * turned->LineStep() + i * turned->PixelStep(), 4);
                EXPECT_EQ(p, LayerPixel(layer, l, i));
            }
        const std::unique_ptr<mavrel::Image> back = turned->TransposedClone();
        EXPECT_EQ(back->Width(), 5);
        EXPECT_EQ(back->PixelStep(), 4);
        const std::unique_ptr<mavrel::Image> part = image.ClippedClone(1, 1, 4, 3);
        ASSERT_NE(part, nullptr);
        EXPECT_EQ(part->Width(), 3);
        EXPECT_EQ(part->Height(), 2);
        EXPECT_EQ(part->Pixels(), image.Pixels() + layer->stride + 4);
        // The views hold references: the layer outlives a delete made while they exist.
        AddRefCountLayer(layer);
        EXPECT_EQ(DeleteLayer(layer), 0);
    }
    EXPECT_EQ(layer->refCount, 1);
}

TEST(MavrelBilinear, OwnRectangleCompositesAPlainCopy) {
    HeldLayers held;
    const double x[4] = {3, 11, 11, 3}, y[4] = {2, 2, 8, 8};
    for (const uint32_t alpha : {0xFF000000u, 0x80000000u}) {
        CompositLayer* source = held(NoiseLayer(8, 6, 2, alpha));
        CompositLayer* destination = held(NoiseLayer(20, 10, 3));
        CompositLayer* expected = held(NoiseLayer(20, 10, 3));
        EXPECT_EQ(BiLinFourCornerMapLayer(destination, source, x, y), 1);
        CompositLayer* child = held(CreateClippedLayer(expected));
        ClipLayerXYWH(child, 3, 2, 8, 6);
        CompositOnBottomLayerCorrect(source, child);
        const std::vector<uint32_t> ours = AllLayerPixels(destination), theirs = AllLayerPixels(expected);
        if (alpha == 0xFF000000u)
            EXPECT_EQ(ours, theirs);
        else
            EXPECT_LE(WorstLevel(ours, theirs), 1);
    }
}

TEST(MavrelBilinear, ParallelogramAgreesWithTheProjectiveMap) {
    HeldLayers held;
    constexpr int W = 40, H = 30, DW = 100, DH = 80;
    // Smooth without the test picture's wrapping ramp, whose hard edge each decomposition filters its
    // own way.
    CompositLayer* source = held(CreateLayer(W, H, 1));
    for (int v = 0; v < H; ++v)
        for (int u = 0; u < W; ++u)
            SetLayerPixel(source, u, v,
                          0xFF000000u | uint32_t(2 * (u + v)) << 16 |
                              uint32_t(128 + 100 * std::cos(v * 0.13)) << 8 |
                              uint32_t(128 + 100 * std::sin(u * 0.15)));
    // A shear stretched across, a turn by about 20 degrees, one mostly down the columns.
    const double quads[3][2][4] = {{{10, 70, 80, 20}, {5, 9, 49, 45}},
                                   {{20, 67, 57, 10}, {8, 25, 53, 36}},
                                   {{30, 45, 55, 40}, {4, 10, 70, 64}}};
    for (const auto& q : quads) {
        CompositLayer* ours = held(CreateLayer(DW, DH, 1));
        CompositLayer* projective = held(CreateLayer(DW, DH, 1));
        ASSERT_EQ(BiLinFourCornerMapLayer(ours, source, q[0], q[1]), 1);
        ASSERT_EQ(FourCornerMapLayerEx(projective, source, nullptr, q[0], q[1]), 1);
        // Inside (every neighbour opaque in both) within a level; the two decompositions cover the edge
        // pixels by their own fractions, so there only the covered pixels are counted.
        int worst = 0, inside = 0, coveredOurs = 0, coveredTheirs = 0;
        for (int y = 1; y < DH - 1; ++y)
            for (int x = 1; x < DW - 1; ++x) {
                coveredOurs += LayerPixel(ours, x, y) != 0;
                coveredTheirs += LayerPixel(projective, x, y) != 0;
                bool opaque = true;
                for (int dy = -1; dy <= 1; ++dy)
                    for (int dx = -1; dx <= 1; ++dx)
                        opaque = opaque && LayerPixel(ours, x + dx, y + dy) >> 24 == 255 &&
                                 LayerPixel(projective, x + dx, y + dy) >> 24 == 255;
                if (!opaque) continue;
                ++inside;
                worst = std::max(worst, WorstLevel({LayerPixel(ours, x, y)}, {LayerPixel(projective, x, y)}));
            }
        EXPECT_LE(worst, 1) << q[0][0];
        EXPECT_GT(inside, 400) << q[0][0];
        EXPECT_NEAR(coveredOurs, coveredTheirs, coveredTheirs / 50) << q[0][0];
    }
}

// Which of the four passes draws the source point (u, v) of a transform translated to the box: the
// decomposition whose scratch lines run closer to the column's curve, and the branch of its row scale's
// sign.
int PassOf(const double* c, double X, double u, double v) {
    const double K = c[1] * c[2] + c[3] * (X - c[0]);
    const double L1 = c[3] * v + c[2], L2 = c[3] * u + c[1];
    const bool reversed = c[3] < 0;
    if (L1 * L1 > std::fabs(K)) return (L1 < 0) == !reversed ? 0 : 2;
    return (L2 < 0) == reversed ? 1 : 3;
}

TEST(MavrelBilinear, FoldedQuadrilateralDrawnPassByPass) {
    HeldLayers held;
    constexpr int W = 80, H = 60, DW = 180, DH = 140;
    // The left and right edges cross; the sheet turns over along the line where the Jacobian is 0.
    const double X[4] = {20, 160, 40, 140}, Y[4] = {20, 40, 120, 100};
    const mavrel::BilinearTransform t = mavrel::BilinearTransform::FromCorners(X, Y, W, H);
    const double* c = t.Coefficients();
    auto jacobian = [c](double u, double v) {
        return (c[2] + c[3] * v) * (c[5] + c[7] * u) - (c[1] + c[3] * u) * (c[6] + c[7] * v);
    };
    // Red where the sheet faces up, blue where it is turned over.
    CompositLayer* source = held(CreateLayer(W, H, 1));
    for (int v = 0; v < H; ++v)
        for (int u = 0; u < W; ++u)
            SetLayerPixel(source, u, v, jacobian(u + 0.5, v + 0.5) > 0 ? 0xFFFF0000u : 0xFF0000FFu);
    CompositLayer* destination = held(CreateLayer(DW, DH, 1));
    ASSERT_EQ(BiLinFourCornerMapLayer(destination, source, X, Y), 1);
    int doubled = 0, checked = 0;
    for (int py = 0; py < DH; ++py)
        for (int px = 0; px < DW; ++px) {
            // Preimages of the pixel centre: v solves the column's quadratic, u follows from x.
            const double xc = px + 0.5 - c[0], yc = py + 0.5;
            const double P = c[5] * c[3] - c[7] * c[1];
            const double Q = c[7] * xc - c[6] * c[1] + c[5] * c[2] + c[4] * c[3] - yc * c[3];
            const double R = c[6] * xc + c[4] * c[2] - yc * c[2];
            const double disc = Q * Q - 4 * P * R;
            if (disc < 0) continue;
            int best = -1, count = 0;
            bool clear = true, redWins = false;
            for (const double sign : {-1.0, 1.0}) {
                const double v = (-Q + sign * std::sqrt(disc)) / (2 * P);
                const double u = (xc - c[1] * v) / (c[2] + c[3] * v);
                if (u < -1 || u > W + 1 || v < -1 || v > H + 1) continue;
                // Well inside, away from the fold: else the filter mixes the colours.
                if (u < 2 || u > W - 2 || v < 2 || v > H - 2 || std::fabs(jacobian(u, v)) < 0.4)
                    clear = false;
                ++count;
                const int pass = PassOf(c, px + 0.5, u, v);
                if (pass > best) best = pass, redWins = jacobian(u, v) > 0;
            }
            if (count == 0 || !clear) continue;
            doubled += count == 2;
            ++checked;
            const uint32_t p = LayerPixel(destination, px, py);
            // Where two pieces of a line meet, each covers part of the pixel: nearly opaque.
            EXPECT_GE(p >> 24, 250u) << px << "," << py;
            EXPECT_EQ(redWins, (p >> 16 & 0xFF) > (p & 0xFF)) << px << "," << py << " pass " << best;
        }
    EXPECT_GT(doubled, 100);
    EXPECT_GT(checked, 3000);
}

TEST(MavrelBilinear, HostileInputDrawsNothing) {
    HeldLayers held;
    CompositLayer* source = held(NoiseLayer(16, 12, 7));
    CompositLayer* destination = held(NoiseLayer(32, 24, 8));
    const std::vector<uint32_t> before = AllLayerPixels(destination);
    std::vector<std::array<double, 8>> rows = UndrawableCorners();
    rows.insert(rows.end(), {
                                {0, 1e12, 1e12, 0, 0, 0, 1e12, 1e12},
                                {5, 5, 5, 5, 5, 5, 5, 5},      // one point
                                {0, 10, 20, 30, 0, 5, 10, 15}, // one line
                            });
    for (const auto& r : rows) {
        const double x[4] = {r[0], r[1], r[2], r[3]}, y[4] = {r[4], r[5], r[6], r[7]};
        EXPECT_EQ(BiLinFourCornerMapLayer(destination, source, x, y), 0) << r[0] << " " << r[1];
        const double m[8] = {r[0], r[1], r[2], r[3], r[4], r[5], r[6], r[7]};
        EXPECT_EQ(BiLinFourCornerMapLayerMatrix(destination, source, m), 0) << r[0] << " " << r[1];
    }
    const double x[4] = {0, 10, 10, 0}, y[4] = {0, 0, 10, 10};
    CompositLayer* empty = held(CreateClippedLayer(held(CreateLayer(4, 4, 1))));
    ClipLayerXYWH(empty, 0, 0, 0, 0);
    EXPECT_EQ(BiLinFourCornerMapLayer(destination, empty, x, y), 0);
    EXPECT_EQ(BiLinFourCornerMapLayer(empty, source, x, y), 0);
    EXPECT_EQ(BiLinFourCornerMapLayer(nullptr, source, x, y), 0);
    EXPECT_EQ(BiLinFourCornerMapLayer(destination, nullptr, x, y), 0);
    EXPECT_EQ(BiLinFourCornerMapLayer(destination, source, nullptr, y), 0);
    EXPECT_EQ(BiLinFourCornerMapLayerMatrix(destination, source, nullptr), 0);
    EXPECT_EQ(AllLayerPixels(destination), before);
    // Far outside the destination: nothing to draw, and that is no failure.
    const double fx[4] = {-500, -400, -400, -500}, fy[4] = {0, 0, 10, 10};
    EXPECT_EQ(BiLinFourCornerMapLayer(destination, source, fx, fy), 1);
    EXPECT_EQ(AllLayerPixels(destination), before);
}

TEST(MavrelBilinear, AgreesWithImageMagicksBilinearForwardInTheInterior) {
    // A trapezoid-like quadrilateral whose lines bend, and a turned one read down the columns.
    const double quads[2][2][4] = {{{8, 84, 70, 14}, {6, 12, 64, 58}}, {{80, 86, 16, 6}, {6, 62, 68, 10}}};
    for (const auto& q : quads) {
        const double psnr =
            DistortPsnr("BilinearForward", q[0], q[1], [&q](CompositLayer* d, CompositLayer* s) {
                return BiLinFourCornerMapLayer(d, s, q[0], q[1]);
            });
        ASSERT_NE(psnr, -3) << "/usr/bin/convert failed";
        ASSERT_NE(psnr, -1);
        RecordProperty("psnr", std::to_string(psnr));
        // Measured on the first run: 43.5 and 44.6 dB (the filters differ; the edges are left out).
        EXPECT_GE(psnr, 43.0);
    }
}

} // namespace
