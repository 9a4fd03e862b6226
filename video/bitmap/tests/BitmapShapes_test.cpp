// Alpha shapes: the falloff tables, circles against a reference of their sampling rule and against
// pixman's antialiased rasterisation, and rectangles on their plain and shaped paths, with values
// worked out by hand from the profile and corner rules.
#include <gtest/gtest.h>
#include <pixman.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <random>
#include <utility>
#include <vector>

#include "video/bitmap/Shapes.h"
#include "video/bitmap/Zephrel.h"
#include "video/bitmap/tests/BitmapFrames.h"

namespace {

using bitmap_test::Bytes;
using bitmap_test::Create;
using bitmap_test::Image;
using bitmap_test::SetWeight16;
using bitmap_test::Weight16;

constexpr int32_t kShaped = zephrel::ALPHA_SHAPED;
constexpr int32_t kSoft = zephrel::ALPHA_SOFT;
constexpr int32_t kCosine = zephrel::ALPHA_COSINE;
constexpr int32_t kRound = zephrel::ALPHA_ROUND_CORNERS;
constexpr int32_t kMax = zephrel::ALPHA_MODE_MAX;

void FillAll(const Image& image, int32_t weight) {
    for (int32_t y = 0; y < image->height; ++y)
        for (int32_t x = 0; x < image->width; ++x) SetWeight16(image.get(), x, y, weight);
}
std::vector<int32_t> Row(const Image& image, int32_t y) {
    std::vector<int32_t> row;
    for (int32_t x = 0; x < image->width; ++x) row.push_back(Weight16(image.get(), x, y));
    return row;
}

TEST(BitmapFalloff, TablesFollowTheirRules) {
    static_assert(zephrel::falloff_linear[0] == 4096 && zephrel::falloff_linear[256] == 3072 &&
                  zephrel::falloff_linear[1024] == 0);
    struct Row {
        int table; // 0 linear, 1 cosine, 2 linear by square, 3 cosine by square
        size_t k;
        int32_t value;
    } rows[] = {
        {0, 0, 4096}, {0, 256, 3072}, {0, 1024, 0},   {1, 0, 4096},   {1, 256, 3496}, {1, 512, 2048},
        {1, 1000, 6}, {1, 1024, 0},   {2, 0, 4096},   {2, 100, 3191}, {2, 512, 2048}, {2, 1024, 1200},
        {2, 2048, 0}, {3, 0, 4096},   {3, 100, 3622}, {3, 512, 2048}, {3, 1500, 207}, {3, 2048, 0},
    };
    for (const Row& row : rows) {
        const int32_t value = row.table == 0   ? zephrel::falloff_linear[row.k]
                              : row.table == 1 ? zephrel::falloff_cosine()[row.k]
                              : row.table == 2 ? zephrel::falloff_linear_sq()[row.k]
                                               : zephrel::falloff_cosine_sq()[row.k];
        EXPECT_EQ(value, row.value) << row.table << "/" << row.k;
    }
}

// The hard circle's weight of pixel (x, y) by its sixteen samples, for every pixel of the image.
int32_t SampledCircle(int32_t x, int32_t y, double cx, double cy, double r, double rowHeight) {
    int32_t weight = 0;
    for (int j = 0; j < 4; ++j)
        for (int i = 0; i < 4; ++i) {
            const double dx = x + 0.125 + 0.25 * i - cx;
            const double dy = y * rowHeight + rowHeight / 8 + j * rowHeight / 4 - cy;
            if (dx * dx + dy * dy <= r * r) weight += 256;
        }
    return weight;
}

TEST(BitmapAlphaCircle, HardEdgeIsItsSixteenSamples) {
    std::mt19937 random(41);
    std::uniform_real_distribution<float> centre(-4.0f, 36.0f), radius(0.3f, 20.0f);
    for (const float rowHeight : {1.0f, 2.0f, 1.5f}) {
        for (int n = 0; n < 20; ++n) {
            const float cx = centre(random), cy = centre(random), r = radius(random);
            Image image = Create(33, 30, 2);
            FillAll(image, 777);
            bmp_alpha_circle(image.get(), cx, cy, r, 0, rowHeight, 0);
            for (int32_t y = 0; y < 30; ++y)
                for (int32_t x = 0; x < 33; ++x)
                    ASSERT_EQ(Weight16(image.get(), x, y), SampledCircle(x, y, cx, cy, r, rowHeight))
                        << x << "," << y << " circle " << cx << "," << cy << " r " << r << " row height "
                        << rowHeight;
        }
    }
}

TEST(BitmapAlphaCircle, RadiusZeroWritesZerosAndFieldsKeepTheOtherRows) {
    Image image = Create(12, 10, 2);
    FillAll(image, 1234);
    bmp_alpha_circle(image.get(), 6, 5, 0, 0, 1, 0);
    for (int32_t y = 0; y < 10; ++y) EXPECT_EQ(Row(image, y), std::vector<int32_t>(12, 0));

    Image whole = Create(12, 10, 2);
    bmp_alpha_circle(whole.get(), 6, 5, 4, 1.5f, 1, 0);
    Image field = Create(12, 10, 2);
    FillAll(field, 1234);
    const std::vector<uint8_t> before = Bytes(field);
    bmp_alpha_circle(field.get(), 6, 5, 4, 1.5f, 1, 3);
    for (int32_t y = 0; y < 10; ++y) {
        if (y % 2 == 1) {
            EXPECT_EQ(Row(field, y), Row(whole, y)) << y;
        } else {
            EXPECT_TRUE(std::equal(before.begin() + y * field->stride,
                                   before.begin() + (y + 1) * field->stride,
                                   field->pixels + y * field->stride))
                << y;
        }
    }
}

TEST(BitmapAlphaCircle, SoftEdgeFallsFromTheInnerCircle) {
    // An edge wider than the radius leaves no full core.
    Image wide = Create(20, 20, 2);
    bmp_alpha_circle(wide.get(), 10, 10, 5, 8, 1, 0);
    int32_t peak = 0;
    for (int32_t y = 0; y < 20; ++y)
        for (const int32_t w : Row(wide, y)) peak = std::max(peak, w);
    EXPECT_GT(peak, 0);
    EXPECT_LT(peak, 4096);
    // Inside the inner circle full weight; the centre weight of a ring pixel is the profile read from
    // its far end: (R - d) x 1024 / e + 0.5 truncated, here R 8, e 4 at a pixel centre 5.5 from the
    // middle (pixels 24 to 26 of the centre row lie between the spans of the two circles).
    for (const int32_t flags : {0, kCosine}) {
        Image ring = Create(40, 40, 2);
        bmp_alpha_circle(ring.get(), 20, 20.5f, 8, 4, 1, flags);
        EXPECT_EQ(Weight16(ring.get(), 20, 20), 4096);
        EXPECT_EQ(Weight16(ring.get(), 17, 20), 4096);
        const int32_t k = int32_t((8.0 - 5.5) * 1024 / 4 + 0.5);
        const auto& table = flags != 0 ? zephrel::falloff_cosine() : zephrel::falloff_linear;
        EXPECT_EQ(Weight16(ring.get(), 25, 20), table[size_t(1024 - k)]) << flags;
        EXPECT_EQ(Weight16(ring.get(), 20, 39), 0);
    }
}

// pixman's antialiased coverage (0 to 1) of the polygon `ring` (closed, convex around `middle`), drawn
// as a fan of triangles from the middle.
std::vector<double> PixmanFan(int32_t width, int32_t height, std::pair<double, double> middle,
                              const std::vector<std::pair<double, double>>& ring) {
    const int32_t stride = (width + 3) & ~3;
    std::vector<uint8_t> bits(size_t(stride) * height, 0);
    pixman_image_t* mask =
        pixman_image_create_bits(PIXMAN_a8, width, height, reinterpret_cast<uint32_t*>(bits.data()), stride);
    const pixman_color_t white{0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF};
    pixman_image_t* solid = pixman_image_create_solid_fill(&white);
    const auto fixed = [](std::pair<double, double> p) {
        return pixman_point_fixed_t{pixman_double_to_fixed(p.first), pixman_double_to_fixed(p.second)};
    };
    std::vector<pixman_triangle_t> fan;
    for (size_t i = 0; i < ring.size(); ++i)
        fan.push_back({fixed(middle), fixed(ring[i]), fixed(ring[(i + 1) % ring.size()])});
    pixman_composite_triangles(PIXMAN_OP_ADD, solid, mask, PIXMAN_a8, 0, 0, 0, 0, int(fan.size()),
                               fan.data());
    pixman_image_unref(solid);
    pixman_image_unref(mask);
    std::vector<double> coverage;
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x) coverage.push_back(bits[size_t(y) * stride + x] / 255.0);
    return coverage;
}

