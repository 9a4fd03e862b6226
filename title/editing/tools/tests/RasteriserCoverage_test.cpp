// What the user sees of the polygon rasteriser, judged by FreeType's smooth renderer: a rotated box
// band (the two rings of a bounding box adornment) and a 24-point star, each rasterised by both over
// the same loops (even-odd fill), compared pixel by pixel, in total coverage and in the mean over the
// pixels either touches.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <vector>

#include "title/editing/tools/PolygonAdornments.h"
#include "title/editing/tools/PolygonRasteriser.h"
#include "title/editing/tools/tests/AdornmentTesting.h"
#include "title/editing/tools/tests/FreeTypeLoops.h"

namespace {

using Lumaret::Implementation::Point;

constexpr int kSize = 96;

struct Comparison {
    int worstPixel = 0;
    double coverageShare = 0; // |ours - theirs| / theirs, summed alphas
    double meanTouched = 0;
};

// Ours: the loops written one after another, each closed by its first point.
std::vector<uint8_t> Ours(const std::vector<std::vector<Point>>& loops) {
    std::vector<Point> points;
    for (const auto& loop : loops) {
        points.insert(points.end(), loop.begin(), loop.end());
        points.push_back(loop.front());
    }
    Lumaret::Implementation::RasteriserState state =
        Lumaret::Implementation::BuildRasteriser(points.data(), points.data() + points.size());
    std::vector<uint8_t> alpha(kSize * kSize, 0);
    std::vector<uint32_t> row(kSize);
    for (int y = 0; y < kSize; ++y) {
        std::fill(row.begin(), row.end(), 0u);
        Lumaret::Implementation::AdvanceToRow(state, y);
        Lumaret::Implementation::RasteriseSpan(state, row.data(), 0xFF000000u, 0, kSize);
        for (int x = 0; x < kSize; ++x) alpha[y * kSize + x] = uint8_t(row[x] >> 24);
    }
    return alpha;
}

// FreeType's, over the same loops.
std::vector<uint8_t> Theirs(const std::vector<std::vector<Point>>& loops) {
    tools_tests::FreeTypeLoops renderer(loops, kSize, kSize);
    EXPECT_TRUE(renderer.Render());
    return renderer.Pixels();
}

Comparison Compare(const std::vector<uint8_t>& ours, const std::vector<uint8_t>& theirs) {
    Comparison c;
    double sumOurs = 0, sumTheirs = 0, touchedDifference = 0;
    int touched = 0;
    for (size_t i = 0; i < ours.size(); ++i) {
        const int d = std::abs(int(ours[i]) - int(theirs[i]));
        c.worstPixel = std::max(c.worstPixel, d);
        sumOurs += ours[i];
        sumTheirs += theirs[i];
        if (ours[i] != 0 || theirs[i] != 0) {
            ++touched;
            touchedDifference += d;
        }
    }
    c.coverageShare = std::fabs(sumOurs - sumTheirs) / sumTheirs;
    c.meanTouched = touched > 0 ? touchedDifference / touched : 0;
    return c;
}

TEST(RasteriserCoverage, RotatedBoxBandAgreesWithFreeType) {
    tools_tests::StartEnvironment();
    tools_tests::RecordingOwner owner; // identity conversions, a visible rectangle around everything
    const char* const path[] = {"graphic selection box"};
    Lumaret::Implementation::BoundingBoxAdornment box(std::begin(path), std::end(path));
    box.Attach(&owner, 1, 1);
    const double c = std::cos(0.4), s = std::sin(0.4);
    const auto turn = [&](double x, double y) {
        return Point{48 + (x - 48) * c - (y - 48) * s, 48 + (x - 48) * s + (y - 48) * c};
    };
    box.SetCorners(turn(18, 28), turn(78, 28), turn(18, 68), turn(78, 68));
    box.Update();
    const std::vector<Point>& band = box.DisplayPoints();
    ASSERT_EQ(band.size(), 10u);
    const std::vector<std::vector<Point>> loops{{band.begin(), band.begin() + 4},
                                                {band.begin() + 5, band.begin() + 9}};
    const Comparison result = Compare(Ours(loops), Theirs(loops));
    // Within 64/255 a pixel, 1 % of the total and 20/255 on average; measured here: 45, 0.01 %, 13.5.
    EXPECT_LE(result.worstPixel, 48);
    EXPECT_LE(result.coverageShare, 0.001);
    EXPECT_LE(result.meanTouched, 14.0);
}

TEST(RasteriserCoverage, StarAgreesWithFreeType) {
    std::vector<Point> star;
    for (int i = 0; i < 48; ++i) {
        const double angle = i * M_PI / 24 + 0.1;
        const double radius = i % 2 == 0 ? 42 : 26;
        star.push_back({48 + radius * std::cos(angle), 48 + radius * std::sin(angle)});
    }
    const std::vector<std::vector<Point>> loops{star};
    const Comparison result = Compare(Ours(loops), Theirs(loops));
    // Within 64/255 a pixel, 1 % of the total and 8/255 on average; measured here: 55, 0.05 %, 4.0.
    EXPECT_LE(result.worstPixel, 58);
    EXPECT_LE(result.coverageShare, 0.002);
    EXPECT_LE(result.meanTouched, 4.5);
}

} // namespace
