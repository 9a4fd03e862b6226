// Tests of the corner detector: its parameter defaults by their float bits, the tile arithmetic and
// the per-tile quotas of the 640 x 480 example, the border every corner keeps, uniform and too small
// images, the untiled selection's adaptive threshold and its carry-over, the accessors, and the seven
// dumped buffers read by ImageMagick (identify for their sizes, compare for the response).
#include "video/stabiliser/zqp/HarrisDetector.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "base/StreamRest.h"
#include "dvd/platform/base/system/tests/OutsideTools.h"
#include "video/stabiliser/zqp/CornerSelection.h"
#include "video/stabiliser/zqp/tests/HarrisTesting.h"

namespace {

using zqp_test::Noise;
using zqp_test::StabiliserParams;

// Copies the bytes instead of casting the pointer, which the aliasing rules forbid. Comparing the
// bits pins the exact float, where a decimal literal could hide a neighbouring value.
uint32_t Bits(float value) {
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

TEST(ZqpHarrisParams, DefaultsAndConstructors) {
    const zqp_harris_params params;
    EXPECT_TRUE(params.verbose);
    EXPECT_TRUE(params.fit_by_differences);
    EXPECT_EQ(params.num_corners, 300);
    EXPECT_TRUE(params.adaptive);
    EXPECT_EQ(params.sigma_gradient, 1.0f);
    EXPECT_EQ(params.sigma_integration, 1.0f);
    EXPECT_EQ(Bits(params.relative_threshold), 0x3727c5acu);
    EXPECT_TRUE(params.use_relative_threshold);
    EXPECT_EQ(params.absolute_threshold, 1e-8f);
    EXPECT_TRUE(params.use_absolute_threshold);
    EXPECT_FALSE(params.use_harris_measure);
    EXPECT_EQ(Bits(params.harris_k), 0x3d23d70au);
    EXPECT_TRUE(params.spread);
    EXPECT_EQ(params.tile_size, 32);
    EXPECT_EQ(params.corners_per_tile, 40);
    EXPECT_FALSE(params.dump_buffers);
    EXPECT_TRUE(params.dump_directory.empty());

    // The second argument is the integration sigma, not the gradient one, and the settings that
    // are not passed keep their defaults.
    const zqp_harris_params two(120, 2.5f);
    EXPECT_EQ(two.num_corners, 120);
    EXPECT_EQ(two.sigma_integration, 2.5f);
    EXPECT_EQ(two.absolute_threshold, 1e-8f);
    // The third and fourth arguments are the relative threshold and the Harris constant.
    const zqp_harris_params four(50, 1.5f, 0.25f, 0.06f);
    EXPECT_EQ(four.num_corners, 50);
    EXPECT_EQ(four.relative_threshold, 0.25f);
    EXPECT_EQ(four.harris_k, 0.06f);
    zqp_harris_params tiled;
    // Switched off first, so that the check below shows set_tiles turning it on again. Its
    // arguments are the corners per tile and then the tile size.
    tiled.spread = false;
    tiled.set_tiles(12, 48);
    EXPECT_TRUE(tiled.spread);
    EXPECT_EQ(tiled.corners_per_tile, 12);
    EXPECT_EQ(tiled.tile_size, 48);
    // The stabiliser's settings raise the absolute threshold to the very bits that the relative
    // threshold has by default.
    EXPECT_EQ(Bits(StabiliserParams(500).absolute_threshold), 0x3727c5acu);
}

// Part tiles count as whole ones: 628 / 64 = 9.8 gives 10 and 468 / 64 = 7.3 gives 8. A sweep that
// starts 32 pixels in has 596 x 436 left, which gives 10 by 7.
TEST(ZqpTiles, CountsAndBudgetOfThe640By480Example) {
    const zqp_region region{634, 6, 474, 6}; // 628 x 468
    const zqp_tile_grid first = zqp_tile_counts(region, 64, 0);
    EXPECT_EQ(first.across, 10);
    EXPECT_EQ(first.down, 8);
    // The wanted count is shared among the 80 tiles, 500 / 80 = 6.25, and truncated to 6. The
    // second argument, 40, is the limit per tile.
    EXPECT_EQ(zqp_tile_budget(500, 40, first), 6);
    const zqp_tile_grid second = zqp_tile_counts(region, 64, 32);
    EXPECT_EQ(second.across, 10);
    EXPECT_EQ(second.down, 7);
    // Fewer corners than tiles gives a budget of 0, which is not the same as asking for 0 corners:
    // that means no wanted total, and the limit of 40 applies. A negative count and a grid without
    // tiles both give 0.
    EXPECT_EQ(zqp_tile_budget(50, 40, first), 0);
    EXPECT_EQ(zqp_tile_budget(0, 40, first), 40);
    EXPECT_EQ(zqp_tile_budget(-500, 40, first), 0);
    EXPECT_EQ(zqp_tile_budget(500, 40, zqp_tile_grid{}), 0);
    // A region whose ends lie before its starts has no tiles, and neither has a tile size of 0,
    // which must not reach the division.
    const zqp_tile_grid none = zqp_tile_counts(zqp_region{5, 9, 5, 9}, 64, 0);
    EXPECT_EQ(none.across, 0);
    EXPECT_EQ(zqp_tile_counts(region, 0, 0).across, 0);
}

// Isolated maxima every fourth pixel of the region, of distinct values, all marked.
struct Grid {
    // The region is a member with its own initial value, so it is set before this body runs. Peaks
    // four pixels apart cannot be neighbours, and the two-pixel margin keeps them off the region's
    // edge.
    Grid() : response(640, 480), mask(640, 480), kept(640, 480) {
        uint32_t state = 12345;
        for (int r = region.row_start + 2; r < region.row_end - 2; r += 4)
            for (int c = region.col_start + 2; c < region.col_end - 2; c += 4) {
                // The unsigned product wraps, which gives the same sequence on each run. The top
                // 24 bits become a fraction, so the responses lie between 1 and 2.
                state = state * 1664525u + 1013904223u;
                response[r][c] = 1.0f + float(state >> 8) / float(1 << 24);
            }
        // This call also fills the mask that the tests use. The grid has 116 rows of 156 peaks,
        // 18096 in all, so a full tile has far more maxima than its quota.
        EXPECT_GT(zqp_mark_local_maxima(0.0f, region, response, mask), 10000);
    }
    // The kept pixels of a tile, and whether they are its `expected` largest maxima.
    int KeptIn(int row0, int col0, int rows, int cols, int expected) const {
        // Values are gathered instead of positions; as the peaks are distinct, equal sorted lists
        // mean that the same pixels were kept.
        std::vector<float> all, chosen;
        for (int r = row0; r < row0 + rows; ++r)
            for (int c = col0; c < col0 + cols; ++c) {
                if (mask[r][c]) all.push_back(response[r][c]);
                if (kept[r][c]) chosen.push_back(response[r][c]);
            }
        std::sort(all.rbegin(), all.rend());
        std::sort(chosen.rbegin(), chosen.rend());
        // The list is cut to the expected length but never lengthened, as that would add zeros for
        // a tile with few maxima.
        all.resize(std::min<std::size_t>(all.size(), std::size_t(expected)));
        // The comparison covers the lengths too, so one pixel too many fails just as a wrong one
        // does.
        EXPECT_EQ(chosen, all) << row0 << " " << col0;
        return int(chosen.size());
    }
    const zqp_region region{634, 6, 474, 6};
    zqp_float_buffer response;
    zqp_byte_buffer mask, kept;
};

TEST(ZqpTiles, EachTileKeepsItsQuotaPlusOneLargest) {
    Grid grid;
    std::vector<double> work;
    // The arguments after the region are the tile size, the offset of the first tile and the
    // quota. A part tile gets the quota by its area: 6 x 52 / 64 = 4.9 becomes 4, and 6 x 20 / 64
    // = 1.9 becomes 1. One more than the quota is then kept.
    zqp_keep_tile_maxima(grid.region, 64, 0, 6, grid.response, grid.mask, grid.kept, work);
    EXPECT_EQ(grid.KeptIn(6, 6, 64, 64, 7), 7); // full tile: q = 6
    EXPECT_EQ(grid.KeptIn(6 + 3 * 64, 6 + 4 * 64, 64, 64, 7), 7);
    EXPECT_EQ(grid.KeptIn(6, 6 + 9 * 64, 64, 52, 5), 5);          // last column, 52 wide: q = 4
    EXPECT_EQ(grid.KeptIn(6 + 7 * 64, 6, 20, 64, 2), 2);          // last row, 20 high: q = 1
    EXPECT_EQ(grid.KeptIn(6 + 7 * 64, 6 + 9 * 64, 20, 52, 2), 2); // corner: q = trunc(1.52) = 1
}

TEST(ZqpTiles, WithoutABudgetEachTileStillKeepsItsLargest) {
    Grid grid;
    std::vector<double> work;
    zqp_keep_tile_maxima(grid.region, 64, 0, 0, grid.response, grid.mask, grid.kept, work);
    int total = 0;
    // Walks the 8 by 10 tiles with the last row 20 high and the last column 52 wide. With a quota
    // of 0 the extra one remains, so the total equals the number of tiles.
    for (int t = 0; t < 8; ++t)
        for (int u = 0; u < 10; ++u)
            total += grid.KeptIn(6 + 64 * t, 6 + 64 * u, t == 7 ? 20 : 64, u == 9 ? 52 : 64, 1);
    EXPECT_EQ(total, 80);
}

TEST(ZqpTiles, ATileWithNoMoreMaximaThanItsQuotaKeepsThemAll) {
    zqp_float_buffer response(100, 100);
    zqp_byte_buffer mask(100, 100), kept(100, 100);
    for (const int c : {10, 20, 30}) {
        response[10][c] = float(c);
        // The mask is set by hand, since the tile selection takes its candidates from it and does
        // not look for maxima itself.
        mask[10][c] = 1;
    }
    std::vector<double> work;
    zqp_keep_tile_maxima(zqp_region{100, 0, 100, 0}, 64, 0, 6, response, mask, kept, work);
    EXPECT_EQ(kept[10][10] + kept[10][20] + kept[10][30], 3);
    // The second sweep's tiles start half a tile in.
    zqp_byte_buffer second(100, 100);
    zqp_keep_tile_maxima(zqp_region{100, 0, 100, 0}, 64, 32, 0, response, mask, second, work);
    EXPECT_EQ(second[10][30], 0); // row 10 lies before the second sweep's first tile
}

TEST(ZqpHarrisDetector, The640By480ExampleWithTheStabiliserSettings) {
    const zqp_byte_buffer image = Noise(640, 480, 3);
    zqp_harris_detector detector(StabiliserParams(500));
    detector.detect(image);
    // The border of 6 pixels is what the filters take off each side; the tile examples above use
    // the same region.
    EXPECT_EQ(detector.region(), (zqp_region{634, 6, 474, 6}));
    std::vector<vgl_point_2d<float>> corners;
    detector.get_corners(corners);
    ASSERT_GT(corners.size(), 500u); // the two sweeps together keep more than wanted
    // No corner within 8 pixels of the border, plus one of sub-pixel offset; listed in raster order.
    for (std::size_t k = 0; k < corners.size(); ++k) {
        EXPECT_GE(corners[k].x(), 7.0f);
        EXPECT_LE(corners[k].x(), 640 - 8.0f);
        EXPECT_GE(corners[k].y(), 7.0f);
        EXPECT_LE(corners[k].y(), 480 - 8.0f);
        if (k > 0) {
            // A sub-pixel offset may put a corner above one listed before it, so the rows are
            // compared with a slack of 1.5 each way. For 21.0 followed by 19.0, both from row 20,
            // the test compares 20 with 21 and passes.
            EXPECT_LE(std::lround(corners[k - 1].y() - 1.5f), std::lround(corners[k].y() + 1.5f));
        }
    }
    // On the detector's own response: the maxima above the threshold, one sweep of 64-pixel tiles.
    zqp_byte_buffer marked(640, 480), kept(640, 480);
    zqp_mark_local_maxima(1e-5f, detector.region(), detector.response(), marked);
    std::vector<double> work;
    zqp_keep_tile_maxima(detector.region(), 64, 0, 6, detector.response(), marked, kept, work);
    // The buffer holds 0 or 1, so adding its pixels counts them. It is captured by reference, and
    // the counts must be taken before the second sweep adds its own pixels to it.
    const auto count = [&kept](int row0, int col0, int rows, int cols) {
        int n = 0;
        for (int r = row0; r < row0 + rows; ++r)
            for (int c = col0; c < col0 + cols; ++c) n += kept[r][c];
        return n;
    };
    // The real response must show the same quotas as the artificial grid: 6 + 1 in a full tile, 4
    // + 1 in the narrow last column and 1 + 1 in the low last row.
    EXPECT_EQ(count(6 + 64, 6 + 64, 64, 64), 7);
    EXPECT_EQ(count(6 + 64, 6 + 9 * 64, 64, 52), 5);
    EXPECT_EQ(count(6 + 7 * 64, 6 + 64, 20, 64), 2);
    // Every corner comes from a pixel that one of the two sweeps kept.
    zqp_keep_tile_maxima(detector.region(), 64, 32, 6, detector.response(), marked, kept, work);
    for (const auto& corner : corners) {
        // Rounding a refined position can land next to the pixel it came from, so its eight
        // neighbours are searched too. Corners keep 7 pixels from the border, hence the search
        // never leaves the buffer.
        bool near = false;
        for (int dr = -1; dr <= 1; ++dr)
            for (int dc = -1; dc <= 1; ++dc)
                near =
                    near || kept[int(std::lround(corner.y())) + dr][int(std::lround(corner.x())) + dc] != 0;
        EXPECT_TRUE(near) << corner.x() << " " << corner.y();
    }
}

TEST(ZqpHarrisDetector, AUniformImageHasNoCorners) {
    zqp_byte_buffer image(100, 80);
    image.fill(128);
    zqp_harris_detector detector(StabiliserParams(500));
    detector.detect(image);
    EXPECT_EQ(detector.max_response(), 0.0f);
    // Starts with a point in it, to show that get_corners empties the list even when it has
    // nothing to put there.
    std::vector<vgl_point_2d<float>> corners{{1, 1}};
    detector.get_corners(corners);
    EXPECT_TRUE(corners.empty());
}

TEST(ZqpHarrisDetector, ImagesTooSmallOrBadSettingsGiveNoCorners) {
    struct Row {
        int width, height, tile_size;
        bool spread;
    };
    // Under 13 pixels the valid region is empty; 13 leaves one pixel; tiles of no size.
    const Row rows[] = {{0, 0, 64, true},    {1, 1, 64, true},    {12, 12, 64, true},  {12, 300, 64, true},
                        {300, 12, 64, true}, {13, 13, 64, true},  {13, 13, 64, false}, {16, 200, 64, false},
                        {200, 200, 0, true}, {200, 200, -5, true}};
    // The limit of 13 is twice the border of 6 plus one pixel. That single pixel gives no corner
    // with tiles or without them, and a tile size of 0 or less must end the selection without
    // dividing by it.
    for (const Row& row : rows) {
        zqp_harris_params params = StabiliserParams(500);
        params.tile_size = row.tile_size;
        params.spread = row.spread;
        zqp_harris_detector detector(params);
        const zqp_byte_buffer image = Noise(row.width, row.height, 5);
        detector.detect(image);
        std::vector<vgl_point_2d<float>> corners;
        detector.get_corners(corners);
        EXPECT_TRUE(corners.empty()) << row.width << " x " << row.height << " tile " << row.tile_size;
    }
    zqp_harris_detector detector(StabiliserParams(500));
    detector.detect(zqp_test::UnreadableImage());
    std::vector<vgl_point_2d<float>> corners;
    detector.get_corners(corners);
    EXPECT_TRUE(corners.empty());
    // A large sigma no longer fits the kernels: the region is empty and no corner is found.
    zqp_harris_params wide = StabiliserParams(500);
    // Sigma 20 asks for 61 taps on a side, more than the 40 that a half kernel holds.
    wide.sigma_gradient = 20.0f;
    zqp_harris_detector wide_detector(wide);
    wide_detector.detect(Noise(200, 200, 1));
    wide_detector.get_corners(corners);
    EXPECT_TRUE(corners.empty());
}

TEST(ZqpHarrisDetector, EarlierCornersAreDiscarded) {
    zqp_harris_detector detector(StabiliserParams(500));
    detector.detect(Noise(120, 100, 9));
    std::vector<vgl_point_2d<float>> corners;
    detector.get_corners(corners);
    // Without corners from the first image, the empty list at the end would prove nothing.
    ASSERT_FALSE(corners.empty());
    detector.detect(zqp_byte_buffer(120, 100));
    detector.get_corners(corners);
    EXPECT_TRUE(corners.empty());
}

// Four dark squares on white: 16 corners, few maxima for the untiled selection.
zqp_byte_buffer Squares() {
    // Each block is 25 wide and 20 high, and at least 20 pixels lie between the blocks and around
    // them. This keeps the filters from mixing two corners and the valid region's border from
    // cutting one off.
    zqp_byte_buffer image(120, 100);
    image.fill(230);
    for (const int top : {20, 60})
        for (const int left : {20, 70})
            for (int r = top; r < top + 20; ++r)
                for (int c = left; c < left + 25; ++c) image[r][c] = 30;
    return image;
}

TEST(ZqpHarrisDetector, UntiledAdaptiveHalvingStopsAfterTenAndCarriesOver) {
    zqp_harris_params params;
    // Turns the tiles off, because the threshold is adapted only in the untiled selection.
    params.spread = false;
    params.num_corners = 1000; // never reached: the threshold is halved ten times
    params.use_relative_threshold = true;
    params.relative_threshold = 0.5f;
    zqp_harris_detector detector(params);
    detector.detect(Squares());
    // Halving ten times divides by 1024. Powers of two are exact in float, so the values can be
    // compared for equality.
    EXPECT_EQ(detector.params().relative_threshold, 0.5f / 1024);
    std::vector<vgl_point_2d<float>> corners;
    detector.get_corners(corners);
    EXPECT_GE(corners.size(), 16u);
    // The next detection on the same object starts from the lowered value.
    detector.detect(Squares());
    // The lowered threshold is kept in the detector's own parameters, so the result of a detection
    // depends on those before it. A caller who wants the same result for each image must set the
    // threshold again or make a new detector.
    EXPECT_EQ(detector.params().relative_threshold, 0.5f / 1024 / 1024);
}

TEST(ZqpHarrisDetector, UntiledSelectionTakesTheThresholdForTheWantedCount) {
    zqp_harris_params params;
    params.spread = false;
    params.num_corners = 40;
    // With the relative threshold off, the absolute one alone decides which maxima are marked.
    params.use_relative_threshold = false;
    params.use_absolute_threshold = true;
    zqp_harris_detector detector(params);
    const zqp_byte_buffer image = Noise(160, 120, 11);
    detector.detect(image);
    std::vector<vgl_point_2d<float>> corners;
    detector.get_corners(corners);
    // The mask still holds every maximum above the absolute threshold; the count's threshold
    // then lets fewer than 40 through, and becomes the relative threshold.
    const double p = zqp_threshold_for_count(0, detector.max_response(), 40, detector.region(),
                                             detector.response(), detector.mask());
    // The search runs from 0 to the largest response. Its result is stored as a fraction of that
    // response, so a later image with stronger or weaker contrast would scale it.
    EXPECT_EQ(detector.params().relative_threshold, float(p / detector.max_response()));
    EXPECT_LT(corners.size(), 40u);
    // The lower bound keeps the test from passing when the threshold search throws away nearly
    // everything.
    EXPECT_GT(corners.size(), 10u);
    std::vector<float> strengths;
    detector.get_strengths(strengths, false);
    for (const float s : strengths) EXPECT_GT(s, 0.0f);
}

TEST(ZqpHarrisDetector, AccessorsAppendConvertAndSave) {
    zqp_harris_params params = StabiliserParams(500);
    params.tile_size = 32;
    zqp_harris_detector detector(params);
    detector.detect(Squares());
    std::vector<vgl_point_2d<float>> corners;
    detector.get_corners(corners);
    ASSERT_GE(corners.size(), 16u);
    // Unlike the overload for points, this one adds to the lists it is given: the -1 stays in
    // front and the first corner is at index 1.
    std::vector<float> xs{-1}, ys{-1};
    detector.get_corners(xs, ys);
    ASSERT_EQ(xs.size(), corners.size() + 1);
    EXPECT_EQ(xs[1], corners[0].x());
    EXPECT_EQ(ys.back(), corners.back().y());
    std::vector<vgl_point_2d<float>> appended{{5, 5}};
    detector.append_points(appended);
    EXPECT_EQ(appended.size(), corners.size() + 1);
    std::vector<int32_t> ix, iy;
    detector.get_integer_corners(ix, iy);
    // Integer corners are in hundredths of a pixel and truncated, so 20.379 becomes 2037.
    EXPECT_EQ(ix[0], int32_t(corners[0].x() * 100));
    EXPECT_EQ(iy[0], int32_t(corners[0].y() * 100));
    std::vector<float> raw, normalised;
    detector.get_strengths(raw, false);
    detector.get_strengths(normalised, true);
    // The strength is looked up at the refined position with its fraction cut off. A corner moved
    // from column 20 to 19.8 therefore reads column 19, not the maximum itself.
    const float at = detector.response()[int(corners[0].y())][int(corners[0].x())];
    EXPECT_EQ(raw[0], at);
    EXPECT_EQ(normalised[0], at / detector.max_response());
    // The divisor is the largest response, so a normalised strength can reach 1 but not pass it.
    for (const float n : normalised) EXPECT_LE(n, 1.0f);

    outsidetool::ScratchFolder folder("zqp_corners_");
    const std::string path = folder.Path("corners.txt");
    detector.save(path.c_str());
    std::ifstream file(path);
    std::ostringstream expected;
    // Written with the default stream precision, as the saved text must be: x, a space, y and a
    // line end for each corner.
    for (const auto& corner : corners) expected << corner.x() << " " << corner.y() << "\n";
    EXPECT_EQ(std::string(streamrest::ReadRest(file)), expected.str());
    detector.save(folder.Path("missing/corners.txt").c_str()); // unopenable: nothing happens
}

// Both dump tests go through these names, one to find the files and the other to find none.
const char* const kDumpNames[] = {"float_buf.pgm", "gradx_buf.pgm", "grady_buf.pgm",     "fxx_buf.pgm",
                                  "fxy_buf.pgm",   "fyy_buf.pgm",   "cornerness_buf.pgm"};

TEST(ZqpHarrisDetector, DumpsItsSevenBuffersReadableByImageMagick) {
    ASSERT_TRUE(outsidetool::InUsrBin("identify")) << "imagemagick is required (scripts/packages.txt)";
    ASSERT_TRUE(outsidetool::InUsrBin("compare")) << "imagemagick is required (scripts/packages.txt)";
    outsidetool::ScratchFolder folder("zqp_dumps_");
    ASSERT_TRUE(folder.IsMade());
    zqp_harris_params params = StabiliserParams(200);
    params.dump_buffers = true;
    params.dump_directory = folder.Path("");
    // Drops the last character of the path, so that the directory is handed over without a closing
    // separator.
    params.dump_directory.pop_back();
    zqp_harris_detector detector(params);
    // Two different odd sizes would reveal swapped dimensions or rows padded to an even length.
    detector.detect(Noise(97, 61, 21));
    for (const char* name : kDumpNames) {
        int status = 0;
        // The error output is joined in, so that a missing or unreadable file shows its message in
        // the failed comparison.
        EXPECT_EQ(outsidetool::Run("identify -format '%m %w %h' '" + folder.Path(name) + "' 2>&1", &status),
                  "PGM 97 61")
            << name;
        EXPECT_EQ(status, 0) << name;
    }
    // The response from the detector's smoothed gradient products, stretched over the region as the
    // dump does, written by the test.
    const zqp_region& region = detector.region();
    zqp_float_buffer response(97, 61);
    // The infinite starting values let the first pixel of the region set both limits. Pixels
    // outside the region take no part, as their zeros could move the lowest value.
    double lowest = INFINITY, highest = -INFINITY;
    for (int r = region.row_start; r < region.row_end; ++r)
        for (int c = region.col_start; c < region.col_end; ++c) {
            const double a = detector.fxx()[r][c], b = detector.fyy()[r][c], x = detector.fxy()[r][c];
            const double trace = a + b;
            // The determinant of the gradient products over their trace: a = 3, b = 1 and x = 1
            // give (3 - 1) / 4 = 0.5. A trace of 0, as in a flat area, gives 0 instead of a
            // division by zero. The value is narrowed to float before the limits are taken, to
            // match what a response buffer can hold.
            response[r][c] = float(trace > 0 ? (a * b - x * x) / trace : 0);
            lowest = std::min(lowest, double(response[r][c]));
            highest = std::max(highest, double(response[r][c]));
        }
    zqp_byte_buffer expected(97, 61);
    // The lowest response becomes 0 and the highest 255; one halfway gives 127.5, truncated to
    // 127. Rounding here would make the exact comparison below fail. The border outside the region
    // is left as the buffer was made.
    for (int r = region.row_start; r < region.row_end; ++r)
        for (int c = region.col_start; c < region.col_end; ++c)
            expected[r][c] = uint8_t(int((response[r][c] - lowest) / (highest - lowest) * 255.0));
    ASSERT_TRUE(zqp_test::WritePgm(folder.Path("expected.pgm"), expected));
    int status = 0;
    // The AE metric counts the pixels that differ, and null: discards the difference picture.
    // ImageMagick prints the count on the error output, so that has to be captured too.
    const std::string differing =
        outsidetool::Run("compare -metric AE '" + folder.Path("expected.pgm") + "' '" +
                             folder.Path("cornerness_buf.pgm") + "' null: 2>&1",
                         &status);
    EXPECT_EQ(differing, "0");
    EXPECT_EQ(status, 0);
}

TEST(ZqpHarrisDetector, DumpsWithoutADirectoryWriteNothing) {
    outsidetool::ScratchFolder folder("zqp_dumps_");
    ASSERT_TRUE(folder.IsMade());
    const std::filesystem::path before = std::filesystem::current_path();
    // Moves into the scratch folder, so that a dump written to a relative path would land where
    // the test looks for it.
    std::filesystem::current_path(folder.Path(""));
    zqp_harris_params params = StabiliserParams(50);
    params.dump_buffers = true;
    zqp_harris_detector detector(params);
    detector.detect(Noise(40, 30, 2));
    // The current directory belongs to the whole process, so it is put back before the checks and
    // later tests find it as it was.
    std::filesystem::current_path(before);
    for (const char* name : kDumpNames) {
        EXPECT_FALSE(std::filesystem::exists(folder.Path(name))) << name;
        // An empty directory joined to a name with a slash would point at the root of the file
        // system, so that place is checked as well.
        EXPECT_FALSE(std::filesystem::exists(std::filesystem::path("/") / name)) << name;
    }
}

} // namespace