// The same for a 2048-gon of the circle.
std::vector<double> PixmanCircle(int32_t width, int32_t height, double cx, double cy, double r) {
    constexpr int kSides = 2048;
    std::vector<std::pair<double, double>> ring;
    for (int i = 0; i < kSides; ++i) {
        const double a = 2 * std::numbers::pi * i / kSides;
        ring.emplace_back(cx + r * std::cos(a), cy + r * std::sin(a));
    }
    return PixmanFan(width, height, {cx, cy}, ring);
}

TEST(BitmapAlphaCircle, HardEdgeAgreesWithPixman) {
    std::mt19937 random(7);
    std::uniform_real_distribution<float> centre(40.0f, 56.0f), radius(12.0f, 38.0f);
    for (int n = 0; n < 12; ++n) {
        const float cx = centre(random), cy = centre(random), r = radius(random);
        Image image = Create(96, 96, 2);
        bmp_alpha_circle(image.get(), cx, cy, r, 0, 1, 0);
        const std::vector<double> theirs = PixmanCircle(96, 96, cx, cy, r);
        double ourSum = 0, theirSum = 0;
        for (int32_t y = 0; y < 96; ++y)
            for (int32_t x = 0; x < 96; ++x) {
                const double ours = Weight16(image.get(), x, y) / 4096.0;
                const double their = theirs[size_t(y) * 96 + x];
                // Four sample columns miss up to 1/8 of a pixel at a steep edge; pixman's own grid
                // of 17 columns adds up to 1/34.
                EXPECT_NEAR(ours, their, 0.125 + 1.0 / 34)
                    << x << "," << y << " circle " << cx << "," << cy << " r " << r;
                ourSum += ours;
                theirSum += their;
            }
        EXPECT_NEAR(ourSum, theirSum, theirSum * 0.001) << cx << "," << cy << " r " << r;
    }
}

TEST(BitmapAlphaRect, PlainPathEdges) {
    Image image = Create(8, 3, 2);
    bmp_alpha_rect(image.get(), 0.5f, 0, 2, 1, 0, 0, kMax);
    EXPECT_EQ(Row(image, 0), (std::vector<int32_t>{2048, 4096, 2048, 0, 0, 0, 0, 0}));
    EXPECT_EQ(Row(image, 1), std::vector<int32_t>(8, 0));
    // Two added rectangles meeting at x = 1.5 fill the shared pixel exactly.
    Image seam = Create(4, 1, 2);
    bmp_alpha_rect(seam.get(), 0, 0, 1.5f, 1, 0, 0, 0);
    bmp_alpha_rect(seam.get(), 1.5f, 0, 1.5f, 1, 0, 0, 0);
    EXPECT_EQ(Row(seam, 0), (std::vector<int32_t>{4096, 4096, 4096, 0}));
    // Top and bottom rows by their covered sixty-fourths; every second row only with flags 3.
    Image rows = Create(3, 6, 2);
    bmp_alpha_rect(rows.get(), 0, 1.25f, 3, 4, 0, 0, kMax | 3);
    const std::vector<int32_t> expected[] = {{0, 0, 0},          {3072, 3072, 3072}, {0, 0, 0},
                                             {4096, 4096, 4096}, {0, 0, 0},          {1024, 1024, 1024}};
    for (int32_t y = 0; y < 6; ++y) EXPECT_EQ(Row(rows, y), expected[y]) << y;
}

TEST(BitmapAlphaRect, PartialPixelsWeighTheAreaTheyCover) {
    // Edges within one pixel: the pixel gets its covered sixty-fourths across times those down.
    const struct {
        float x, y, width, height;
        int32_t px, py, weight;
    } rows[] = {
        {0.2f, 0.3f, 0.3f, 0.4f, 0, 0, 20 * 25},  // 0.3 × 0.4 of one pixel
        {2.25f, 0, 0.5f, 1, 2, 0, 32 * 64},       // a column split on both sides
        {0, 1.5f, 1, 0.25f, 0, 1, 64 * 16},       // a row split above and below
        {3.0f, 0.75f, 0.5f, 0.5f, 3, 1, 32 * 16}, // edges in two rows: the lower row's part
    };
    for (const int32_t mode : {0, kMax})
        for (const auto& row : rows) {
            Image image = Create(5, 3, 2);
            bmp_alpha_rect(image.get(), row.x, row.y, row.width, row.height, 0, 0, mode);
            EXPECT_EQ(Weight16(image.get(), row.px, row.py), row.weight)
                << row.x << "," << row.y << " " << mode;
        }
    // Random rectangles of up to three pixels against pixman's coverage of the same edges (taken at
    // their sixty-fourths): every pixel within pixman's sampling grid of 15 rows and 17 columns.
    std::mt19937 random(11);
    std::uniform_real_distribution<float> at(0.5f, 6.0f), size(0.02f, 3.0f);
    for (int n = 0; n < 150; ++n) {
        const float x = at(random), y = at(random), width = size(random), height = size(random);
        Image image = Create(10, 10, 2);
        bmp_alpha_rect(image.get(), x, y, width, height, 0, 0, n % 2 == 0 ? 0 : kMax);
        const double x0 = std::trunc(64.0 * x) / 64, x1 = std::trunc(64.0 * double(x + width)) / 64;
        const double y0 = std::trunc(64.0 * y) / 64, y1 = std::trunc(64.0 * double(y + height)) / 64;
        const std::vector<double> theirs =
            PixmanFan(10, 10, {(x0 + x1) / 2, (y0 + y1) / 2}, {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}});
        for (int32_t py = 0; py < 10; ++py)
            for (int32_t px = 0; px < 10; ++px)
                ASSERT_NEAR(Weight16(image.get(), px, py) / 4096.0, theirs[size_t(py) * 10 + px],
                            1.0 / 15 + 1.0 / 17 + 2.0 / 255)
                    << px << "," << py << " rectangle " << x << "," << y << " " << width << " x " << height;
    }
}

TEST(BitmapAlphaRect, AddedWeightsStopAtFull) {
    Image image = Create(4, 1, 2);
    bmp_alpha_rect(image.get(), 0.25f, 0, 3, 1, 0, 0, 0);
    bmp_alpha_rect(image.get(), 0.25f, 0, 3, 1, 0, 0, 0);
    EXPECT_EQ(Row(image, 0), (std::vector<int32_t>{4096, 4096, 4096, 2048}));
}

TEST(BitmapAlphaRect, NeverLowersAStoredWeight) {
    std::mt19937 random(3);
    for (const int32_t flags :
         {kMax, kShaped | kSoft, kShaped | kRound, kShaped | kSoft | kRound | kCosine}) {
        Image image = Create(24, 20, 2);
        bitmap_test::FillWeights(image.get(), random);
        const Image before = Create(24, 20, 2);
        std::copy(image->pixels, image->pixels + 20 * image->stride, before->pixels);
        bmp_alpha_rect(image.get(), 2.3f, 1.7f, 19.1f, 15.6f, 5.2f, 4.1f, flags);
        for (int32_t y = 0; y < 20; ++y)
            for (int32_t x = 0; x < 24; ++x)
                EXPECT_GE(Weight16(image.get(), x, y), Weight16(before.get(), x, y))
                    << flags << " " << x << "," << y;
    }
}

TEST(BitmapAlphaRect, OversizedRadiiShrinkInTheirRatio) {
    struct Row {
        float radiusX, radiusY, shrunkX, shrunkY;
    } rows[] = {{10, 5, 4, 2}, {5, 10, 2, 4}, {6, 6, 4, 4}};
    for (const Row& row : rows) {
        Image big = Create(12, 12, 2), shrunk = Create(12, 12, 2);
        bmp_alpha_rect(big.get(), 2, 2, 8, 8, row.radiusX, row.radiusY, kShaped | kSoft | kRound);
        bmp_alpha_rect(shrunk.get(), 2, 2, 8, 8, row.shrunkX, row.shrunkY, kShaped | kSoft | kRound);
        EXPECT_EQ(Bytes(big), Bytes(shrunk)) << row.radiusX << "x" << row.radiusY;
        EXPECT_NE(Bytes(big), Bytes(Create(12, 12, 2)));
    }
}

TEST(BitmapAlphaRect, SoftBandProfile) {
    // Rows 4 to 10 of a rectangle from y = 4.25 with a vertical radius of 6: row 4 holds the outer
    // edge (d 400 > R 384, 48 units covered), rows 5 to 9 lie inside the band (d 336 down to 80),
    // row 10 holds the inner boundary with 16 units outside it. The columns reach past the image,
    // so the middle column shows the row profile alone.
    struct Row {
        int32_t flags;
        std::vector<int32_t> rows; // rows 3 to 11
    } rows[] = {
        {kShaped | kSoft, {0, 192, 856, 1536, 2220, 2904, 3584, 4075, 4096}},
        {kShaped | kSoft | kCosine, {0, 29, 426, 1264, 2317, 3298, 3940, 4095, 4096}},
    };
    for (const Row& row : rows) {
        Image image = Create(40, 30, 2);
        bmp_alpha_rect(image.get(), -20, 4.25f, 80, 20, 8, 6, row.flags);
        for (int32_t y = 3; y <= 11; ++y)
            EXPECT_EQ(Weight16(image.get(), 20, y), row.rows[size_t(y - 3)]) << row.flags << " row " << y;
    }
}

TEST(BitmapAlphaRect, RoundedCornerWalkStops) {
    // A 16 x 16 square with radii 8: the top row's corner samples at 16 and 48 units into each pixel,
    // against a quarter circle of 512 units; the walk ends at the first pixel whose nearest sample is
    // outside, so the outermost four columns keep their weight.
    Image image = Create(16, 16, 2);
    bmp_alpha_rect(image.get(), 0, 0, 16, 16, 8, 8, kShaped | kRound);
    EXPECT_EQ(Row(image, 0),
              (std::vector<int32_t>{0, 0, 0, 0, 1024, 2048, 4096, 4096, 4096, 4096, 2048, 1024, 0, 0, 0, 0}));
    EXPECT_EQ(Row(image, 15), Row(image, 0));
    EXPECT_EQ(Row(image, 8), std::vector<int32_t>(16, 4096));
}

TEST(BitmapAlphaRect, ProfilesTakeTheImageSize) {
    Image image = Create(2000, 1100, 2);
    bmp_alpha_rect(image.get(), 10, 10, 1985, 1085, 20, 20, kShaped | kSoft | kRound);
    // Inside the bands full weight, in them part of it, past the edges nothing.
    EXPECT_EQ(Weight16(image.get(), 1000, 1060), 4096);
    EXPECT_EQ(Weight16(image.get(), 1970, 600), 4096);
    for (const auto& [x, y] : {std::pair{1990, 600}, std::pair{1000, 1090}}) {
        EXPECT_GT(Weight16(image.get(), x, y), 0) << x << "," << y;
        EXPECT_LT(Weight16(image.get(), x, y), 4096) << x << "," << y;
    }
    EXPECT_EQ(Weight16(image.get(), 1999, 1099), 0);
}

TEST(BitmapShapes, BadGeometryDrawsNothing) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const float huge = 4.0e7f; // x 64 leaves 32 bits
    struct Row {
        float a, b, c, d, e, f;
        int32_t flags;
        bool circle;
    } rows[] = {
        {nan, 5, 4, 0, 1, 0, 0, true},
        {5, inf, 4, 0, 1, 0, 0, true},
        {5, 5, nan, 0, 1, 0, 0, true},
        {5, 5, 4, nan, 1, 0, 0, true},
        {5, 5, 4, 0, 0, 0, 0, true},
        {5, 5, 4, 0, -1, 0, 0, true},
        {huge, 5, 4, 0, 1, 0, 0, true},
        {5, 5, 4, 0, nan, 0, 0, true},
        {nan, 0, 4, 4, 0, 0, 0, false},
        {0, 0, inf, 4, 0, 0, kMax, false},
        {-huge, 0, 2 * huge, 4, 0, 0, 0, false},
        {0, 0, 8, 8, nan, 2, kShaped | kSoft, false},
        {0, 0, 8, 8, 2, 0, kShaped | kRound, false},
        {0, 0, 8, 8, -2, -2, kShaped | kRound, false},
        {0, 0, 8, 8, 2, 2, 0x20, false},
    };
    for (const Row& row : rows) {
        Image image = Create(10, 10, 2);
        FillAll(image, 99);
        const std::vector<uint8_t> before = Bytes(image);
        if (row.circle)
            bmp_alpha_circle(image.get(), row.a, row.b, row.c, row.d, row.e, row.flags);
        else
            bmp_alpha_rect(image.get(), row.a, row.b, row.c, row.d, row.e, row.f, row.flags);
        EXPECT_EQ(Bytes(image), before)
            << row.a << " " << row.b << " " << row.c << " " << row.d << " " << row.e;
    }
}

} // namespace
